// The hint offer, the answer window, the small confirm dialog and the remove-ads offer.
#pragma once

#include <functional>
#include <string>

#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/layout.h"
#include "platform/engine/ui/selectable.h"

// The hint offer. Plain and full hints have separate buttons and separate click handlers, so a
// change to one path does not reach the other. Init, Open and Close override WindowBase, so code
// holding only a WindowBase pointer still runs these versions.
class Window_ShowTip : public WindowBase {
    ENGINE_TYPE(Window_ShowTip, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_ShowTip>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Close() override;
    void UpdateHint();
    void OnClickHint();
    void OnClickFullHint();
    void ShowHint(const std::string& tipName);
    void ShowAdsFail();

    engine::Ref<engine::RectTransform> m_MaskTrans;
    engine::Ref<engine::RectTransform> m_TweenTrans;
    engine::Ref<engine::Button> m_hintBtn;
    engine::Ref<engine::Button> m_fullHintBtn;
    engine::Ref<engine::SceneObject> m_titleBg;
    engine::Ref<engine::Text> m_title;
    engine::Ref<engine::Image> m_fullIcon;
    engine::Ref<engine::Text> m_fullHintText;
    engine::Ref<engine::Text> m_haveFullHintText;
    engine::Ref<engine::Text> m_contentText;
};

// The answer window, which pairs an image with an aspect-ratio fitter and a text, and holds one
// callback for its closing.
class Window_Tips : public WindowBase {
    ENGINE_TYPE(Window_Tips, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Tips>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Close() override;
    // Taken by value, so a temporary lambda can be passed. Anything the lambda captures by
    // reference or raw pointer must live as long as the callback is kept.
    void SetCloseCallBack(std::function<void()> callback);

    engine::Ref<engine::Image> m_TipImage;
    engine::Ref<engine::AspectRatioFitter> m_TipRatio;
    engine::Ref<engine::RectTransform> m_TipContentTrans;
    engine::Ref<engine::RectTransform> m_BgTrans;
    // Empty until it is assigned. Calling an empty std::function throws std::bad_function_call, so
    // it has to be tested before use.
    std::function<void()> m_CloseCallBack;
    engine::Ref<engine::Text> m_contentText;
};

// The confirm dialog. One window serves several messages, with one scene object for the OK layout
// and another for the Yes/No layout. Only Init and Open are overridden; closing uses what
// WindowBase provides.
class Window_CW : public WindowBase {
    ENGINE_TYPE(Window_CW, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_CW>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Btn_CWYes();
    void Btn_CWCancel();
    void OpenCWOk();
    void OpenCWYesNo();
    // This and the other Show methods share the same texts and the same pair of callback fields,
    // so the dialog can hold the state of one message at a time.
    void ShowAdNotReady(std::function<void()> YesCallBack);
    void ShowAppraiseConfirm(std::function<void()> CancelFinishCallBack);
    void ShowADConfirm(std::function<void()> CancelCallBack);
    void ShowCongratulation(std::function<void()> callback);
    void ShowConnectionFailed();

    engine::Ref<engine::Text> m_CWTitleText;
    engine::Ref<engine::Text> m_CWContent;
    engine::Ref<engine::Text> m_CWOKText;
    engine::Ref<engine::Text> m_CWYesText;
    engine::Ref<engine::Text> m_CWNoText;
    engine::Ref<engine::SceneObject> m_CWYNGo;
    engine::Ref<engine::SceneObject> m_CWOkGo;
    engine::Ref<engine::RectTransform> m_MaskTrans;
    engine::Ref<engine::RectTransform> m_TweenTrans;
    std::function<void()> m_YesCallback;
    std::function<void()> m_CancelCallback;
};

// The remove-ads offer, with separate handlers for buying and restoring. It overrides Init alone,
// so opening and closing follow WindowBase.
class Window_AdRemove : public WindowBase {
    ENGINE_TYPE(Window_AdRemove, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_AdRemove>& c);

    void Init(WindowName Name) override;
    void Btn_BuyAd();
    void Btn_RestorePurchase();
    void RefreshMoney();

    engine::Ref<engine::Text> m_TipText;
    engine::Ref<engine::Text> m_RestoreText;
    engine::Ref<engine::Text> m_TipPriceText;
    engine::Ref<engine::Text> m_TipInfoText;
    engine::Ref<engine::RectTransform> m_TipTrans;
    engine::Ref<engine::SceneObject> m_RestoreGo;
};
