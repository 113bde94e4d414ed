// An analytics parameter's value and its text as the analytics SDK receives it.
#pragma once

#include <map>
#include <string>
#include <variant>

namespace K_SDK {

// A parameter's value: a text, a whole number or a float.
using AnalyticsValue = std::variant<std::string, int, float>;
using AnalyticsParameters = std::map<std::string, AnalyticsValue>;

// The value's text, the same on every locale: a float in its shortest form that reads back
// to the same float, with a dot ("0.5", "1e-07"), or "NaN", "Infinity", "-Infinity"; a
// whole number in plain digits.
std::string AnalyticsValueText(const AnalyticsValue& value);

}  // namespace K_SDK
