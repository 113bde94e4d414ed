/*
 * Decides which registered plug-in shows the next banner, square, feed ad, interstitial or
 * rewarded video, and starts it. A named type that is ready is used directly; otherwise candidates
 * come from a list that depends on the system language, extended by the other registered types,
 * and are tried until one shows. The config variants first draw a type by the weights held in
 * AdRandomCtr, while the caller's LookCount limits how often one type repeats. Interstitials also
 * share a last play time that keeps two of them apart.
 */
#include "ads/AdSelection.h"

#include "ads/AdCtr.h"
#include "core/EventCenter.h"
#include "core/RunLocal.h"
#include "core/tools.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

using Korvane::Core::EventCenter;
using Korvane::Core::EventCenterName;

// In the interstitial and reward shows both values mean the first ready plug-in, even if a plug-in
// is registered under A_Auto itself.
bool IsAutoOrConfig(ADTYPE type) {
    return type == ADTYPE::A_Auto || type == ADTYPE::A_Config;
}

// One kind of banner-like ad: how a plug-in answers, shows and hides it.
struct BannerKind {
    bool (AdBase::*ready)(ADTYPE);
    void (AdBase::*show)(ADTYPE);
    void (AdBase::*hide)();
    const char* suffix;
};

constexpr BannerKind kBanner{&AdBase::IsBannerReady, &AdBase::ShowBannerAd, &AdBase::HideBannerAd,
                             " Banner"};
constexpr BannerKind kCube{&AdBase::IsCubeReady, &AdBase::ShowClueAd, &AdBase::HideClueAd,
                           "中间方形 Banner"};
constexpr BannerKind kFeed{&AdBase::IsExpressFeedReady, &AdBase::ShowExpressFeedAd,
                           &AdBase::HideExpressFeedAd, "信息流广告"};

// A full-screen video counts as an interstitial, in line with InterstitialShow, which prefers it
// when both are ready.
bool PluginInterReady(AdBase& ad) {
    return ad.IsFullScreenVideoAdReady() || ad.IsInterAdReady(ADTYPE::A_Auto);
}
bool PluginRewardReady(AdBase& ad) {
    return ad.IsRewardAdReady(ADTYPE::A_Auto);
}

// The shared readiness walk: every plug-in ready by the test adds its name; a named type then
// answers for itself.
template <class Ready>
AdReadiness Readiness(const AdMap& map, ADTYPE type, Ready&& isReady) {
    AdReadiness r;
    if (map.empty()) return r;
    for (ADTYPE key : map.Keys()) {
        AdBase* ad = map.Find(key);
        if (ad && isReady(*ad)) {
            r.ready = true;
            r.list += ToString(ad->adType) + ",";
        }
    }
    // Replaces the overall answer but leaves the list alone. If A_GDT is asked for and only the
    // A_Admob plug-in is ready, the result is not ready with a list that names Admob.
    if (!IsAutoOrConfig(type)) {
        AdBase* ad = map.Find(type);
        r.ready = ad && isReady(*ad);
    }
    return r;
}

AdReadiness BannerReadiness(const BannerKind& kind, const AdMap& map, ADTYPE type) {
    // The plug-in is always asked with A_Auto; the requested type only selects whose answer
    // counts.
    return Readiness(map, type, [&](AdBase& ad) { return (ad.*kind.ready)(ADTYPE::A_Auto); });
}

// Checks readiness itself, so BannerChoose can offer it candidates that are unregistered or not
// ready and simply move on when it returns false.
bool BannerShowOne(const BannerKind& kind, ADTYPE type, const AdMap& map) {
    AdBase* ad = map.Find(type);
    if (!ad || !(ad->*kind.ready)(ADTYPE::A_Auto)) return false;
    engine::LogInfo("======显示 " + ToString(type) + kind.suffix);
    (ad->*kind.show)(ADTYPE::A_Auto);
    return true;
}

bool BannerChoose(const BannerKind& kind, const AdMap& map, ADTYPE type) {
    if (map.empty()) return false;
    // A named type that is not ready does not end the request: it falls through, and another ready
    // plug-in may stand in for it.
    if (type != ADTYPE::A_Auto && BannerReadiness(kind, map, type).ready)
        return BannerShowOne(kind, type, map);
    if (!BannerReadiness(kind, map, ADTYPE::A_Auto).ready) return false;
    std::vector<ADTYPE> list =
        IsAdChinese()
            ? std::vector<ADTYPE>{ADTYPE::A_TTAd, ADTYPE::A_GDT, ADTYPE::A_Admob, ADTYPE::A_MTGAD}
            : std::vector<ADTYPE>{ADTYPE::A_Admob, ADTYPE::A_GDT, ADTYPE::A_TTAd, ADTYPE::A_MTGAD};
    // Without this, a plug-in outside the four listed networks, such as a scripted one under
    // A_Auto, would never be tried here.
    AdBanner::AddAdTypeToList(map, list);
    // Attempts follow the order RandomSortList returns, unlike interstitials and rewarded videos,
    // which walk their list as built.
    for (ADTYPE candidate : Tools::RandomSortList(list))
        if (BannerShowOne(kind, candidate, map)) return true;
    return false;
}

void BannerHide(const BannerKind& kind, const AdMap& map) {
    // Nothing records which plug-in is showing, so each registered one is told to hide, including
    // those that never showed.
    for (AdBase* ad : map.Values())
        (ad->*kind.hide)();
}

std::int64_t Now() {
    return Tools::GetNowTimeStamp();
}

// The weighted choice shared by interstitials and rewarded videos.
struct WeightedKind {
    // Refers to the list inside AdRandomCtr, so a WeightedKind should live no longer than the one
    // choice it is built for.
    const std::vector<ItemRandomObject>& entries;
    std::int32_t limit;
    AdReadiness (*readiness)(ADTYPE, const AdMap&);
    ADTYPE (*exclude)(ADTYPE, const AdMap&);
    const char* typeLabel;
    const char* playLabel;
};

ADTYPE WeightedChoice(const WeightedKind& kind, LookCount& lookCount, const AdMap& map) {
    // Plug-ins that are not ready are dropped before the draw, so their weight is shared out among
    // the rest. With no candidate left, the result is A_Auto and lookCount stays as it was.
    std::vector<ItemRandomObject> candidates;
    for (const ItemRandomObject& entry : kind.entries)
        if (kind.readiness(entry.adtype, map).ready) candidates.push_back(entry);
    ADTYPE chosen = ADTYPE::A_Auto;
    std::string picked, lookType, count;
    if (auto pick = AdRandomCtr::GetItemRandom3(candidates)) {
        if (lookCount.type == pick->adtype)
            ++lookCount.count;
        else
            lookCount = {pick->adtype, 1};
        chosen = pick->adtype;
        picked = pick->name;
        // With a limit of 2, three picks of A_Admob in a row count 1, 2, 3; the third reaches
        // limit + 1 and is swapped for another type. The count then restarts from nothing, and the
        // replacement is not counted.
        if (lookCount.count >= kind.limit + 1) {
            chosen = kind.exclude(pick->adtype, map);
            lookCount = {ADTYPE::A_Auto, 0};
        }
        lookType = ToString(lookCount.type);
        count = std::to_string(lookCount.count);
    }
    engine::LogInfo("随机命中:" + picked + kind.typeLabel + lookType + " 播放次数: " + count +
                    kind.playLabel + ToString(chosen));
    return chosen;
}

// Draws a replacement among the ready types other than the excluded one, using the fixed weights
// of GetAdLoacWeight instead of the configured ones. When no type qualifies, the answer is A_Auto,
// which may lead back to the excluded plug-in.
template <class Ready>
ADTYPE Exclude(ADTYPE excluded, Ready&& isReady) {
    std::vector<ItemRandomObject> entries;
    std::int32_t i = 0;
    for (ADTYPE member : AllADTYPE()) {
        // Counts skipped members too, so item is the position in AllADTYPE, not in the entries.
        const std::int32_t position = i++;
        if (member == excluded || !isReady(member)) continue;
        ItemRandomObject entry;
        entry.item = position;
        entry.name = ToString(member);
        entry.adtype = member;
        entry.Weight = AdInterstitial::GetAdLoacWeight(member);
        entries.push_back(std::move(entry));
    }
    auto pick = AdRandomCtr::GetItemRandom3(entries);
    return pick ? pick->adtype : ADTYPE::A_Auto;
}

}  // namespace

// The engine check comes first so that the language is not queried without a running engine; the
// answer is then false and the non-Chinese order applies.
bool IsAdChinese() {
    return engine::Engine::Current() &&
           engine::Application::systemLanguage() == engine::SystemLanguage::ChineseSimplified;
}

// ---- AdBanner ----

AdReadiness AdBanner::IsBannerReady(const AdMap& map, ADTYPE type) {
    return BannerReadiness(kBanner, map, type);
}
AdReadiness AdBanner::IsCubeBannerReady(const AdMap& map, ADTYPE type) {
    return BannerReadiness(kCube, map, type);
}
AdReadiness AdBanner::IsExpressFeedReady(const AdMap& map, ADTYPE type) {
    return BannerReadiness(kFeed, map, type);
}
bool AdBanner::ShowBannerAd(const AdMap& map, ADTYPE type) {
    return BannerChoose(kBanner, map, type);
}
bool AdBanner::ShowCubeBannerAd(const AdMap& map, ADTYPE type) {
    return BannerChoose(kCube, map, type);
}
bool AdBanner::ShowExpressFeedAd(ADTYPE type, const AdMap& map) {
    return BannerChoose(kFeed, map, type);
}
bool AdBanner::BannerShow(ADTYPE type, const AdMap& map) {
    return BannerShowOne(kBanner, type, map);
}
bool AdBanner::CubeBannerShow(ADTYPE type, const AdMap& map) {
    return BannerShowOne(kCube, type, map);
}
bool AdBanner::ExpressFeedShow(ADTYPE type, const AdMap& map) {
    return BannerShowOne(kFeed, type, map);
}
void AdBanner::HideBannerAd(const AdMap& map) {
    BannerHide(kBanner, map);
}
void AdBanner::HideCubeBannerAd(const AdMap& map) {
    BannerHide(kCube, map);
}
void AdBanner::HideExpressFeedAd(const AdMap& map) {
    BannerHide(kFeed, map);
}
// Appends in registration order and skips types already listed: {A_Admob, A_GDT} with A_TTAd and
// A_GDT registered becomes {A_Admob, A_GDT, A_TTAd}.
void AdBanner::AddAdTypeToList(const AdMap& map, std::vector<ADTYPE>& list) {
    for (ADTYPE key : map.Keys())
        if (std::find(list.begin(), list.end(), key) == list.end()) list.push_back(key);
}

// ---- AdInterstitial ----

std::int64_t& AdInterstitial::lastPlayTime() {
    static Korvane::Core::RunLocal<std::int64_t> perRun;
    return perRun.get();
}

AdReadiness AdInterstitial::IsInterAdReady(ADTYPE type, const AdMap& map) {
    if (map.empty()) return {};
    // Shortly after a play, nothing is reported ready, whatever the plug-ins say. With a last play
    // at 100, time 105 is still refused and 106 passes.
    if (Now() - lastPlayTime() <= 5) return {};
    return Readiness(map, type, PluginInterReady);
}

bool AdInterstitial::ShowInterstitialAd(ADTYPE type, const AdMap& map) {
    if (map.empty()) return false;
    if (type != ADTYPE::A_Auto && IsInterAdReady(type, map).ready)
        return InterstitialShow(type, map);
    if (!IsInterAdReady(ADTYPE::A_Auto, map).ready) return false;
    std::vector<ADTYPE> list =
        IsAdChinese() ? std::vector<ADTYPE>{ADTYPE::A_TTAd, ADTYPE::A_Admob, ADTYPE::A_GDT,
                                            ADTYPE::A_VexaAd, ADTYPE::A_VungleAd}
                      : std::vector<ADTYPE>{ADTYPE::A_Admob, ADTYPE::A_GDT, ADTYPE::A_TTAd,
                                            ADTYPE::A_VexaAd, ADTYPE::A_VungleAd};
    return AddAdTypeToListAndShow(map, list);
}

bool AdInterstitial::AddAdTypeToListAndShow(const AdMap& map, std::vector<ADTYPE>& list) {
    AdBanner::AddAdTypeToList(map, list);
    // The language order is kept here, so an earlier network wins whenever it is ready.
    for (ADTYPE candidate : list)
        if (InterstitialShow(candidate, map)) return true;
    return false;
}

bool AdInterstitial::InterstitialShow(ADTYPE type, const AdMap& map) {
    AdBase* ad = nullptr;
    if (IsAutoOrConfig(type))
        ad = GetFirstReadyAd(map);
    else if (IsInterAdReady(type, map).ready)
        ad = map.Find(type);
    if (!ad) return false;
    const std::int64_t now = Now();
    // The same limit as in IsInterAdReady, in whole units. It is needed again because
    // GetFirstReadyAd asks the plug-ins directly and ignores the last play time.
    if (now - lastPlayTime() < 6) return false;
    // Set before the plug-in is called, so a readiness question arriving during the show already
    // gets a refusal.
    lastPlayTime() = now;
    if (ad->IsFullScreenVideoAdReady())
        ad->ShowFullScreenVideoAd();
    else if (ad->IsInterAdReady(ADTYPE::A_Auto))
        ad->ShowInterstitialAd(type);
    EventCenter::SendEvent(EventCenterName::PlayAd);
    return true;
}

AdBase* AdInterstitial::GetFirstReadyAd(const AdMap& map) {
    for (AdBase* ad : map.Values())
        if (PluginInterReady(*ad)) return ad;
    return nullptr;
}

bool AdInterstitial::ShowInterstitialAdConfig(LookCount& lookCount, const AdMap& map) {
    const bool chinese = IsAdChinese();
    engine::LogInfo(chinese ? "======插页 CN 随机=======" : "======插页 Other 随机=======");
    // The fields are filled by position, so their order must match WeightedKind. Both list
    // branches are references, which lets entries bind to the stored list without a copy.
    const WeightedKind kind{
        chinese ? AdRandomCtr::cnInterstitialAd() : AdRandomCtr::otherInterstitialAd(),
        AdRandomCtr::oneAdPlayMaxCountInterstitialAd(),
        &AdInterstitial::IsInterAdReady,
        &AdInterstitial::GetInterstitialOkExclude,
        "  插页广告类型:",
        "   即将播放插页广告: "};
    // The choice updates lookCount before the show is attempted, so a show that fails still counts
    // towards the limit. An A_Auto result goes on to the language-ordered list.
    return ShowInterstitialAd(WeightedChoice(kind, lookCount, map), map);
}

ADTYPE AdInterstitial::GetInterstitialOkExclude(ADTYPE type, const AdMap& map) {
    return Exclude(type, [&](ADTYPE member) { return IsInterAdReady(member, map).ready; });
}

// Used for rewarded videos too, since Exclude serves both kinds. If the entries are A_GDT, A_Admob
// and one default type, the total is 90 and A_Admob is drawn in five cases out of nine.
int AdInterstitial::GetAdLoacWeight(ADTYPE type) {
    switch (type) {
        case ADTYPE::A_GDT:
        case ADTYPE::A_TTAd:
            return 30;
        case ADTYPE::A_Admob:
            return 50;
        default:
            return 10;
    }
}

// The caller picks the plug-in. This path neither checks nor sets the last play time and sends no
// PlayAd event; true means the request was handed over, not that an ad was ready.
bool AdInterstitial::ShowInterstitialAd(AdInfoAction receivedReward, AdInfoAction startShow,
                                        AdInfoAction closeAd, AdBase* ad) {
    if (!ad) return false;
    ad->ShowInterstitialAd(std::move(receivedReward), std::move(startShow), std::move(closeAd));
    return true;
}

// ---- AdReward ----

AdReadiness AdReward::IsRewardAdReady(ADTYPE type, const AdMap& map) {
    // No minimum gap applies to rewarded videos, so readiness is purely what the plug-ins answer.
    return Readiness(map, type, PluginRewardReady);
}

bool AdReward::ShowRewardAd(const LookCount& lookCount, ADTYPE type, const AdMap& map) {
    if (map.empty()) return false;
    if (type != ADTYPE::A_Auto && IsRewardAdReady(type, map).ready)
        return RewardVideoShow(type, map);
    if (!IsRewardAdReady(ADTYPE::A_Auto, map).ready) return false;
    std::vector<ADTYPE> list =
        IsAdChinese() ? std::vector<ADTYPE>{ADTYPE::A_TTAd, ADTYPE::A_GDT, ADTYPE::A_Admob,
                                            ADTYPE::A_VexaAd, ADTYPE::A_VungleAd}
                      : std::vector<ADTYPE>{ADTYPE::A_Admob, ADTYPE::A_FaceBook, ADTYPE::A_VexaAd,
                                            ADTYPE::A_MTGAD, ADTYPE::A_VungleAd};
    return AddAdTypeToListAndShow(lookCount, map, list);
}

bool AdReward::AddAdTypeToListAndShow(const LookCount& lookCount, const AdMap& map,
                                      std::vector<ADTYPE>& list) {
    AdBanner::AddAdTypeToList(map, list);
    for (ADTYPE candidate : list) {
        // The first pass passes over a type that has already run more than once: {A_Admob, 2}
        // skips A_Admob, {A_Admob, 1} does not. The count is only read here; WeightedChoice
        // changes it.
        if (candidate == lookCount.type && lookCount.count > 1) continue;
        if (RewardVideoShow(candidate, map)) return true;
    }
    // The second pass includes the skipped type, so it still serves when nothing else could show.
    for (ADTYPE candidate : list)
        if (RewardVideoShow(candidate, map)) return true;
    return false;
}

bool AdReward::RewardVideoShow(ADTYPE type, const AdMap& map) {
    AdBase* ad = nullptr;
    if (IsAutoOrConfig(type))
        ad = GetFirstReadyAd(map);
    else if (IsRewardAdReady(type, map).ready)
        ad = map.Find(type);
    if (!ad) return false;
    // Hands on the requested type, so a plug-in found through GetFirstReadyAd receives A_Auto or
    // A_Config rather than its own type.
    ad->ShowRewardAd(type);
    EventCenter::SendEvent(EventCenterName::PlayAd);
    return true;
}

AdBase* AdReward::GetFirstReadyAd(const AdMap& map) {
    for (AdBase* ad : map.Values())
        if (PluginRewardReady(*ad)) return ad;
    return nullptr;
}

bool AdReward::ShowRewardAdConfig(LookCount& lookCount, const AdMap& map) {
    const bool chinese = IsAdChinese();
    engine::LogInfo(chinese ? "======CN 随机=======" : "======Other 随机=======");
    const WeightedKind kind{chinese ? AdRandomCtr::cn() : AdRandomCtr::other(),
                            AdRandomCtr::oneAdPlayMaxCount(),
                            &AdReward::IsRewardAdReady,
                            &AdReward::GetRewardOkExclude,
                            "  观看广告类型:",
                            "   即将播放广告: "};
    // Goes straight to RewardVideoShow, unlike the interstitial counterpart: an A_Auto choice
    // takes the first ready plug-in in registration order, not the language-ordered list.
    return RewardVideoShow(WeightedChoice(kind, lookCount, map), map);
}

ADTYPE AdReward::GetRewardOkExclude(ADTYPE type, const AdMap& map) {
    return Exclude(type, [&](ADTYPE member) { return IsRewardAdReady(member, map).ready; });
}

// Like the interstitial overload, hands the callbacks to the given plug-in without a readiness
// check or a PlayAd event.
bool AdReward::ShowRewardAd(AdInfoAction receivedReward, AdInfoAction startShow,
                            AdInfoAction closeAd, AdBase* ad) {
    if (!ad) return false;
    ad->ShowRewardAd(std::move(receivedReward), std::move(startShow), std::move(closeAd));
    return true;
}

AdReadiness AdReward::IsRewardAdReady(AdBase* ad) {
    if (!ad) return {};
    AdReadiness r;
    r.ready = ad->IsRewardAdReady(ADTYPE::A_Auto);
    // The plug-in is named even when it is not ready, whereas the walk over the map lists ready
    // ones only.
    r.list = ToString(ad->adType) + ",";
    return r;
}

}  // namespace K_SDK
