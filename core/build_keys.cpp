/*
 * Returns a build-time macro as text; compilation stops when the macro is undefined.
 */
#include "core/build_keys.h"

#ifndef KORVANE_USER_RECORD_KEY
#error "KORVANE_USER_RECORD_KEY comes from the build (core/CMakeLists.txt)"
#endif

namespace Korvane::Core {

std::string_view UserRecordKey() {
    return KORVANE_USER_RECORD_KEY;
}

}  // namespace Korvane::Core
