#include "analytics/TalkingDataGA.h"

#include "core/RunLocal.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

struct State {
    std::vector<TalkingDataEvent> cache;
    bool isInit = false;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

}  // namespace

void TalkingDataGA::Init(const std::string& appId, const std::string& channel) {
    engine::LogInfo("==TalkingDataSDK Init:" + appId + "  Channel" + channel);
}

void TalkingDataGA::OnEvent(const std::string& eventId, const AnalyticsParameters& parameters) {
    State& s = Run();
    // No analytics SDK is part of this build, so nothing reports ready: events stay cached.
    if (!s.isInit) s.cache.push_back({eventId, parameters});
}

void TalkingDataGA::onInitSuc() {
    Run().isInit = true;
}

std::vector<TalkingDataEvent>& TalkingDataGA::eventCache() {
    return Run().cache;
}

bool TalkingDataGA::isInit() {
    return Run().isInit;
}

void AnalyzeInit::Init() {}

}  // namespace K_SDK
