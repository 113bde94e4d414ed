/*
 * Opens the user agreement or the privacy policy through KSDK::ShowWeb when its button is clicked.
 * Listeners are added on enable and removed on disable, so showing the page again does not stack
 * them and open an address twice.
 */
#include "accounts/UserPermissionRequest.h"

#include "core/build_setting.h"
#include "facade/KSDK.h"
#include "platform/engine/log.h"

namespace K_SDK::RealName {

namespace {

void Open(const std::string& url) {
    if (KSDK* sdk = KSDK::Instance())
        sdk->ShowWeb(url);
    else
        engine::LogWarning("UserPermissionRequest: no K_SDK to open the page");
}

}  // namespace

void UserPermissionRequest::Describe(engine::ClassBuilder<UserPermissionRequest>& c) {
    c.field("m_Button1", &UserPermissionRequest::m_Button1)
        .field("m_Button2", &UserPermissionRequest::m_Button2);
}

void UserPermissionRequest::OnEnable() {
    // Either button may be unset; the other still works.
    if (m_Button1)
        m_Button1->onClick.AddListener([] {
            engine::LogInfo("点击 用户协议 按钮");
            Open(BuildSetting::TermsUrl());
        });
    if (m_Button2)
        m_Button2->onClick.AddListener([] {
            engine::LogInfo("点击 隐私政策 按钮");
            Open(BuildSetting::PrivacyUrl());
        });
}

void UserPermissionRequest::OnDisable() {
    // This clears the button's whole listener list, not just the entry added in OnEnable.
    if (m_Button1) m_Button1->onClick.RemoveAllListeners();
    if (m_Button2) m_Button2->onClick.RemoveAllListeners();
}

}  // namespace K_SDK::RealName
