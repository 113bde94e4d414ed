// Unix seconds of calendar readings, worked out by the C library so the code under test is
// checked against an independent reckoning.
#pragma once

#include <cstdint>
#include <ctime>

namespace test_support {

// The Unix seconds of a wall-clock reading in a zone the given seconds east of UTC.
inline std::int64_t UnixSeconds(int year, int month, int day, int hour = 0, int minute = 0,
                                int second = 0, int zoneOffset = 0) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return static_cast<std::int64_t>(timegm(&tm)) - zoneOffset;
}

}  // namespace test_support
