/*
 * Does calendar arithmetic on a single tick count and converts it to and from Unix time. Calendar
 * fields are not stored: each getter derives its own from the ticks, and dates pass through a pair
 * of day-number functions based on 1970. Unix conversions shift by the 1970 tick count and, for
 * date-times that are not UTC, by the device offset. Factories reject ticks out of range, while
 * the Add methods clamp, so the getters can rely on a count from 0 to kMaxTicks.
 */
#include "core/date_time.h"

#include <charconv>
#include <cstdio>
#include <ctime>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

// 719162 days. It links the two day counts used here: ticks start at 0001-01-01, the civil
// functions at 1970-01-01.
constexpr std::int64_t kDaysTo1970 = DataTimeExtensionConst::TiksUtc1970 / DateTime::kTicksPerDay;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (H. Hinnant's algorithms).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // Years run from March here, so the leap day falls at the end. January and February count
    // towards the year before: 1970-01-01 is handled as year 1969.
    y -= m <= 2;
    // Division truncates towards zero, so negative years are shifted first to round down to the
    // right 400-year era.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    // Day of the March-based year, from 0. Five months from March span 153 days, and the integer
    // division places the 30- and 31-day months. January 1 gives (153 * 10 + 2) / 5 = 306.
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era has 146097 days, and 719468 moves the zero point to 1970-01-01. For that date, 4 *
    // 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    int year, month, day;
};

constexpr Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era. Day 135080 gives (135080 - 92 + 3 - 0) / 365 = 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the following calendar year, undoing the shift in
    // DaysFromCivil: 1600 + 369 + 1 = 1970.
    return {static_cast<int>(yoe + era * 400 + (m <= 2)), m, d};
}

constexpr std::int64_t ClampTicks(std::int64_t ticks) {
    return ticks < 0 ? 0 : ticks > DateTime::kMaxTicks ? DateTime::kMaxTicks : ticks;
}

std::string Padded(long long value, int width) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lld", width, value);
    return buffer;
}

}  // namespace

std::optional<DateTime> DateTime::FromTicks(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < 0 || ticks > kMaxTicks) return std::nullopt;
    return DateTime(ticks, kind);
}

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second, DateTimeKind kind) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    if (CivilFromDays(DaysFromCivil(year, month, day)).month != month) return std::nullopt;
    const std::int64_t days = DaysFromCivil(year, month, day) + kDaysTo1970;
    return DateTime(days * kTicksPerDay + (hour * 3600LL + minute * 60 + second) * kTicksPerSecond,
                    kind);
}

int DateTime::Year() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysTo1970).year;
}
int DateTime::Month() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysTo1970).month;
}
int DateTime::Day() const {
    return CivilFromDays(ticks_ / kTicksPerDay - kDaysTo1970).day;
}
int DateTime::Hour() const {
    return static_cast<int>(ticks_ % kTicksPerDay / (3600 * kTicksPerSecond));
}
int DateTime::Minute() const {
    // Whole minutes since the start, modulo 60; no day needs removing because a day is a whole
    // number of hours.
    return static_cast<int>(ticks_ / (60 * kTicksPerSecond) % 60);
}
int DateTime::Second() const {
    return static_cast<int>(ticks_ / kTicksPerSecond % 60);
}
int DateTime::Millisecond() const {
    return static_cast<int>(ticks_ / 10'000 % 1000);
}
int DateTime::DayOfWeek() const {
    return static_cast<int>((ticks_ / kTicksPerDay + 1) % 7);  // 0001-01-01 was a Monday
}
DateTime DateTime::Date() const {
    return DateTime(ticks_ - ticks_ % kTicksPerDay, kind_);
}
DateTime DateTime::AddDays(std::int64_t days) const {
    // Limits the count before multiplying, which could overflow 64 bits. One day past the full
    // range still fits and is enough for ClampTicks to land on the first or last tick from any
    // start.
    if (days > kMaxTicks / kTicksPerDay) days = kMaxTicks / kTicksPerDay + 1;
    if (days < -kMaxTicks / kTicksPerDay) days = -kMaxTicks / kTicksPerDay - 1;
    return DateTime(ClampTicks(ticks_ + days * kTicksPerDay), kind_);
}
DateTime DateTime::AddSeconds(std::int64_t seconds) const {
    if (seconds > kMaxTicks / kTicksPerSecond) seconds = kMaxTicks / kTicksPerSecond + 1;
    if (seconds < -kMaxTicks / kTicksPerSecond) seconds = -kMaxTicks / kTicksPerSecond - 1;
    return DateTime(ClampTicks(ticks_ + seconds * kTicksPerSecond), kind_);
}
DateTime DateTime::WithKind(DateTimeKind kind) const {
    return DateTime(ticks_, kind);
}

std::string DateTime::ToString(std::string_view format) const {
    const Civil civil = CivilFromDays(ticks_ / kTicksPerDay - kDaysTo1970);
    std::string out;
    for (std::size_t i = 0; i < format.size();) {
        const char c = format[i];
        if (c == '\'' || c == '"') {
            const std::size_t end = format.find(c, i + 1);
            // An unclosed quote takes the rest of the format as literal text. Only the same quote
            // character closes it, so the other kind can stand inside.
            const std::size_t stop = end == std::string_view::npos ? format.size() : end;
            out.append(format.substr(i + 1, stop - i - 1));
            i = stop + 1;
            continue;
        }
        if (c == '\\') {
            if (i + 1 < format.size()) out += format[i + 1];
            i += 2;
            continue;
        }
        std::size_t n = 1;
        // A run of one letter forms one pattern, and its length sets the width.
        while (i + n < format.size() && format[i + n] == c)
            ++n;
        const int width = n >= 2 ? 2 : 1;
        switch (c) {
            case 'y':
                // Three or more letters print the full year padded to the run length; fewer print
                // the year modulo 100, so 2005 gives "5" for y and "05" for yy.
                out += n >= 3 ? Padded(civil.year, static_cast<int>(n))
                              : Padded(civil.year % 100, width);
                break;
            case 'M':
                out += Padded(civil.month, width);
                break;
            case 'd':
                out += Padded(civil.day, width);
                break;
            case 'H':
                out += Padded(Hour(), width);
                break;
            case 'h':
                out += Padded(Hour() % 12 == 0 ? 12 : Hour() % 12, width);
                break;
            case 'm':
                out += Padded(Minute(), width);
                break;
            case 's':
                out += Padded(Second(), width);
                break;
            case 'f': {
                // Padding to seven digits first keeps leading zeros, and the cut truncates rather
                // than rounds: 0.0567 s gives "056" for fff.
                const std::string fraction = Padded(ticks_ % kTicksPerSecond, 7);
                out += fraction.substr(0, n > 7 ? 7 : n);
                break;
            }
            case 't':
                out += Hour() < 12 ? (n >= 2 ? "AM" : "A") : (n >= 2 ? "PM" : "P");
                break;
            default:
                out.append(n, c);
        }
        i += n;
    }
    return out;
}

int DateTimeExtension::DeviceUtcOffsetSeconds() {
    if (engine::Engine* e = engine::Engine::Current()) return e->clock().utcOffsetSeconds();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int>(local.tm_gmtoff);
}

std::int64_t DateTimeExtension::ToTimestamp(const DateTime& dt, bool millisecond) {
    std::int64_t ticks = dt.Ticks() - DataTimeExtensionConst::TiksUtc1970;
    // Local and Unspecified both lose the device offset: at UTC+8, 1970-01-01 08:00 gives 0.
    if (dt.Kind() != DateTimeKind::Utc)
        ticks -= std::int64_t{DeviceUtcOffsetSeconds()} * DateTime::kTicksPerSecond;
    return ticks / (millisecond ? 10'000 : DateTime::kTicksPerSecond);
}

std::optional<DateTime> DateTimeExtension::ToDateTime(std::int64_t timestamp, bool localTime,
                                                      bool millisecond) {
    const std::int64_t unit = millisecond ? 10'000 : DateTime::kTicksPerSecond;
    constexpr std::int64_t kMinUnits = -DataTimeExtensionConst::TiksUtc1970;
    const std::int64_t lowest = kMinUnits / unit;
    const std::int64_t highest = (DateTime::kMaxTicks - DataTimeExtensionConst::TiksUtc1970) / unit;
    // Checked before the multiplication below, so that cannot overflow. In seconds the limits are
    // -62135596800 and 253402300799.
    if (timestamp < lowest || timestamp > highest) {
        engine::LogError("时间戳转本地时间错误:" + std::to_string(timestamp));
        return std::nullopt;
    }
    const std::int64_t ticks = DataTimeExtensionConst::TiksUtc1970 + timestamp * unit;
    if (!localTime) return DateTime::FromTicks(ticks, DateTimeKind::Utc);
    const std::int64_t offset = std::int64_t{DeviceUtcOffsetSeconds()} * DateTime::kTicksPerSecond;
    // The offset can push a valid time past either end of the range; clamping then returns the
    // first or last tick instead of none.
    return DateTime::FromTicks(ClampTicks(ticks + offset), DateTimeKind::Local);
}

std::optional<DateTime> DateTimeExtension::ToDateTime(std::string_view timestamp, bool localTime,
                                                      bool millisecond) {
    while (!timestamp.empty() && (timestamp.front() == ' ' || timestamp.front() == '\t'))
        timestamp.remove_prefix(1);
    while (!timestamp.empty() && (timestamp.back() == ' ' || timestamp.back() == '\t'))
        timestamp.remove_suffix(1);
    // from_chars does not accept a leading plus sign, so it is removed here.
    if (!timestamp.empty() && timestamp.front() == '+') timestamp.remove_prefix(1);
    std::int64_t value = 0;
    const char* end = timestamp.data() + timestamp.size();
    auto [ptr, ec] = std::from_chars(timestamp.data(), end, value);
    // Requiring the parse to reach the end rejects trailing characters such as "12a"; numbers
    // beyond 64 bits fail through ec.
    if (timestamp.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return ToDateTime(value, localTime, millisecond);
}

std::string DateTimeExtension::To_yyyy_MM_dd_HH_mm_ss(const DateTime& dt) {
    return dt.ToString(DataTimeExtensionConst::DateTimeFormatString);
}

}  // namespace Korvane::Core
