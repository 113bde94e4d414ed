/*
 * Loads the weighted ad configuration from JSON and serves its lists and limits, together with the
 * random source of the picks. A text is first read into a separate Config while a Reader records
 * what is wrong with it, and it replaces the shared state in one move when nothing was. The
 * accessors hand out references into that state, so entries taken from them must not be held
 * across a successful load.
 */
#include "ads/AdRandomCtr.h"

#include <cstring>
#include <limits>

#include "core/RunLocal.h"
#include "core/log.h"
#include "net/HttpClient.h"
#include "platform/engine/asset.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"

namespace K_SDK {

namespace {

struct Config {
    std::vector<ItemRandomObject> cn, other, cnInterstitialAd, otherInterstitialAd;
    std::int32_t oneAdPlayMaxCount = 2;
    std::int32_t oneAdPlayMaxCountInterstitialAd = 2;
    std::int32_t InterstitialAdWaitTime = 240;
};

Config& State() {
    static Korvane::Core::RunLocal<Config> perRun;
    return perRun.get();
}

using Json = nlohmann::json;

// Why a configuration text cannot be taken; empty when it can.
struct Reader {
    std::string error;

    // An absent key gives the fallback, but a present null is an error, whereas Items takes null
    // as absent. The upper check runs in 64 bits, so 3000000000 is refused instead of being cut
    // down to 32 bits.
    std::int32_t Int(const Json& j, const char* key, std::int32_t fallback) {
        auto it = j.find(key);
        if (it == j.end()) return fallback;
        if (!it->is_number_integer() || it->get<std::int64_t>() < 0 ||
            it->get<std::int64_t>() > std::numeric_limits<std::int32_t>::max()) {
            Fail(std::string("\"") + key + "\" is not a count");
            return fallback;
        }
        return it->get<std::int32_t>();
    }

    // An AdConfigItem member into weighted entries; an absent one gives none.
    std::vector<ItemRandomObject> Items(const Json& j, const char* member) {
        std::vector<ItemRandomObject> out;
        auto it = j.find(member);
        if (it == j.end() || it->is_null()) return out;
        if (!it->is_object()) {
            Fail(std::string("\"") + member + "\" is not an object");
            return {};
        }
        // A named array gives both references something lasting to bind to. An object with neither
        // list therefore yields no entries, and one with a single non-empty list fails the length
        // check below.
        const Json empty = Json::array();
        const Json& keys = it->contains("key") ? (*it)["key"] : empty;
        const Json& values = it->contains("value") ? (*it)["value"] : empty;
        if (!keys.is_array() || !values.is_array()) {
            Fail(std::string("\"") + member + "\" needs arrays key and value");
            return {};
        }
        if (keys.size() != values.size()) {
            Fail(std::string("\"") + member + "\": key and value differ in length");
            return {};
        }
        // Leaves room for the factor of 100 below: the largest accepted weight is 21474836, which
        // becomes 2147483600 and still fits 32 bits.
        constexpr std::int64_t kMaxWeight = std::numeric_limits<std::int32_t>::max() / 100;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const std::optional<ADTYPE> type =
                keys[i].is_string() ? ParseADTYPE(keys[i].get<std::string>()) : std::nullopt;
            if (!type) {
                Fail(std::string("\"") + member + "\": " + keys[i].dump() + " is no ad type");
                return {};
            }
            if (!values[i].is_number_integer() || values[i].get<std::int64_t>() < 0 ||
                values[i].get<std::int64_t>() > kMaxWeight) {
                Fail(std::string("\"") + member + "\": weight " + values[i].dump() +
                     " is out of range");
                return {};
            }
            ItemRandomObject entry;
            entry.name = keys[i].get<std::string>();
            // The common factor keeps the proportions: weights 1 and 3 become 100 and 300, still
            // one chance in four for the first. A zero stays zero, so GetItemRandom3 draws that
            // entry only when the whole list has no weight.
            entry.Weight = values[i].get<std::int32_t>() * 100;
            entry.item = static_cast<std::int32_t>(i);
            entry.adtype = *type;
            out.push_back(std::move(entry));
        }
        return out;
    }

    void Fail(std::string why) {
        // Keeps the first reason. Reading goes on after a failure, and Parse throws the partly
        // filled result away at the end.
        if (error.empty()) error = std::move(why);
    }
};

std::optional<Config> Parse(std::string_view text, const Config& current, std::string& error) {
    // With exceptions turned off, malformed text comes back as a discarded value, which the next
    // check catches.
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    Reader reader;
    Config next;
    // These two numbers survive a text without an InterstitialAd section. The interstitial lists
    // do not: they start empty. Once the section is present, a number missing from it becomes 2 or
    // 240 rather than the current value.
    next.oneAdPlayMaxCountInterstitialAd = current.oneAdPlayMaxCountInterstitialAd;
    next.InterstitialAdWaitTime = current.InterstitialAdWaitTime;
    next.oneAdPlayMaxCount = reader.Int(j, "oneAdPlayMaxCount", 2);
    next.cn = reader.Items(j, "cn");
    next.other = reader.Items(j, "other");
    auto inter = j.find("InterstitialAd");
    if (inter != j.end() && !inter->is_null()) {
        if (!inter->is_object()) {
            reader.Fail("\"InterstitialAd\" is not an object");
        } else {
            next.oneAdPlayMaxCountInterstitialAd = reader.Int(*inter, "oneAdPlayMaxCount", 2);
            next.InterstitialAdWaitTime = reader.Int(*inter, "InterstitialAdTime", 240);
            next.cnInterstitialAd = reader.Items(*inter, "cn");
            next.otherInterstitialAd = reader.Items(*inter, "other");
        }
    }
    if (!reader.error.empty()) {
        error = std::move(reader.error);
        return std::nullopt;
    }
    return next;
}

}  // namespace

const std::vector<ItemRandomObject>& AdRandomCtr::cn() {
    return State().cn;
}
const std::vector<ItemRandomObject>& AdRandomCtr::other() {
    return State().other;
}
const std::vector<ItemRandomObject>& AdRandomCtr::cnInterstitialAd() {
    return State().cnInterstitialAd;
}
const std::vector<ItemRandomObject>& AdRandomCtr::otherInterstitialAd() {
    return State().otherInterstitialAd;
}
std::int32_t AdRandomCtr::oneAdPlayMaxCount() {
    return State().oneAdPlayMaxCount;
}
std::int32_t AdRandomCtr::oneAdPlayMaxCountInterstitialAd() {
    return State().oneAdPlayMaxCountInterstitialAd;
}
std::int32_t AdRandomCtr::InterstitialAdWaitTime() {
    return State().InterstitialAdWaitTime;
}

bool AdRandomCtr::InitRandomConfig(const std::optional<std::string>& configJson) {
    std::string text;
    // Only a missing argument selects the shipped resource. An empty string counts as a given text
    // and is refused as not being JSON.
    if (!configJson) {
        auto asset = engine::Resources::Load<engine::TextAsset>("adsdkconfig");
        if (!asset) {
            engine::LogWarning("===广告配置 adsdkconfig 不存在, 配置未更改");
            return false;
        }
        text = asset->text();
        Log::i("===使用广告默认配置!");
    } else {
        text = *configJson;
        Log::i("===使用广告服务器配置!");
    }
    std::string error;
    std::optional<Config> next = Parse(text, State(), error);
    if (!next) {
        engine::LogWarning("===广告配置无法读取, 配置未更改: " + error);
        return false;
    }
    // Reached only after a complete read, so the accessors never see a mix of old and new
    // settings.
    State() = std::move(*next);
    return true;
}

void AdRandomCtr::InitRandomConfigUrl(const std::string& url) {
    Korvane::Core::HttpClient::Get(url, [](Korvane::Core::HttpRet& ret) {
        if (ret.isOk()) engine::LogInfo("SeverConfig:" + ret.text());
    });
}

std::int32_t AdRandomCtr::GetRandomSeed() {
    std::random_device device;
    const std::uint32_t bits = device();
    std::int32_t seed;
    static_assert(sizeof seed == sizeof bits);
    // Copies the bits unchanged, so the seed may be negative; the pick templates cast it back to
    // the same unsigned value.
    std::memcpy(&seed, &bits, sizeof seed);
    return seed;
}

std::mt19937& AdRandomCtr::Generator() {
    // Seeded on first use and shared by each Draw. GetRandomItem2 and GetRandomList build
    // generators from GetRandomSeed instead, so SeedGenerator does not make those two repeatable.
    static std::mt19937 generator{std::random_device{}()};
    return generator;
}

void AdRandomCtr::SeedGenerator(std::uint32_t seed) {
    Generator().seed(seed);
}

std::int64_t AdRandomCtr::Draw(std::int64_t total) {
    // The distribution includes both ends, hence total - 1: a total of 400 gives 0 to 399. The
    // total must be at least 1, which GetItemRandom3 checks before calling.
    return std::uniform_int_distribution<std::int64_t>(0, total - 1)(Generator());
}

void AdRandomCtr::LogGot(const std::string& name) {
    engine::LogInfo("恭喜获得一个" + name);
}

}  // namespace K_SDK
