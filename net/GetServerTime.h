// The server time: starts the clock on the device clock, then samples HTTP and SNTP sources
// on worker threads and accepts, once per run, a time two sources agree on. The state itself
// is core's ServerTimeState, which the SDK clock helpers read.
#pragma once

#include <cstdint>

#include "net/ServerTimeSettings.h"
#include "platform/engine/routine.h"

namespace K_SDK {

class GetServerTime {
  public:
    // China Standard Time's offset in seconds; nothing reads it.
    static constexpr int CST_Offset = 28800;

    // Main thread; read when the sampling starts.
    static ServerTimeSettings& Settings();

    // The start-up, once per run: the clock base from the device clock, the zone offset
    // (stored as "utcOffset"), then the sampling once a network is there.
    static void DataStandardTime();
    // The after-first-scene-load hook; the facade has normally done the work by then.
    static void OnBeforeSceneLoadRuntimeMethod() { DataStandardTime(); }
    // Adds that hook to the type registry's start-up hooks (once).
    static void RegisterStartupHook();

    static std::int64_t NTPServerTime();
    static bool IsGetServerTime();
    static int UTC_Offset();
    static bool isInit();

    static bool HaveNetWork();
    // The device's UTC clock, rounded to the nearest second.
    static std::int64_t LocalTime();
    // Whole seconds since start-up; any thread (off the main thread, as of the latest frame).
    static std::int64_t SecondsSinceStartup();

    // Accepts serverTime as now, unless a time was accepted already or it is not after 2001.
    static void SetGetTime(std::int64_t serverTime);
    static void SetServerTimeOk();

    // Waits for a network, then starts every HTTP source and every SNTP server; a round that
    // finds no agreement is followed by another after a capped back-off or on resume.
    static engine::Routine IEGetHttpTime();
    static void GetHttpTime();
    static void GetNtpTime();

    // Sampling threads still running; StopWorkers asks them to end and returns at once (also
    // done when the engine goes).
    static int RunningWorkers();
    static void StopWorkers();
};

}  // namespace K_SDK
