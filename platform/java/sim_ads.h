// The simulated Java side of an ad network reached through static methods (the generic Java ad
// bridge's counterpart). It answers readiness once "init" has run and answers a show with the
// string messages the maker's Java classes send to the object "NativeCallBack".
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/java/bridge.h"

namespace java {

class SimAdNetworkClass : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.ads.AdNetwork";
    static constexpr const char* kReceiver = "NativeCallBack";

    // What a rewarded video shown from Java ends with.
    enum class RewardResult { Watched, Skipped };

    explicit SimAdNetworkClass(std::string name = kName) : SimClass(std::move(name)) {}

    void SetRewardResult(RewardResult result);
    // The configuration text "init" was last called with; empty before.
    std::string config() const;

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex lock_;
    bool initialised_ = false;
    std::string config_;
    RewardResult reward_ = RewardResult::Watched;
};

std::vector<std::shared_ptr<SimClass>> MakeAdClasses();

}  // namespace java
