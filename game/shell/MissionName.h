// The forty levels. A member's name is the level's template name in "prefabs" and the stored
// key of its unlock flag, so the names must never change.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class MissionName : int {
    Mission1 = 0,
    Mission2,
    Mission3,
    Mission4,
    Mission5,
    Mission6,
    Mission7,
    Mission8,
    Mission9,
    Mission10,
    Mission11,
    Mission12,
    Mission13,
    Mission14,
    Mission15,
    Mission16,
    Mission17,
    Mission18,
    Mission19,
    Mission20,
    Mission21,
    Mission22,
    Mission23,
    Mission24,
    Mission25,
    Mission26,
    Mission27,
    Mission28,
    Mission29,
    Mission30,
    Mission31,
    Mission32,
    Mission33,
    Mission34,
    Mission35,
    Mission36,
    Mission37,
    Mission38,
    Mission39,
    Mission40,
};

inline constexpr int kMissionCount = 40;

// "Mission1" ... "Mission40"; a value outside the forty gives its decimal digits.
std::string MemberName(MissionName name);
// The member of that exact name, or none.
std::optional<MissionName> ParseMissionName(std::string_view name);
// The member with that value (0 to 39), or none: every level number made by arithmetic goes
// through here.
std::optional<MissionName> MissionFromValue(int value);
inline int ValueOf(MissionName name) {
    return static_cast<int>(name);
}
// The member names in value order.
std::vector<std::string> MissionNames();
