/*
 * Writes an analytics value as text by testing in turn which type the variant holds.
 */
#include "analytics/AnalyticsValue.h"

#include <charconv>
#include <cmath>

namespace K_SDK {

std::string AnalyticsValueText(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int>(&value)) return std::to_string(*whole);
    // Text and int have returned above, so the variant holds a float here.
    const float number = std::get<float>(value);
    // Java's own names, which its number reader takes back.
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, number);
    if (error != std::errc()) return "0";
    // to_chars writes no terminating zero, so the end pointer sets the length: 0.5 gives three
    // characters.
    return std::string(buffer, end);
}

}  // namespace K_SDK
