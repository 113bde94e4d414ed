/*
 * Tests calendar arithmetic, formatting and the conversions between date-times and Unix
 * timestamps, then the short text for a length of time. The zone comes from the engine's clock,
 * which tests set through Zone before converting, so results don't depend on where they run. A
 * date-time carries a kind, and the kind decides whether that offset applies when it becomes a
 * timestamp. Out-of-range input is expected to give an empty result, and one check shows the
 * callers' fallback to the epoch.
 */
#include "core/date_time.h"
#include "core/vexa_extensions.h"

#include <gtest/gtest.h>

#include <string>

#include "core/tools.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/unix_time.h"

namespace Korvane::Core {
namespace {

// Offsets are in seconds east of UTC. The half-hour zone would expose code that rounds offsets to
// whole hours.
constexpr int kPlus8 = 8 * 3600;
constexpr int kPlus530 = 5 * 3600 + 1800;

using test_support::UnixSeconds;

class DateTimeTest : public test_support::EngineTest {
  protected:
    void Zone(int offset) { engine.clock().SetUtcOffsetSeconds(offset); }
};

TEST_F(DateTimeTest, PartsWeekdaysAndTheCalendarsEnds) {
    struct Row {
        int y, m, d;
        int weekday;  // 0 Sunday
    };
    // Holds both ends of the calendar and the century rule: 2000 is divisible by 400 and has a 29
    // February, while 2100 isn't and goes from 28 February to 1 March.
    const Row rows[] = {
        {1, 1, 1, 1},     {1970, 1, 1, 4}, {2000, 2, 29, 2},  {2024, 1, 15, 1},
        {2024, 1, 21, 0}, {2100, 3, 1, 1}, {9999, 12, 31, 5},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.y) + "-" + std::to_string(r.m) + "-" + std::to_string(r.d));
        auto dt = DateTime::FromParts(r.y, r.m, r.d, 13, 4, 5);
        ASSERT_TRUE(dt);
        EXPECT_EQ(dt->Year(), r.y);
        EXPECT_EQ(dt->Month(), r.m);
        EXPECT_EQ(dt->Day(), r.d);
        EXPECT_EQ(dt->Hour(), 13);
        EXPECT_EQ(dt->Minute(), 4);
        EXPECT_EQ(dt->Second(), 5);
        EXPECT_EQ(dt->DayOfWeek(), r.weekday);
        // Date drops the time of day, so it must equal the date built without one.
        EXPECT_EQ(dt->Date(), *DateTime::FromParts(r.y, r.m, r.d));
    }
    // Refused for different reasons: 2023 is no leap year, 1900 is a century not divisible by 400,
    // April has 30 days, and years run from 1 to 9999.
    EXPECT_FALSE(DateTime::FromParts(2023, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(1900, 2, 29));
    EXPECT_FALSE(DateTime::FromParts(2024, 4, 31));
    EXPECT_FALSE(DateTime::FromParts(0, 12, 31));
    EXPECT_FALSE(DateTime::FromParts(10000, 1, 1));
    EXPECT_EQ(DateTime::FromParts(1970, 1, 1)->Ticks(), DataTimeExtensionConst::TiksUtc1970);
    EXPECT_EQ(DateTime::FromParts(2024, 2, 28)->AddDays(1), *DateTime::FromParts(2024, 2, 29));
    // One second has to carry through minute, hour, day and month into the year.
    EXPECT_EQ(DateTime::FromParts(2024, 12, 31, 23, 59, 59)->AddSeconds(1),
              *DateTime::FromParts(2025, 1, 1));
}

TEST_F(DateTimeTest, FormatPatterns) {
    // FromParts stops at whole seconds, so the fraction is added as ticks. A tick is 100
    // nanoseconds, so 1,234,567 of them are 0.1234567 s and "fff" shows 123.
    const DateTime dt =
        *DateTime::FromTicks(DateTime::FromParts(2024, 3, 7, 9, 5, 2)->Ticks() + 1'234'567);
    struct Row {
        const char* format;
        const char* text;
    };
    // Case matters: M is the month and m the minute. A single letter drops the leading zero, and
    // quotes or a backslash make the text literal.
    const Row rows[] = {
        {DataTimeExtensionConst::DateTimeFormatString, "2024-03-07 09:05:02"},
        {DataTimeExtensionConst::DateHmFormatString, "2024-03-07 09:05"},
        {DataTimeExtensionConst::DateFormatString, "2024-03-07"},
        {"MMdd.HHmm", "0307.0905"},
        {"yyyyMMddHHmmss", "20240307090502"},
        {"yyyy-MM-dd-HH-mm-ss", "2024-03-07-09-05-02"},
        {"yy/M/d H:m:s", "24/3/7 9:5:2"},
        {"HH:mm:ss.fff", "09:05:02.123"},
        {"hh tt", "09 AM"},
        {"'day' d \\y", "day 7 y"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(dt.ToString(r.format), r.text) << r.format;
    EXPECT_EQ(DateTimeExtension::To_yyyy_MM_dd_HH_mm_ss(dt), "2024-03-07 09:05:02");
}

TEST_F(DateTimeTest, ToTimestampReadsUnspecifiedAsDeviceLocal) {
    struct Row {
        int zone;
        DateTimeKind kind;
        std::int64_t seconds;
    };
    // 2024-01-15 08:00:00.750 as written on the date-time.
    const Row rows[] = {
        {kPlus8, DateTimeKind::Utc, UnixSeconds(2024, 1, 15, 8, 0, 0, 0)},
        {kPlus8, DateTimeKind::Local, UnixSeconds(2024, 1, 15, 8, 0, 0, kPlus8)},
        {kPlus8, DateTimeKind::Unspecified, UnixSeconds(2024, 1, 15, 8, 0, 0, kPlus8)},
        {kPlus530, DateTimeKind::Unspecified, UnixSeconds(2024, 1, 15, 8, 0, 0, kPlus530)},
        {kPlus530, DateTimeKind::Utc, UnixSeconds(2024, 1, 15, 8, 0, 0, 0)},
        {-5 * 3600, DateTimeKind::Local, UnixSeconds(2024, 1, 15, 8, 0, 0, -5 * 3600)},
    };
    for (const Row& r : rows) {
        Zone(r.zone);
        // FromTicks gets the kind again because a tick count alone doesn't carry it. The 7,500,000
        // ticks are 0.75 s: the seconds result drops them, and the millisecond result gains 750.
        const DateTime dt = *DateTime::FromTicks(
            DateTime::FromParts(2024, 1, 15, 8, 0, 0, r.kind)->Ticks() + 7'500'000, r.kind);
        EXPECT_EQ(DateTimeExtension::ToTimestamp(dt), r.seconds) << r.zone;
        EXPECT_EQ(DateTimeExtension::ToTimestamp(dt, true), r.seconds * 1000 + 750) << r.zone;
    }
}

TEST_F(DateTimeTest, ToDateTimeInUtcOrTheDeviceZoneRoundTrips) {
    // Includes the last second of the first day, a leap day, a time before 1970, and the first and
    // last seconds of the calendar.
    const std::int64_t samples[] = {
        0, 1, 86'399, 951'782'400, 1'705'276'800, -86'401, 253'402'300'799, -62'135'596'800};
    for (int zone : {kPlus8, kPlus530, 0}) {
        Zone(zone);
        for (std::int64_t t : samples) {
            SCOPED_TRACE(std::to_string(zone) + " " + std::to_string(t));
            // The UTC reading must come out the same whatever zone is set.
            auto utc = DateTimeExtension::ToDateTime(t, false);
            ASSERT_TRUE(utc);
            EXPECT_EQ(utc->Kind(), DateTimeKind::Utc);
            EXPECT_EQ(DateTimeExtension::ToTimestamp(*utc), t);
            auto local = DateTimeExtension::ToDateTime(t, true);
            ASSERT_TRUE(local);
            EXPECT_EQ(local->Kind(), DateTimeKind::Local);
            // The calendar's ends clamp when shifted to local time.
            if (t > 0 && t < 253'402'000'000) {
                EXPECT_EQ(DateTimeExtension::ToTimestamp(*local), t);
            }
        }
    }
    Zone(kPlus530);
    EXPECT_EQ(DateTimeExtension::ToDateTime(0, true)->ToString("yyyy-MM-dd HH:mm"),
              "1970-01-01 05:30");
    EXPECT_EQ(DateTimeExtension::ToDateTime(1'705'276'800'123, false, true)->Millisecond(), 123);
    // The zone is still +5:30 here, so "00:00" shows that the text form gives UTC by default.
    EXPECT_EQ(DateTimeExtension::ToDateTime(std::string_view("1705276800"))->ToString("HH:mm"),
              "00:00");
}

TEST_F(DateTimeTest, OutOfRangeAndUnparsableTimestampsGiveNone) {
    // One second past the end of year 9999; the next refusal is one second before year 1.
    EXPECT_FALSE(DateTimeExtension::ToDateTime(253'402'300'800));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "时间戳转本地时间错误:253402300800"));
    EXPECT_FALSE(DateTimeExtension::ToDateTime(-62'135'596'801));
    // Far too large to be scaled to ticks in 64 bits, so it has to be refused and not wrap round
    // into a plausible date.
    EXPECT_FALSE(DateTimeExtension::ToDateTime(std::int64_t{9'000'000'000'000'000'000}, true));
    // In milliseconds the last valid second runs up to 999, and the next millisecond is out of
    // range.
    EXPECT_TRUE(DateTimeExtension::ToDateTime(253'402'300'799'999, false, true));
    EXPECT_FALSE(DateTimeExtension::ToDateTime(253'402'300'800'000, false, true));
    // The whole text must be a decimal integer that fits 64 bits; a numeric start such as "12a"
    // isn't enough.
    for (const char* text : {"", "12a", "1.5", "0x10", "99999999999999999999"})
        EXPECT_FALSE(DateTimeExtension::ToDateTime(std::string_view(text))) << text;
    // The tools fall back to the epoch.
    EXPECT_EQ(K_SDK::Tools::GetDateTime(253'402'300'800, false), *DateTime::FromParts(1970, 1, 1));
}

TEST_F(DateTimeTest, DayHourMinuteText) {
    struct Row {
        std::int64_t seconds;
        const char* text;
    };
    // The text shows the largest unit and the one below it and drops the rest: 3661 s is 1 hour, 1
    // minute and 1 second but reads as hours and minutes. Under a minute, seconds stand alone. A
    // zero second unit is kept, as in 172,800 s.
    const Row rows[] = {
        {90, "1分30秒"},
        {59, "59秒"},
        {0, "0秒"},
        {-5, "-5秒"},
        {3600, "1时0分"},
        {3661, "1时1分"},
        {86'399, "23时59分"},
        {90'000, "1天1时"},
        {172'800, "2天0时"},
        {(std::int64_t{1} << 32) + 59, "59秒"},  // the 64-bit form keeps the low 32 bits
    };
    for (const Row& r : rows)
        EXPECT_EQ(VexaExtensions::_ToDayHourMin(r.seconds), r.text);
    // The literal is an int, while the rows above pass 64-bit values.
    EXPECT_EQ(VexaExtensions::_ToDayHourMin(90), "1分30秒");
}

}  // namespace
}  // namespace Korvane::Core
