// The consent popup of the real-name flow: the runtime permissions the game will ask for, and
// the player's agreement. Refusing keeps the player out of the game; agreeing stores consent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "accounts/PermissionCallbacks.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/selectable.h"

namespace K_SDK::RealName {

struct PermissionItem {
    std::vector<std::string> permission;
    std::string name;
    std::string des;
    std::string icon;
};

struct PermissionCfg {
    std::vector<PermissionItem> permissionItems;
    static constexpr const char* kResource = "Cfg/PermissionCfg";
    static PermissionCfg Load();
    const PermissionItem* Find(const std::string& key) const;
};

class Sol_PermissionCell : public engine::Component {
    ENGINE_TYPE(Sol_PermissionCell, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Sol_PermissionCell>& c);
    void Init(const PermissionItem& item);
    engine::Ref<engine::Text> name;
    engine::Ref<engine::Text> des;
    engine::Ref<engine::Image> icon;
};

class Pop_PermissionsRequest : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_PermissionsRequest, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_PermissionsRequest";
    static void Describe(engine::ClassBuilder<Pop_PermissionsRequest>& c);

    static void Open(std::function<void()> callBack,
                     const std::vector<std::string>& waiteRequest = {});
    void OnOpen(const std::vector<std::string>& waiteRequest, std::function<void()> closeAction);
    void OnRefreshUI();
    void OnBtn_Refuse();
    void OnBtn_Permissions();
    void OnBtn_OpenLog();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    // The platform's answers for one asked name.
    void OnPermissionGranted(const std::string& permission);
    void OnPermissionDenied(const std::string& permission);

    engine::Ref<Sol_PermissionCell> Sol_PermissionCellTemplate;
    engine::Ref<engine::Transform> Tran_PermissionsContent;
    engine::Ref<engine::Transform> Tran_Permission;
    engine::Ref<engine::Transform> Tran_Empty;
    engine::Ref<engine::Button> Btn_Permissions;
    engine::Ref<engine::Button> Btn_Refuse;
    std::vector<engine::Ref<engine::Text>> texts;
    std::vector<std::string> waiteRequest;
    std::vector<std::string> den;
    int touchCount = 0;
    // Made while the popup is enabled; the permission request itself does not take it.
    std::shared_ptr<PermissionCallbacks> permissionCallbacks;

  private:
    void Close();
    void Answered(const std::string& permission, bool denied);
    PermissionCfg cfg_;
    std::vector<engine::Ref<Sol_PermissionCell>> solPermissionCells_;
    std::function<void()> closeAction_;
    bool closed_ = false;
};

}  // namespace K_SDK::RealName

namespace K_SDK::RealName {

// The privacy policy or user agreement text of the "PrivacyAsset" resource, on the overlay.
class Pop_ContentTip : public AuthenticationPopBase {
    ENGINE_TYPE(Pop_ContentTip, AuthenticationPopBase)
  public:
    static constexpr const char* kResource = "Prefab/Pop_ContentTip";
    static void Describe(engine::ClassBuilder<Pop_ContentTip>& c);
    // 1: the privacy policy; any other type: the user agreement.
    static void Open(int type);
    void SetMsg(const std::string& title, const std::string& content);
    void OnBtn_Know();
    void Start() override;

    engine::Ref<engine::Text> m_TextTitle;
    engine::Ref<engine::Text> m_TextContent;
};

}  // namespace K_SDK::RealName
