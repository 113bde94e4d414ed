#include "analytics/Trustdv.h"

#include "core/Loom.h"
#include "core/platform.h"
#include "core/tools.h"
#include "net/UserData.h"
#include "platform/engine/log.h"
#include "platform/java/bridge.h"

namespace K_SDK {

void Trustdv::TestDV() {
    try {
        AndroidDv();
    } catch (const std::exception&) {
        // The device-risk SDK is optional: without it the game goes on.
    }
}

void Trustdv::AndroidDv() {
    if (!Platform::IsAndroid() || Platform::IsEditor()) return;
    // The SDK may report before the service facade starts: the main-thread queue must take
    // the report from the start.
    Korvane::Core::Loom::Initialize();
    std::shared_ptr<java::Object> activity = java::CurrentActivity();
    std::shared_ptr<java::Object> builder = java::New(kBuilderClass);
    struct Release {
        java::Object* object;
        ~Release() { object->Release(); }
    } release{builder.get()};
    auto callback = std::make_shared<java::FunctionProxy>(
        kCallbackInterface,
        std::map<std::string, java::FunctionProxy::Method, std::less<>>{
            {"onEvent", [](const java::Args& args) -> java::Value {
                 auto info = args.empty()
                                 ? nullptr
                                 : java::As<std::shared_ptr<java::Object>>(args[0], "onEvent");
                 if (info) OnRiskEvent(info->Call<std::string>("optString", "device_id"));
                 return {};
             }}});
    builder->Call("callback", std::static_pointer_cast<java::Proxy>(callback));
    java::CallStatic(kRiskClass, "initWithOptions", activity, builder);
}

void Trustdv::OnRiskEvent(const std::string& deviceId) {
    if (deviceId.empty()) {
        // md5 of nothing is nothing: there is no id to keep.
        engine::LogWarning("TDRisk: the device info has no device_id, ignored");
        return;
    }
    const std::string hashed = Tools::md5(deviceId);
    Korvane::Core::Loom::QueueOnMainThread(
        [hashed](const std::any&) { UserData::GetData().SetDeviceID(hashed); });
}

}  // namespace K_SDK
