// The maker's analytics and attribution Java classes, simulated: the analytics SDK wrapper,
// which reports ready with the string message "onTalkingDataIntSuc" to "NativeCallBack"; the
// two install-referrer helpers, which answer "Init" with their referrer text the same way;
// and the device-risk SDK, which reports the device through the game's callback proxy from a
// Java thread of its own. Each records its calls and answers from a script.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/java/bridge.h"

namespace java {

inline constexpr const char* kNativeCallBack = "NativeCallBack";

// com.korvane.talkingdata.TalkingDataAG: init(String, String), getDeviceId(), getOAID(),
// onEvent(String, HashMap), setGlobalKV(String, String|Double), removeGlobalKV(String).
class SimTalkingDataClass : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.talkingdata.TalkingDataAG";
    struct Event {
        std::string eventId;
        std::map<std::string, std::string> parameters;  // key -> "String:x" / "Double:x"
    };

    SimTalkingDataClass() : SimClass(kName) {}
    // Whether init answers with the ready message (it does unless told otherwise).
    void SetReportsReady(bool ready);
    void SetDeviceId(std::string id);
    void SetOaid(std::string oaid);
    // The events as they reached Java, read when onEvent was called.
    std::vector<Event> events() const;
    std::map<std::string, std::string> globals() const;

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex lock_;
    bool reportsReady_ = true;
    std::string deviceId_ = "sim-td-device-0001";
    std::string oaid_;
    std::vector<Event> events_;
    std::map<std::string, std::string> globals_;
};

// com.korvane.google.installreferrer.GooglePlayInstallReferrer (Init()) and
// ...MetaInstallReferrer (Init(String appId)). Init answers the scripted referrer text with
// "OnGooglePlayInstallReferrer" / "OnMetaInstallReferrer"; none answers nothing.
class SimInstallReferrerClass : public SimClass {
  public:
    static constexpr const char* kGooglePlay =
        "com.korvane.google.installreferrer.GooglePlayInstallReferrer";
    static constexpr const char* kMeta = "com.korvane.google.installreferrer.MetaInstallReferrer";

    SimInstallReferrerClass(std::string name, std::string message, std::string signature,
                            std::optional<std::string> answer)
        : SimClass(std::move(name)),
          message_(std::move(message)),
          signature_(std::move(signature)),
          answer_(std::move(answer)) {}
    void SetReferrer(std::optional<std::string> referrer);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    std::string message_;
    std::string signature_;
    mutable std::mutex lock_;
    std::optional<std::string> answer_;
};

// cn.tongdun.mobrisk.TDRisk$Builder: new Builder(), callback(TDRiskCallback proxy).
class SimRiskBuilderClass : public SimClass {
  public:
    static constexpr const char* kName = "cn.tongdun.mobrisk.TDRisk$Builder";
    static constexpr const char* kCallback = "cn.tongdun.mobrisk.TDRiskCallback";
    SimRiskBuilderClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;
};

// cn.tongdun.mobrisk.TDRisk: static initWithOptions(Activity, Builder). The SDK then reports
// {"device_id": ...} to the builder's callback's onEvent(JSONObject) on a Java thread, joined
// before initWithOptions returns; none reports nothing.
class SimRiskClass : public SimClass {
  public:
    static constexpr const char* kName = "cn.tongdun.mobrisk.TDRisk";
    SimRiskClass() : SimClass(kName) {}
    void SetDeviceId(std::optional<std::string> id);
    // Another report through the callback kept by the last start, on a Java thread; false
    // when there is none or it failed.
    bool ReportFromJavaThread(const std::string& deviceId);
    std::thread::id lastReportThread() const;

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex lock_;
    std::optional<std::string> deviceId_ = std::string("sim-risk-device-0001");
    std::shared_ptr<Proxy> callback_;
    std::thread::id lastThread_;
};

std::vector<std::shared_ptr<SimClass>> MakeAnalyticsClasses();

}  // namespace java
