// The SDK clock, calendar helpers and the install day.
#include <chrono>
#include <cstdlib>

#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "platform/engine/engine.h"

namespace K_SDK {
namespace {

using Korvane::Core::CoreHooks;
using Korvane::Core::DateTime;
using Korvane::Core::DateTimeExtension;
using Korvane::Core::DateTimeKind;
using Korvane::Core::ServerTimeState;

constexpr std::int64_t kDay = 86'400;

std::int64_t DeviceNowMillis() {
    // The engine's clock comes first, so time set through it reaches everything in here; the
    // system clock serves when no engine runs.
    if (engine::Engine* e = engine::Engine::Current()) return e->clock().NowUnixMillis();
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::int64_t WholeSecondsSinceStartup() {
    engine::Engine* e = engine::Engine::Current();
    // The fraction is cut off, and without an engine the count is 0.
    return e ? static_cast<std::int64_t>(e->time().realtimeSinceStartup) : 0;
}

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    // C++ division rounds toward zero, which would put instants before 1970 on the wrong day. For
    // a = -1 and b = 86400 the plain quotient is 0, and the correction makes it -1.
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Whole days from 1970-01-01 to the instant, counted as a distance (so never negative).
int WholeDays(std::int64_t unixSeconds) {
    // The division cuts toward zero before the sign is dropped: -90000 seconds give -1 and then 1.
    return static_cast<int>(std::llabs(unixSeconds / kDay));
}

// Midnight that starts the day `days` after today's date in a zone of fixed offset.
std::int64_t MidnightAfter(std::int64_t now, int zoneOffset, std::int64_t days) {
    // The zone is added to find the local date and taken off again to return to Unix time. With
    // now 100000, an offset of 28800 and one day: 128800 lies in day 1, plus one is day 2, and
    // 172800 - 28800 gives 144000.
    return (FloorDiv(now + zoneOffset, kDay) + days) * kDay - zoneOffset;
}

// Stands in for the install record when no hook supplies one; 0 means not known.
struct MemoryRecord {
    int installTime = 0;
};

MemoryRecord& memoryRecord() {
    static Korvane::Core::RunLocal<MemoryRecord> record;
    return record.get();
}

void SetInstallTime(std::int64_t time) {
    const int value = static_cast<int>(time);
    // With a hook, the value is passed on unfiltered and the local record stays untouched.
    if (const auto& hook = CoreHooks::Get().setInstallTime) return hook(value);
    // Like the record: only the first positive value is kept.
    if (value > 0 && memoryRecord().installTime == 0) memoryRecord().installTime = value;
}

}  // namespace

std::int64_t Tools::GetNowTimeStamp() {
    std::int64_t base = ServerTimeState::Get().NTPServerTime;
    const std::int64_t since = WholeSecondsSinceStartup();
    // The fallback base isn't stored, so the server's base is used from the first call after it is
    // set.
    if (base <= 0) {
        // Before the server-time service has set the base: the device clock at start-up.
        const std::int64_t local = FloorDiv(DeviceNowMillis() + 500, 1000);
        // The seconds since start-up are taken off here and added again in the return, so the
        // result is the device time rounded to the nearest second: 1499 ms give 1, 1500 ms give 2.
        base = local - since;
    }
    return base + since;
}

std::int64_t Tools::GetLocalTimestamp() {
    // Device time rounded down, without regard to the server's base. It can therefore differ from
    // GetNowTimeStamp.
    return FloorDiv(DeviceNowMillis(), 1000);
}

bool Tools::IsGetServerTime() {
    // On the channels in the IsHardCore list the server time counts as received, whatever the
    // state says.
    return IsHardCore() || ServerTimeState::Get().IsGetServerTime;
}

DateTime Tools::GetDateTime(std::int64_t timeStamp, bool toLocal) {
    // A timestamp that can't be turned into a date gives 1970-01-01, so callers get a valid date
    // in either case.
    if (auto dt = DateTimeExtension::ToDateTime(timeStamp, toLocal)) return *dt;
    return *DateTime::FromParts(1970, 1, 1);
}

std::int64_t Tools::GetTimeStamp(const DateTime& dt) {
    return DateTimeExtension::ToTimestamp(dt);
}

std::int64_t Tools::GetAfterTime(int hour) {
    // The hours are widened before multiplying; 600000 hours are 2160000000 seconds, which is more
    // than an int holds.
    return GetNowTimeStamp() + std::int64_t{hour} * 3600;
}

int Tools::GetTotalDay(bool isLocal) {
    const int offset = isLocal ? ServerTimeState::Get().UTC_Offset.load() : 0;
    return WholeDays(GetNowTimeStamp() + offset);
}

int Tools::GetDayFormTimeStamp(std::int64_t timestamp) {
    return WholeDays(timestamp);
}

std::int64_t Tools::GetNow24TimeStamp(bool isUTC_Offset) {
    const int zone = isUTC_Offset ? ServerTimeState::Get().UTC_Offset.load()
                                  : DateTimeExtension::DeviceUtcOffsetSeconds();
    // The result is one second past the coming midnight, 00:00:01 in the chosen zone. The flag
    // picks the stored offset; without it the device's own zone is used.
    return MidnightAfter(GetNowTimeStamp(), zone, 1) + 1;
}

int Tools::GetNow24OverTimeStamp() {
    // The time is read once and used for both ends, so a tick in between can't bend the
    // difference. The result runs from 2, one second before midnight, to 86401 at midnight itself.
    const std::int64_t now = GetNowTimeStamp();
    const int zone = ServerTimeState::Get().UTC_Offset;
    return static_cast<int>(MidnightAfter(now, zone, 1) + 1 - now);
}

std::int64_t Tools::GetNextWeekMondayTime() {
    const std::int64_t now = GetNowTimeStamp();
    const int zone = ServerTimeState::Get().UTC_Offset;
    // Sunday 1, Monday 7, Tuesday 6 ... Saturday 2.
    const int weekday = GetDateTime(now + zone, false).DayOfWeek();
    const int ahead = (8 - weekday) % 7 == 0 ? 7 : (8 - weekday) % 7;
    return MidnightAfter(now, zone, ahead);
}

std::string Tools::GetStringTime(int offsetTime) {
    // The shift comes from the saved "utcOffset" setting, not from ServerTimeState, and the date
    // is then formatted without a further zone change.
    const std::int64_t at = GetNowTimeStamp() + offsetTime + Korvane::Core::StoredInt("utcOffset");
    return GetDateTime(at, false).ToString(
        Korvane::Core::DataTimeExtensionConst::DateTimeFormatString);
}

std::string Tools::GetStringTime(const std::string& format) {
    const std::int64_t at = GetNowTimeStamp() + Korvane::Core::StoredInt("utcOffset");
    return GetDateTime(at, false).ToString(format);
}

int Tools::InstallTime() {
    if (const auto& hook = CoreHooks::Get().installTime) return hook();
    return memoryRecord().installTime;
}

int Tools::StartCount() {
    const auto& hook = CoreHooks::Get().startCount;
    return hook ? hook() : 0;
}

int Tools::GameTotalTime() {
    const auto& hook = CoreHooks::Get().gameTotalTime;
    return hook ? hook() : 0;
}

// Compares today's day number with the one saved at install; a saved 0 means none yet. The install
// time and the saved day restore each other when one is missing, and the first start sets both and
// returns 0.
int Tools::InstallDay() {
    const int storedDay = Korvane::Core::StoredInt("korvaInstallDay");
    const int installTime = InstallTime();
    const int today = GetTotalDay(true);
    if (storedDay != 0) {
        if (installTime <= 0) {
            // Today's date read as device-local midnight, shifted by the stored offset.
            const DateTime midnight = DateTime::FromParts(1970, 1, 1)->AddDays(today);
            SetInstallTime(GetTimeStamp(midnight) + ServerTimeState::Get().UTC_Offset);
        }
        // With a saved day of 19700 and today 19703 the result is 3.
        return today - storedDay;
    }
    if (installTime <= 0) {
        Korvane::Core::SetStoredInt("korvaInstallDay", today);
        SetInstallTime(GetServerTime());
        return 0;
    }
    // The setting was lost: the install date in the device zone.
    const DateTime installed = GetDateTime(installTime, true);
    // Only the date part is kept and marked as UTC, so the day number follows the calendar date
    // instead of being moved by the device's zone.
    Korvane::Core::SetStoredInt(
        "korvaInstallDay", WholeDays(GetTimeStamp(installed.Date().WithKind(DateTimeKind::Utc))));
    return 0;
}

}  // namespace K_SDK
