// The reports of the time sources and the agreement between them. Each report is kept as a
// clock base (the reported time minus the whole seconds since start-up when it came), so
// reports made at different moments compare fairly and an acceptance made later does not
// shift the clock.
#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace K_SDK {

class ServerTimeUtil {
  public:
    // Two sources agree when their bases lie at most this far apart.
    static constexpr std::int64_t kAgreeSeconds = 99;
    // Times up to this are refused (not after 2001-09-09).
    static constexpr std::int64_t kMinTime = 1'000'000'000;

    // One source's report; any thread. The first report of a source stays; once two sources
    // agree, the base of the first of the pair in key order is accepted.
    static void AddTime(const std::string& timeUrl, std::int64_t l_time);
    // The same with the moment given, for reports whose time was read earlier.
    static void AddTime(const std::string& timeUrl, std::int64_t l_time,
                        std::int64_t secondsSinceStartup);

    // Accepts a clock base, at most once per run; false when refused or already accepted.
    static bool AcceptBase(std::int64_t base, std::int64_t secondsSinceStartup);

    // The bases reported so far, by source.
    static std::map<std::string, std::int64_t> timeDic();
    // A new run: no reports.
    static void Reset();
};

}  // namespace K_SDK
