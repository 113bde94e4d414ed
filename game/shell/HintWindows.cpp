/*
 * Runs the windows through which a player gets a level's hint and answer, and the shared confirm
 * dialog. Window_ShowTip draws itself from two stored flags of the open level; a rating or a
 * reward ad sets a flag, and UpdateHint then redraws. The answer flag leads on to Window_Tips,
 * which shows the picture and text. Window_CW is one window reused for many questions: it is
 * opened first, then a Show method fills in its texts and callbacks. Ad results arrive later, so
 * they are checked against the level that asked for them.
 */
#include "game/shell/HintWindows.h"

#include <memory>
#include <string>

#include "ads/AdManager.h"
#include "analytics/TalkingDataGA.h"
#include "assets/ABMgr.h"
#include "core/extension.h"
#include "game/shell/AppConst.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/WindowSupport.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/log.h"

namespace {

// From Mission5 on, a hint asks first for the player's rating.
constexpr int kLastLevelWithoutRating = 3;

// Rows of the hint table: the hint of level n, then its answer.
int HintRow(int level) {
    // Hints take the even rows and answers the odd ones after them, so levels never share a row:
    // level 3 has its hint in 1006 and its answer in 1007.
    return 1000 + 2 * level;
}
int AnswerRow(int level) {
    return 1001 + 2 * level;
}

// Reads the TextCN column whatever the language setting. A missing row is logged and gives an
// empty text, so callers can set the result directly.
std::string TipText(int row) {
    const TipsInfo* info = LanguageManager::tipData.GetTipInfoByID(row);
    if (!info) {
        engine::LogWarning("没有提示文字：" + std::to_string(row));
        return {};
    }
    return info->TextCN;
}

void SetText(const engine::Ref<engine::Text>& text, int textId) {
    Korvane::Core::Extension::SetText(text.get(), textId);
}

int Id(TextID id) {
    return static_cast<int>(id);
}

template <class T>
T* OpenWindow(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows ? windows->OpenWindow<T>(name) : nullptr;
}

// Unlike OpenWindow this does not open anything. It gives null when the window is not found or is
// of another type.
template <class T>
T* FindWindow(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows ? dynamic_cast<T*>(windows->FindWindow(name)) : nullptr;
}

// The panel slides up from below the screen.
engine::TweenPtr BuildSlide(engine::RectTransform* panel) {
    engine::TweenPtr slide = engine::tween::AnchorY(panel, 0, 0.25f);
    // Kept alive after finishing, because each Open replays this same tween with Restart; paused
    // so that it does not run before the first Open.
    slide->SetAutoKill(false);
    slide->Pause();
    return slide;
}

void ShowAdNotReadyDialog() {
    if (auto* cw = OpenWindow<Window_CW>(WindowName::Window_CW)) cw->ShowAdNotReady(nullptr);
}

}  // namespace

// ---- Window_ShowTip ----

void Window_ShowTip::Describe(engine::ClassBuilder<Window_ShowTip>& c) {
    c.field("m_MaskTrans", &Window_ShowTip::m_MaskTrans)
        .field("m_TweenTrans", &Window_ShowTip::m_TweenTrans)
        .field("m_hintBtn", &Window_ShowTip::m_hintBtn)
        .field("m_fullHintBtn", &Window_ShowTip::m_fullHintBtn)
        .field("m_titleBg", &Window_ShowTip::m_titleBg)
        .field("m_title", &Window_ShowTip::m_title)
        .field("m_fullIcon", &Window_ShowTip::m_fullIcon)
        .field("m_fullHintText", &Window_ShowTip::m_fullHintText)
        .field("m_haveFullHintText", &Window_ShowTip::m_haveFullHintText)
        .field("m_contentText", &Window_ShowTip::m_contentText)
        .handler("OnClickHint", &Window_ShowTip::OnClickHint)
        .handler("OnClickFullHint", &Window_ShowTip::OnClickFullHint);
}

void Window_ShowTip::Init(WindowName Name) {
    WindowBase::Init(Name);
    FitToFullScreen(m_MaskTrans.get());
    m_SlideTweener = BuildSlide(m_TweenTrans.get());
}

void Window_ShowTip::Open() {
    WindowBase::Open();
    // Uses the tween built in Init without a check, so Init must have run before Open.
    m_SlideTweener->Restart();
    std::optional<MissionName> mission = shell_ui::CurrentMissionName();
    // Without a level the title is cleared, so no hint from an earlier opening stays on it.
    if (m_title) m_title->set_text(mission ? TipText(HintRow(ValueOf(*mission))) : std::string());
    UpdateHint();
}

void Window_ShowTip::Close() {
    WindowBase::Close();
    // Over the result window, whose hint button hid the centre square: give it back, unless
    // the answer window now covers the result.
    if (shell_ui::IsWindowShown(WindowName::Window_Result) &&
        !shell_ui::IsWindowShown(WindowName::Window_Tips))
        shell_ui::ShowClueAd();
}

// Derives the whole display from the two stored flags, so it can be called at any time. Without
// the hint, the prompt shows, the title is hidden and the answer button cannot be clicked; with
// it, these are reversed. The answer flag only switches between the two button labels and the
// icon.
void Window_ShowTip::UpdateHint() {
    const bool hint = GameDataManager::IsGetTip();
    const bool answer = GameDataManager::IsGetTipFull();
    shell_ui::SetShown(m_contentText.get(), !hint);
    if (m_fullHintBtn) m_fullHintBtn->interactable = hint;
    shell_ui::SetShown(m_titleBg.get(), hint);
    shell_ui::SetShown(m_fullIcon.get(), !answer);
    shell_ui::SetShown(m_fullHintText.get(), !answer);
    shell_ui::SetShown(m_haveFullHintText.get(), answer);
}

// Shows a reward ad and passes its outcome on only if this window and the asking level are still
// current. The callers' callbacks capture a plain this, which relies on the self check made before
// onResult runs. Without an ad manager onResult is never called.
void Window_ShowTip::RequestReward(std::function<void(bool success)> onResult) {
    engine::Ref<IMission> asked = shell_ui::CurrentMission();
    engine::Ref<Window_ShowTip> self = this;
    K_SDK::AdManager* ads = K_SDK::AdManager::Instance();
    if (!ads) return;
    ads->ShowRewardAd(
        [asked, self, onResult = std::move(onResult)](bool success) {
            // A level left while the ad played is not the one the reward was for.
            if (!self || !asked || asked.get() != shell_ui::CurrentMission()) {
                engine::LogWarning("奖励广告返回时关卡已离开，忽略");
                return;
            }
            onResult(success);
        },
        K_SDK::ADTYPE::A_Auto);
}

void Window_ShowTip::OnClickHint() {
    shell_ui::PlayButtonEffect();
    std::optional<MissionName> mission = shell_ui::CurrentMissionName();
    if (!mission) {
        engine::LogWarning("Window_ShowTip: 没有当前关卡");
        return;
    }
    // Level values up to 3 skip this question; from 4 on the rating dialog opens until the rated
    // flag is stored. The click ends here, and the dialog's yes button grants the hint and
    // refreshes this window.
    if (ValueOf(*mission) > kLastLevelWithoutRating && !GameDataManager::IsApprise()) {
        if (auto* cw = OpenWindow<Window_CW>(WindowName::Window_CW))
            cw->ShowAppraiseConfirm(nullptr);
        return;
    }
    // With ads removed the hint is granted at once and the refresh at the end shows it. If the
    // hint was already granted, neither branch applies and only the refresh runs.
    if (shell_ui::IsRemoveAllAd()) {
        GameDataManager::SetIsGetTip(true);
    } else if (!GameDataManager::IsGetTip()) {
        K_SDK::AdManager* ads = K_SDK::AdManager::Instance();
        // With no reward ad ready the click ends silently; the not-ready dialog is for an ad that
        // was requested and failed.
        if (!ads || !ads->IsRewardAdOk(K_SDK::ADTYPE::A_Auto)) return;
        RequestReward([this](bool success) {
            if (!success) {
                ShowAdNotReadyDialog();
                ShowAdsFail();
                return;
            }
            ShowHint("提示");
            GameDataManager::SetIsGetTip(true);
            UpdateHint();
        });
        // The ad's callback does the refresh, since the flag is not set yet at this point.
        return;
    }
    UpdateHint();
}

void Window_ShowTip::OpenAnswer() {
    // Opened before this window closes, because Close checks whether Window_Tips covers the result
    // window. In the other order it would call ShowClueAd underneath the answer.
    OpenWindow<Window_Tips>(WindowName::Window_Tips);
    Close();
}

void Window_ShowTip::OnClickFullHint() {
    shell_ui::PlayButtonEffect();
    // An answer already granted for this level opens without another ad.
    if (GameDataManager::IsGetTipFull()) {
        OpenAnswer();
        return;
    }
    K_SDK::AdManager* ads = K_SDK::AdManager::Instance();
    if (!ads || !ads->IsRewardAdOk(K_SDK::ADTYPE::A_Auto)) return;
    RequestReward([this](bool success) {
        if (!success) {
            ShowAdNotReadyDialog();
            ShowAdsFail();
            return;
        }
        ShowHint("答案");
        // Stored before the answer opens, so later clicks take the short way above.
        GameDataManager::SetIsGetTipFull(true);
        OpenAnswer();
    });
}

// Only reports an analytics event that an ad was watched for the named kind of help; the hint
// itself is displayed by UpdateHint.
void Window_ShowTip::ShowHint(const std::string& tipName) {
    K_SDK::TalkingDataGA::OnEvent("reg", {{"看广告", tipName}});
}

void Window_ShowTip::ShowAdsFail() {
    K_SDK::TalkingDataGA::OnEvent("reg", {{"看广告失败", std::string("广告为准备好")}});
}

// ---- Window_Tips ----

void Window_Tips::Describe(engine::ClassBuilder<Window_Tips>& c) {
    c.field("m_TipImage", &Window_Tips::m_TipImage)
        .field("m_TipRatio", &Window_Tips::m_TipRatio)
        .field("m_TipContentTrans", &Window_Tips::m_TipContentTrans)
        .field("m_BgTrans", &Window_Tips::m_BgTrans)
        .field("m_contentText", &Window_Tips::m_contentText);
}

void Window_Tips::Init(WindowName Name) {
    WindowBase::Init(Name);
}

void Window_Tips::Open() {
    WindowBase::Open();
    if (m_TipContentTrans) {
        // Puts the scrolled content back to the top and keeps its horizontal position, as the
        // window is reused between levels.
        engine::Vector2 at = m_TipContentTrans->anchoredPosition();
        m_TipContentTrans->set_anchoredPosition({at.x, 0});
    }
    // Each opening starts without a callback, so SetCloseCallBack has to be called after Open, not
    // before.
    m_CloseCallBack = nullptr;
    std::optional<MissionName> mission = shell_ui::CurrentMissionName();
    std::shared_ptr<engine::Sprite> picture;
    if (mission) {
        const std::string name = "Tip" + std::to_string(ValueOf(*mission));
        picture = ABMgr::LoadAsset<engine::Sprite>(ABNames::textures, name);
        if (!picture) engine::LogWarning("没有答案图片：" + name);
    }
    // Assigned even when there is no picture, so that an earlier level's answer is not kept; the
    // image is then hidden as well.
    if (m_TipImage) m_TipImage->sprite = picture;
    shell_ui::SetShown(m_TipImage.get(), picture != nullptr);
    // The height check avoids a division by zero. A picture 400 wide and 200 high gives a ratio of
    // 2.
    if (picture && m_TipRatio && picture->rect.height > 0)
        m_TipRatio->aspectRatio = picture->rect.width / picture->rect.height;
    if (m_contentText)
        m_contentText->set_text(mission ? TipText(AnswerRow(ValueOf(*mission))) : std::string());
}

void Window_Tips::Close() {
    // The callback is taken out and the member cleared before it runs, so a callback that calls
    // Close again does not run twice. The explicit null is needed because a moved-from function
    // has no specified content.
    if (auto callback = std::move(m_CloseCallBack)) {
        m_CloseCallBack = nullptr;
        callback();
    }
    WindowBase::Close();
    // Covers the case Window_ShowTip::Close leaves out: when the answer was opened over the result
    // window, ShowClueAd is called only now.
    if (shell_ui::IsWindowShown(WindowName::Window_Result)) shell_ui::ShowClueAd();
}

void Window_Tips::SetCloseCallBack(std::function<void()> callback) {
    m_CloseCallBack = std::move(callback);
}

// ---- Window_CW ----

void Window_CW::Describe(engine::ClassBuilder<Window_CW>& c) {
    c.field("m_CWTitleText", &Window_CW::m_CWTitleText)
        .field("m_CWContent", &Window_CW::m_CWContent)
        .field("m_CWOKText", &Window_CW::m_CWOKText)
        .field("m_CWYesText", &Window_CW::m_CWYesText)
        .field("m_CWNoText", &Window_CW::m_CWNoText)
        .field("m_CWYNGo", &Window_CW::m_CWYNGo)
        .field("m_CWOkGo", &Window_CW::m_CWOkGo)
        .field("m_MaskTrans", &Window_CW::m_MaskTrans)
        .field("m_TweenTrans", &Window_CW::m_TweenTrans)
        .handler("Btn_CWYes", &Window_CW::Btn_CWYes)
        .handler("Btn_CWCancel", &Window_CW::Btn_CWCancel);
}

void Window_CW::Init(WindowName Name) {
    WindowBase::Init(Name);
    FitToFullScreen(m_MaskTrans.get());
    m_SlideTweener = BuildSlide(m_TweenTrans.get());
}

void Window_CW::Open() {
    WindowBase::Open();
    m_SlideTweener->Restart();
}

void Window_CW::Btn_CWYes() {
    shell_ui::PlayButtonEffect();
    // Closed before the callback runs, so a callback may open this same window again without it
    // being closed straight after.
    Close();
    // Runs a local copy: if the callback opens another dialog here, m_YesCallback is replaced, and
    // that would destroy the function while it is still running.
    if (auto callback = m_YesCallback) callback();
}

void Window_CW::Btn_CWCancel() {
    shell_ui::PlayButtonEffect();
    Close();
    if (auto callback = m_CancelCallback) callback();
}

// Sets up the single-button form and drops both callbacks, so that an earlier dialog's actions
// cannot run from this one. Callers must therefore set their callbacks after this call.
void Window_CW::OpenCWOk() {
    SetText(m_CWOKText, Id(TextID::BtnYes));
    shell_ui::SetShown(m_CWOkGo.get(), true);
    shell_ui::SetShown(m_CWYNGo.get(), false);
    m_YesCallback = nullptr;
    m_CancelCallback = nullptr;
}

// The two-button counterpart of OpenCWOk, with the same rule: callbacks set before it are lost.
void Window_CW::OpenCWYesNo() {
    SetText(m_CWYesText, Id(TextID::BtnYes));
    SetText(m_CWNoText, Id(TextID::BtnCancel));
    shell_ui::SetShown(m_CWYNGo.get(), true);
    shell_ui::SetShown(m_CWOkGo.get(), false);
    m_YesCallback = nullptr;
    m_CancelCallback = nullptr;
}

void Window_CW::SetTexts(int title, int content) {
    SetText(m_CWTitleText, title);
    SetText(m_CWContent, content);
}

void Window_CW::ShowAdNotReady(std::function<void()> YesCallBack) {
    if (m_CWTitleText) m_CWTitleText->set_text("");
    if (m_CWContent) m_CWContent->set_text("广告尚未就绪，请稍后再试！");
    OpenCWOk();
    m_YesCallback = std::move(YesCallBack);
}

// Yes opens the store link and grants the current level's hint without an ad, and the stored rated
// flag stops the question for later levels. It does not learn whether a rating was given. Cancel
// grants nothing.
void Window_CW::ShowAppraiseConfirm(std::function<void()> CancelFinishCallBack) {
    SetTexts(Id(TextID::TrapedTitle), Id(TextID::ApriseContent));
    OpenCWYesNo();
    m_YesCallback = [] {
        shell_ui::OpenStoreLink(AppConst::AppraiseUrl);
        GameDataManager::SetIsGetTip(true);
        GameDataManager::SetIsApprise(true);
        // Looked up when the button is pressed, not when the dialog is built, so it is fine if the
        // hint window is absent by then.
        if (auto* tip = FindWindow<Window_ShowTip>(WindowName::Window_ShowTip)) tip->UpdateHint();
    };
    m_CancelCallback = std::move(CancelFinishCallBack);
}

void Window_CW::ShowADConfirm(std::function<void()> CancelCallBack) {
    SetTexts(Id(TextID::TrapedTitle), Id(TextID::AdRewardGold));
    OpenCWYesNo();
    m_YesCallback = [] {
        K_SDK::AdManager* ads = K_SDK::AdManager::Instance();
        if (!ads || !ads->IsRewardAdOk(K_SDK::ADTYPE::A_Auto)) return;
        // The level is remembered when the ad starts. If the ad fails, or another level or none is
        // open when it returns, no hint is granted, since the flag would be stored under whichever
        // level is open then.
        engine::Ref<IMission> asked = shell_ui::CurrentMission();
        ads->ShowRewardAd(
            [asked](bool success) {
                if (!success || !asked || asked.get() != shell_ui::CurrentMission()) return;
                GameDataManager::SetIsGetTip(true);
                if (auto* tip = FindWindow<Window_ShowTip>(WindowName::Window_ShowTip))
                    tip->UpdateHint();
            },
            K_SDK::ADTYPE::A_Auto);
    };
    m_CancelCallback = std::move(CancelCallBack);
}

void Window_CW::ShowCongratulation(std::function<void()> callback) {
    SetTexts(Id(TextID::CongratulationTitle), Id(TextID::CongratulationContent));
    OpenCWYesNo();
    // Has to follow OpenCWYesNo, which has just set this label to the BtnYes text.
    SetText(m_CWYesText, Id(TextID::BtnTip));
    // Both buttons hold their own copy of the function below, so the flag is shared through a
    // pointer. BackToStart then runs at most once per dialog, while the caller's callback runs on
    // each press.
    auto done = std::make_shared<bool>(false);
    auto leave = [done, callback = std::move(callback)] {
        if (!*done) {
            *done = true;
            if (GameManager* game = GameManager::Instance()) game->BackToStart();
        }
        if (callback) callback();
    };
    m_YesCallback = leave;
    m_CancelCallback = leave;
}

void Window_CW::ShowConnectionFailed() {
    SetTexts(Id(TextID::ConnectionFailedTitle), Id(TextID::ConnectionFailedContent));
    // Takes the loading screen away before the message is set up. No callback is set afterwards,
    // so the button only closes the dialog.
    if (UIRoot* root = UIRoot::Instance()) root->CloseLoading(false);
    OpenCWOk();
}

// ---- Window_AdRemove ----

void Window_AdRemove::Describe(engine::ClassBuilder<Window_AdRemove>& c) {
    c.field("m_TipText", &Window_AdRemove::m_TipText)
        .field("m_RestoreText", &Window_AdRemove::m_RestoreText)
        .field("m_TipPriceText", &Window_AdRemove::m_TipPriceText)
        .field("m_TipInfoText", &Window_AdRemove::m_TipInfoText)
        .field("m_TipTrans", &Window_AdRemove::m_TipTrans)
        .field("m_RestoreGo", &Window_AdRemove::m_RestoreGo)
        .handler("Btn_BuyAd", &Window_AdRemove::Btn_BuyAd)
        .handler("Btn_RestorePurchase", &Window_AdRemove::Btn_RestorePurchase);
}

void Window_AdRemove::Init(WindowName Name) {
    WindowBase::Init(Name);
    SetText(m_TipText, Id(TextID::BtnTip));
    SetText(m_TipInfoText, Id(TextID::TipText));
    SetText(m_RestoreText, Id(TextID::BtnRestorePurchase));
    shell_ui::SetShown(m_RestoreGo.get(), false);
    // Measured after the texts are set, since the preferred height depends on them: a text 300
    // high gives a panel size of 550.
    if (m_TipTrans && m_TipInfoText)
        m_TipTrans->SetSizeWithCurrentAnchors(false, m_TipInfoText->preferredHeight() + 250);
}

void Window_AdRemove::Btn_BuyAd() {
    shell_ui::PlayButtonEffect();
    Close();
}

// This game sells nothing: the offer only shows its texts.
void Window_AdRemove::Btn_RestorePurchase() {}
void Window_AdRemove::RefreshMoney() {}
