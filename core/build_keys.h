// Keys built into the program. Each is a build setting (a CMake cache variable) so a build
// can carry its own; the defaults are the shipped values.
#pragma once

#include <string_view>

namespace Korvane::Core {

// The AES key text of the user record file (16 ASCII characters give AES-128). The cloud
// archive's credential field uses the same key.
std::string_view UserRecordKey();

}  // namespace Korvane::Core
