/*
 * Answers typed reads from one run's map of configuration texts. The typed readers go through
 * getValue, which consults the map only once the fetch flag is set, and then match the text
 * against the boolean patterns or parse it as a number. The map and both flags share one run-local
 * State, and the accessors return references into it, so a fetcher writes straight into what later
 * reads see.
 */
#include "feedback/RemoteConfig.h"

#include <charconv>
#include <string_view>
#include <system_error>

#include "core/RunLocal.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

struct State {
    std::map<std::string, std::string> values;
    bool fetchComplete = false;
    bool firebaseInitSuc = false;
};

State& Run() {
    static Korvane::Core::RunLocal<State> state;
    return state.get();
}

std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Blank or absent text ends in the format error, so a number read before the fetch throws instead
// of giving 0. The text " +42 " is trimmed, loses the plus sign that from_chars does not accept,
// and gives 42.
template <class N>
N ParseNumber(const std::optional<std::string>& value, const char* kind) {
    const std::string shown = value.value_or("");
    std::string_view text = Trimmed(shown);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    N out{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    if (ec == std::errc::result_out_of_range)
        throw std::out_of_range("ConfigValue '" + shown + "' is out of range for " + kind);
    // The end check refuses trailing text: read as a long, "12.5" stops at the dot after 12 and
    // throws.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        throw RemoteConfigFormatError("ConfigValue '" + shown + "' is not a " + kind + " value");
    return out;
}

}  // namespace

std::map<std::string, std::string>& RemoteConfig::allValues() {
    return Run().values;
}

bool& RemoteConfig::isFetchComplete() {
    return Run().fetchComplete;
}

bool& RemoteConfig::isFirebaseInitSuc() {
    return Run().firebaseInitSuc;
}

const std::regex& RemoteConfig::booleanTruePattern() {
    static const std::regex pattern("^(1|true|t|yes|y|on)$", std::regex::icase);
    return pattern;
}

const std::regex& RemoteConfig::booleanFalsePattern() {
    // The empty alternative before the closing bracket makes "" read as false, which GetBoolean
    // relies on for absent keys and for reads before the fetch.
    static const std::regex pattern("^(0|false|f|no|n|off|)$", std::regex::icase);
    return pattern;
}

std::optional<std::string> RemoteConfig::getValue(const std::string& key) {
    if (!isFetchComplete()) {
        engine::LogInfo("FirebaseRemoteConfig is not FetchComplete");
        return std::string();
    }
    const auto& values = allValues();
    if (auto it = values.find(key); it != values.end()) return it->second;
    return std::nullopt;
}

bool RemoteConfig::GetBoolean(const std::string& key) {
    // An absent key reads like the empty value rather than failing on the missing text.
    const std::string value = getValue(key).value_or("");
    if (std::regex_match(value, booleanTruePattern())) return true;
    if (std::regex_match(value, booleanFalsePattern())) return false;
    throw RemoteConfigFormatError("ConfigValue '" + value + "' is not a boolean value");
}

std::int64_t RemoteConfig::LongValue(const std::string& key) {
    return ParseNumber<std::int64_t>(getValue(key), "long");
}

double RemoteConfig::DoubleValue(const std::string& key) {
    return ParseNumber<double>(getValue(key), "double");
}

}  // namespace K_SDK
