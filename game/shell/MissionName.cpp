/*
 * Converts between mission values, which count from 0, and mission names, which count from 1. Both
 * directions check against kMissionCount, so the name of a value in range parses back to that same
 * value.
 */
#include "game/shell/MissionName.h"

std::string MemberName(MissionName name) {
    const int v = ValueOf(name);
    if (v < 0 || v >= kMissionCount) return std::to_string(v);
    return "Mission" + std::to_string(v + 1);
}

std::optional<MissionName> ParseMissionName(std::string_view name) {
    constexpr std::string_view prefix = "Mission";
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    std::string_view digits = name.substr(prefix.size());
    // Two digits at most keep n below 100, and refusing a leading zero leaves one spelling per
    // mission: "Mission7" gives 6, "Mission07" gives none.
    if (digits.size() > 2 || digits.front() == '0') return std::nullopt;
    int n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + (c - '0');
    }
    return MissionFromValue(n - 1);
}

std::optional<MissionName> MissionFromValue(int value) {
    if (value < 0 || value >= kMissionCount) return std::nullopt;
    return static_cast<MissionName>(value);
}

std::vector<std::string> MissionNames() {
    std::vector<std::string> names;
    names.reserve(kMissionCount);
    for (int i = 0; i < kMissionCount; ++i)
        names.push_back(MemberName(static_cast<MissionName>(i)));
    return names;
}
