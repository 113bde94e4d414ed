// Number texts of the key-value store: the lenient readers its typed getters use (an empty
// text gives the default; an int text may carry one fraction, which is dropped) and the
// strict ones of the SQLite cache, with the invariant "." as decimal point throughout.
// They stand in for the core's number helpers until those land.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace K_SDK::kv_numbers {

// The whole text (blanks around it and a leading "+" allowed) as a T, else none.
template <class T>
std::optional<T> Parse(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

int ToInt(std::string_view text, int defaultValue);
std::int64_t ToLong(std::string_view text, std::int64_t defaultValue);
float ToFloat(std::string_view text, float defaultValue);

// The shortest text that reads back as the same float.
std::string FloatText(float value);

}  // namespace K_SDK::kv_numbers
