// The overlay's own popups: the modal loading veil, the toast, the opening animation every
// overlay popup shares, and the account-exit confirmation.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"

namespace engine {

// A list of components, written as a list of references in a template.
template <class C>
struct FieldCodec<std::vector<Ref<C>>> {
    static bool Read(std::vector<Ref<C>>& out, const Json& v, BindContext& ctx,
                     std::string* error) {
        if (!v.is_array()) {
            *error = "not a list";
            return false;
        }
        out.clear();
        for (const Json& item : v) {
            Ref<C> one;
            if (!FieldCodec<Ref<C>>::Read(one, item, ctx, error)) return false;
            out.push_back(one);
        }
        return true;
    }
};

}  // namespace engine

namespace K_SDK {

// Where the overlay's texts get the service font. The service facade sets the source at
// start-up; until then texts keep the font they were made with and show at once.
class OverlayFont {
  public:
    using Source = std::function<std::shared_ptr<engine::Font>()>;
    static void SetSource(Source source);
    static bool HasSource();
    // None while the source has no font yet (or there is no source).
    static std::shared_ptr<engine::Font> Get();
};

// Base of overlay popups: the scale-in when they open.
class AuthenticationPopBase : public engine::Component {
    ENGINE_TYPE(AuthenticationPopBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<AuthenticationPopBase>& c);
    engine::Ref<engine::Transform> m_PopOpenTweenNode;
    void ShowAnim();
};

// The modal loading veil. One at a time, no counting: the first Hide removes it.
class KVLoading : public engine::Component {
    ENGINE_TYPE(KVLoading, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/KVLoading";
    static void Describe(engine::ClassBuilder<KVLoading>& c);

    static void Show(const std::string& msg);
    static void Hide();
    void SetMsg(const std::string& msg);

    engine::Ref<engine::Text> m_Text;
    std::vector<engine::Ref<engine::Text>> texts;
    std::string m_msg;

    void Start() override;
    void Update() override;

  private:
    bool waitingForFont_ = false;
};

// A short message over everything; it goes when its animation ends.
class KVFloatingToast : public engine::Component {
    ENGINE_TYPE(KVFloatingToast, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/FloatingToast";
    // Rise, stay, then fade: the animation's length in seconds.
    static constexpr float kRiseSeconds = 0.3f;
    static constexpr float kStaySeconds = 1.5f;
    static constexpr float kFadeSeconds = 0.4f;
    // Unscaled seconds after which the toast goes even if its animation never ended.
    static constexpr float kFallbackSeconds = 4.0f;
    static void Describe(engine::ClassBuilder<KVFloatingToast>& c);

    static void Show(const std::string& msg);
    void AnimEnd();

    std::string m_msg;
    engine::Ref<engine::RectTransform> m_FloatingTrans;
    engine::Ref<engine::Image> m_FloatingBg;
    engine::Ref<engine::Text> m_FloatingText;

    void Start() override;
    void Update() override;

  private:
    float alive_ = 0;
    bool ended_ = false;
};

class Pop_ExitAccountTip : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_ExitAccountTip, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_ExitAccountTip";
    static void Describe(engine::ClassBuilder<Pop_ExitAccountTip>& c);

    static void Open(std::function<void()> onExitAction);
    void Btn_Ok();
    void Btn_Cancel();
    void Closed();

    std::vector<engine::Ref<engine::Text>> texts;
    std::function<void()> onExitAction;

    void OnEnable() override;
};

}  // namespace K_SDK
