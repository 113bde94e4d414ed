// Number texts of the SQLite cache: the strict reader of a stored text as a typed value and
// the float's stored text, with the invariant "." as decimal point. The key-value store's
// getters read with the core's number helpers.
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

// The shortest text that reads back as the same float.
std::string FloatText(float value);

}  // namespace K_SDK::kv_numbers
