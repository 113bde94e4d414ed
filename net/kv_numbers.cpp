/*
 * Formats a float with std::to_chars in a stack buffer, falling back to "0" if the conversion
 * fails.
 */
#include "net/kv_numbers.h"

#include <array>

namespace K_SDK::kv_numbers {

std::string FloatText(float value) {
    std::array<char, 32> buffer{};
    auto [ptr, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return ec == std::errc() ? std::string(buffer.data(), ptr) : std::string("0");
}

}  // namespace K_SDK::kv_numbers
