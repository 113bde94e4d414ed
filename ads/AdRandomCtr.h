// The optional weighted configuration "adsdkconfig" of the ad choice, and the weighted picks
// over it. The picks draw from a generator of their own, seeded once, never from the game's
// shared one.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ADTYPE.h"

namespace K_SDK {

struct RandomObject {
    std::int32_t Weight = 0;
};

struct ItemRandomObject : RandomObject {
    std::int32_t item = 0;  // position in its source list
    std::string name;       // the ADTYPE member name
    ADTYPE adtype = ADTYPE::A_Auto;
};

// The JSON shape: member names and their weights, matched by position.
struct AdConfigItem {
    std::vector<std::string> key;
    std::vector<std::int32_t> value;
};

struct AdConfig {
    std::optional<AdConfigItem> cn;
    std::optional<AdConfigItem> other;
    std::int32_t oneAdPlayMaxCount = 2;
    std::int32_t InterstitialAdTime = 240;
};

class AdRandomCtr {
  public:
    // The weighted entries; empty while no configuration was loaded.
    static const std::vector<ItemRandomObject>& cn();
    static const std::vector<ItemRandomObject>& other();
    static const std::vector<ItemRandomObject>& cnInterstitialAd();
    static const std::vector<ItemRandomObject>& otherInterstitialAd();
    static std::int32_t oneAdPlayMaxCount();
    static std::int32_t oneAdPlayMaxCountInterstitialAd();
    static std::int32_t InterstitialAdWaitTime();

    // Loads a configuration: the given text, or the shipped resource "adsdkconfig" when none is
    // given. A text that does not read whole (not JSON, a name that is no ADTYPE member, key
    // and value lists of different lengths, a negative weight) is refused with a warning and
    // the configuration in force stays; false then.
    static bool InitRandomConfig(const std::optional<std::string>& configJson = std::nullopt);
    // Fetches a configuration and only logs it.
    static void InitRandomConfigUrl(const std::string& url);

    // The weighted pick: r drawn with 0 <= r < total, the entry with s <= r < s + Weight. None
    // for an empty list; a list without weight gives a random entry.
    template <class T>
    static std::optional<T> GetItemRandom3(const std::vector<T>& list);
    template <class T>
    static std::optional<T> GetRandomItem2(const std::vector<T>& list);
    static std::int32_t GetRandomSeed();
    template <class T>
    static std::vector<T> GetRandomList(const std::vector<T>& list, int count);

    // The picks' own generator; tests seed it to get a known sequence.
    static std::mt19937& Generator();
    static void SeedGenerator(std::uint32_t seed);

  private:
    static std::int64_t Draw(std::int64_t total);  // 0 <= r < total
    static void LogGot(const std::string& name);
};

}  // namespace K_SDK

// ---- templates ----

namespace K_SDK {

template <class T>
std::optional<T> AdRandomCtr::GetItemRandom3(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    std::int64_t total = 0;
    for (const T& entry : list)
        total += entry.Weight;
    if (total > 0) {
        const std::int64_t r = Draw(total);
        std::int64_t s = 0;
        for (const T& entry : list) {
            if (s <= r && r < s + entry.Weight) return entry;
            s += entry.Weight;
        }
    }
    return list[static_cast<std::size_t>(Draw(static_cast<std::int64_t>(list.size())))];
}

template <class T>
std::optional<T> AdRandomCtr::GetRandomItem2(const std::vector<T>& list) {
    if (list.empty()) return std::nullopt;
    std::int64_t total = 0;
    for (const T& entry : list)
        total += entry.Weight;
    std::mt19937 generator(static_cast<std::uint32_t>(GetRandomSeed()));
    std::int64_t a =
        total > 0 ? std::uniform_int_distribution<std::int64_t>(0, total - 1)(generator) : 0;
    const T* found = &list.front();
    for (const T& entry : list) {
        if (entry.Weight >= a) {
            found = &entry;
            break;
        }
        a -= entry.Weight;
    }
    if constexpr (requires { found->name; }) LogGot(found->name);
    return *found;
}

template <class T>
std::vector<T> AdRandomCtr::GetRandomList(const std::vector<T>& list, int count) {
    if (count <= 0 || static_cast<std::size_t>(count) >= list.size()) return list;
    std::int64_t max = 0;
    for (const T& entry : list)
        max += entry.Weight + 1;
    std::mt19937 generator(static_cast<std::uint32_t>(GetRandomSeed()));
    std::vector<std::pair<std::int64_t, std::size_t>> keyed;
    keyed.reserve(list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        const std::int64_t x =
            max > 0 ? std::uniform_int_distribution<std::int64_t>(0, max - 1)(generator) : 0;
        keyed.emplace_back(list[i].Weight + x + 1, i);
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<T> out;
    out.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        out.push_back(list[keyed[static_cast<std::size_t>(i)].second]);
    return out;
}

}  // namespace K_SDK
