// Calendar date-times and their conversions to and from Unix time. A date-time counts 100-ns
// ticks from 0001-01-01 in its own calendar and carries its kind; one without a zone
// (Unspecified) is read as device-local whenever it is converted to UTC. The device zone is
// the engine clock's offset (a test fixes it with WallClock::SetUtcOffsetSeconds).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Core {

enum class DateTimeKind { Unspecified, Utc, Local };

class DataTimeExtensionConst {
  public:
    static constexpr const char* DateTimeFormatString = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* DateHmFormatString = "yyyy-MM-dd HH:mm";
    static constexpr const char* DateFormatString = "yyyy-MM-dd";
    // 100-ns ticks from 0001-01-01 to 1970-01-01.
    static constexpr std::int64_t TiksUtc1970 = 621'355'968'000'000'000;
};

class DateTime {
  public:
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    // 9999-12-31 23:59:59.9999999, the last tick a date-time holds.
    static constexpr std::int64_t kMaxTicks = 3'652'059 * kTicksPerDay - 1;

    constexpr DateTime() = default;
    // None outside 0..kMaxTicks.
    static std::optional<DateTime> FromTicks(std::int64_t ticks,
                                             DateTimeKind kind = DateTimeKind::Unspecified);
    // None for a day that does not exist or a year outside 1..9999.
    static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                             int minute = 0, int second = 0,
                                             DateTimeKind kind = DateTimeKind::Unspecified);

    std::int64_t Ticks() const { return ticks_; }
    DateTimeKind Kind() const { return kind_; }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    int Millisecond() const;
    // 0 is Sunday.
    int DayOfWeek() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;
    // Clamped to the range a date-time holds.
    DateTime AddDays(std::int64_t days) const;
    DateTime AddSeconds(std::int64_t seconds) const;
    DateTime WithKind(DateTimeKind kind) const;

    // Custom format patterns: yyyy yy MM M dd d HH H hh h mm m ss s f..fffffff tt, 'quoted'
    // and \-escaped literals; anything else stands as itself.
    std::string ToString(std::string_view format) const;

    bool operator==(const DateTime&) const = default;

  private:
    constexpr DateTime(std::int64_t ticks, DateTimeKind kind) : ticks_(ticks), kind_(kind) {}
    std::int64_t ticks_ = 0;
    DateTimeKind kind_ = DateTimeKind::Unspecified;
};

class DateTimeExtension {
  public:
    // The device zone's offset from UTC in seconds.
    static int DeviceUtcOffsetSeconds();

    // Whole seconds (or milliseconds) since 1970-01-01 UTC, the remainder dropped; an
    // Unspecified date-time is taken as device-local.
    static std::int64_t ToTimestamp(const DateTime& dt, bool millisecond = false);
    // The UTC date-time of the Unix seconds (or milliseconds), in the device zone with
    // localTime. Out of range: the error line "时间戳转本地时间错误:{0}" and none.
    static std::optional<DateTime> ToDateTime(std::int64_t timestamp, bool localTime = false,
                                              bool millisecond = false);
    // The same for a decimal text; none when it does not parse.
    static std::optional<DateTime> ToDateTime(std::string_view timestamp, bool localTime = false,
                                              bool millisecond = false);
    static std::string To_yyyy_MM_dd_HH_mm_ss(const DateTime& dt);
};

}  // namespace Korvane::Core
