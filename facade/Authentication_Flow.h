// The service layer's overlay: one canvas apart from the game's UI, kept across scene loads,
// on which every service popup (veil, toasts, real-name, purchase and archive messages) opens.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"

namespace K_SDK {

// The component on the overlay object the resource "Prefab/AuthenticationRoot" makes.
class AuthenticationRoot : public engine::Component {
    ENGINE_TYPE(AuthenticationRoot, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<AuthenticationRoot>& c);

    engine::Ref<engine::Image> maskBg;
    engine::Ref<engine::EventSystem> _eventSystem;
    engine::Ref<engine::Transform> m_Content;
    engine::Ref<engine::SceneObject> m_root;

    void Awake() override;
    void Start() override;
    // Our own event system runs exactly when no other is on, so the overlay takes input on
    // a scene without one and never doubles the game's.
    void Update() override;

    void SetActive(bool active, bool isShowMask);
    void SetBgColorBack();
    void SetBgColorHalfBack();
    void SetBgColorClear();
    void Destroy();

    // Whether an enabled event system other than ours exists.
    bool OtherEventSystemActive() const;
    void FitEventSystem();

  private:
    void FitScaler();
};

class Authentication_Flow {
  public:
    static constexpr const char* kRootResource = "Prefab/AuthenticationRoot";

    // Creates the overlay on first use, otherwise shows it (the dim mask as the open popups
    // ask). None when the resource is missing.
    static engine::Transform* RootTransform();
    static void CreateRootTransform();

    // isShowMask: this popup wants the dim mask; the mask shows while any open popup does.
    static void AddChild(engine::Transform* childTrans, bool isShowMask);
    static void RemoveChild(engine::Transform* childTrans);
    static engine::SceneObject* GetChildByName(std::string_view objName);
    // Hides the overlay; its object stays for the next popup.
    static void DestroyRoot(bool isRemove = false);
    // A toast; creates the overlay when it doesn't exist yet.
    static void ShowMsg(const std::string& msg);

    static bool isInit();
    static AuthenticationRoot* root();
    // The open popups, in the order added.
    static std::vector<engine::Transform*> childList();

  private:
    struct Child {
        engine::Ref<engine::Transform> transform;
        bool mask = false;
    };
    static void Prune();
    static bool AnyMask();
};

// Registers the overlay's component types with the engine's type registry.
void RegisterOverlayTypes();

}  // namespace K_SDK
