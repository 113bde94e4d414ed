// Enumeration member names double as template names and stored keys: both ways, and
// arithmetic on level numbers never leaves the forty.
#include <gtest/gtest.h>

#include "game/shell/MissionName.h"
#include "game/shell/SoundManager.h"
#include "game/shell/WindowManager.h"

// ParseMissionName, ValueOf and MemberName are checked against one table, where a name's value is
// its number less one: "Mission12" gives 11. Both std::nullopt and {} mark a text that must be
// refused, such as a leading zero or another letter case.
TEST(ShellNames, MissionNamesBothWays) {
    struct Case {
        const char* text;
        std::optional<int> value;
    } cases[] = {
        {"Mission1", 0},  {"Mission12", 11}, {"Mission40", 39}, {"Mission41", std::nullopt},
        {"Mission0", {}}, {"Mission01", {}}, {"mission1", {}},  {"Mission", {}},
        {"", {}},         {"Mission1x", {}}, {"Mission-1", {}}, {"Mission100", {}},
    };
    for (const Case& c : cases) {
        auto parsed = ParseMissionName(c.text);
        // A mismatch ends the test here, so the dereference of c.value below is reached only when
        // both sides hold a value.
        ASSERT_EQ(parsed.has_value(), c.value.has_value()) << c.text;
        if (parsed) {
            EXPECT_EQ(ValueOf(*parsed), *c.value) << c.text;
            EXPECT_EQ(MemberName(*parsed), c.text);
        }
    }
    auto names = MissionNames();
    ASSERT_EQ(names.size(), 40u);
    EXPECT_EQ(names.front(), "Mission1");
    EXPECT_EQ(names.back(), "Mission40");
    EXPECT_FALSE(MissionFromValue(40));
    EXPECT_FALSE(MissionFromValue(-1));
    // 40 is one past the last level's value 39, and such a value prints as its plain number.
    EXPECT_EQ(MemberName(static_cast<MissionName>(40)), "40");
}

TEST(ShellNames, WindowAndSoundNames) {
    EXPECT_EQ(MemberName(WindowName::Window_Start), "Window_Start");
    EXPECT_EQ(MemberName(WindowName::Window_ShowTip), "Window_ShowTip");
    EXPECT_EQ(MemberName(WindowName::Window_GirlSleep), "Window_GirlSleep");
    for (int i = 0; i < kWindowCount; ++i) {
        auto name = static_cast<WindowName>(i);
        // The parsed optional is compared with the name itself, so a refused name fails too.
        EXPECT_EQ(ParseWindowName(MemberName(name)), name) << i;
    }
    EXPECT_FALSE(ParseWindowName("Window_Nothing"));
    EXPECT_EQ(MemberName(SoundName::bgm_), "bgm_");
    EXPECT_EQ(MemberName(SoundName::effect_wakeup), "effect_wakeup");
}
