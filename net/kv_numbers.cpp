#include "net/kv_numbers.h"

#include <array>

namespace K_SDK::kv_numbers {

int ToInt(std::string_view text, int defaultValue) {
    if (text.empty()) return defaultValue;
    const auto dot = text.find('.');
    if (dot != std::string_view::npos && text.find('.', dot + 1) == std::string_view::npos)
        text = text.substr(0, dot);
    return Parse<int>(text).value_or(defaultValue);
}

std::int64_t ToLong(std::string_view text, std::int64_t defaultValue) {
    return Parse<std::int64_t>(text).value_or(defaultValue);
}

float ToFloat(std::string_view text, float defaultValue) {
    return Parse<float>(text).value_or(defaultValue);
}

std::string FloatText(float value) {
    std::array<char, 32> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), ptr) : std::string("0");
}

}  // namespace K_SDK::kv_numbers
