// The device-risk bridge: starts the device-risk SDK on Android and keeps the device id it
// reports, hashed, in the user record (the first one wins).
#pragma once

#include <string>

namespace K_SDK {

class Trustdv {
  public:
    static constexpr const char* kBuilderClass = "cn.tongdun.mobrisk.TDRisk$Builder";
    static constexpr const char* kRiskClass = "cn.tongdun.mobrisk.TDRisk";
    static constexpr const char* kCallbackInterface = "cn.tongdun.mobrisk.TDRiskCallback";

    // The start-up hook after the first scene load; any failure is swallowed.
    static void TestDV();
    static void AndroidDv();
    static void EditorDv() {}
    static void IosDv() {}
    // The SDK's report, on a Java thread: the hashed id goes to the main thread.
    static void OnRiskEvent(const std::string& deviceId);
};

}  // namespace K_SDK
