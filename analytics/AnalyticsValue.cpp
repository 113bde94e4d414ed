#include "analytics/AnalyticsValue.h"

#include <charconv>

namespace K_SDK {

std::string AnalyticsValueText(const AnalyticsValue& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* whole = std::get_if<int>(&value)) return std::to_string(*whole);
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
    if (error != std::errc()) return "0";
    return std::string(buffer, end);
}

}  // namespace K_SDK
