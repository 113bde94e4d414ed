/*
 * Connects both buttons to one action, opening m_Url1 through KSDK, for as long as the component
 * is enabled.
 */
#include "accounts/NonageRequest.h"

#include "facade/KSDK.h"
#include "platform/engine/log.h"

namespace K_SDK::RealName {

void NonageRequest::Describe(engine::ClassBuilder<NonageRequest>& c) {
    c.field("m_Url1", &NonageRequest::m_Url1)
        .field("m_Button1", &NonageRequest::m_Button1)
        .field("m_Button2", &NonageRequest::m_Button2);
}

void NonageRequest::OnEnable() {
    for (engine::Button* button : {m_Button1.get(), m_Button2.get()}) {
        if (!button) continue;
        // The address is read at click time, so a change to m_Url1 after enabling takes effect.
        button->onClick.AddListener([this] {
            engine::LogInfo("点击 未成年通知 按钮");
            if (KSDK* sdk = KSDK::Instance())
                sdk->ShowWeb(m_Url1);
            else
                engine::LogWarning("NonageRequest: no K_SDK to open the page");
        });
    }
}

// Clearing here keeps a later OnEnable from adding a second listener and opening the page twice
// per click. It also removes listeners that other code put on these buttons.
void NonageRequest::OnDisable() {
    if (m_Button1) m_Button1->onClick.RemoveAllListeners();
    if (m_Button2) m_Button2->onClick.RemoveAllListeners();
}

}  // namespace K_SDK::RealName
