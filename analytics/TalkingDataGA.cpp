#include "analytics/TalkingDataGA.h"

namespace K_SDK {

void TalkingDataGA::Init(const std::string&, const std::string&) {}
void TalkingDataGA::OnEvent(const std::string&, const AnalyticsParameters&) {}
void TalkingDataGA::onInitSuc() {}
std::vector<TalkingDataEvent>& TalkingDataGA::eventCache() {
    static std::vector<TalkingDataEvent> cache;
    return cache;
}
bool TalkingDataGA::isInit() {
    return false;
}
void AnalyzeInit::Init() {}

}  // namespace K_SDK
