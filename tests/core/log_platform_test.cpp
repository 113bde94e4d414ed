/*
 * Checks the text and level of the lines the log calls write, and the platform switches this build
 * is made with. A LogCapture set up first in a test collects the lines written after it, and Lines
 * turns them into values that can be compared in one go. The platform flags, the platform value
 * and the core hooks outlive a single test, so a test that changes one puts the old value back
 * before it ends.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/hooks.h"
#include "core/log.h"
#include "core/platform.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

using engine::LogType;

struct Line {
    LogType type;
    std::string text;
    bool operator==(const Line&) const = default;
};

// Copies type and text into Line, whose defaulted equality lets a whole vector be compared, so a
// missing, extra or reordered line fails too.
std::vector<Line> Lines(const engine::LogCapture& log) {
    std::vector<Line> out;
    for (const auto& l : log.lines())
        out.push_back({l.type, l.text});
    return out;
}

TEST(Log, WritesWarningsAndErrorsInTheTaggedFormat) {
    engine::LogCapture log;
    const char* none = nullptr;
    Log::w("plain");
    Log::w("IAP", "bought");
    Log::e("failed");
    Log::e("<color=#C71585>IAP</color>", 42);
    Log::w(std::string("text"));
    Log::e("T", true);
    Log::w("", "");
    // A null C string still writes its line instead of failing, which is why eight calls give
    // eight expected lines.
    Log::w(none);
    EXPECT_EQ(Lines(log), (std::vector<Line>{
                              {LogType::Warning, "plain"},
                              {LogType::Warning, "===[IAP]==:  bought"},
                              {LogType::Error, "failed"},
                              {LogType::Error, "===[<color=#C71585>IAP</color>]==:  42"},
                              {LogType::Warning, "text"},
                              {LogType::Error, "===[T]==:  True"},
                              {LogType::Warning, "===[]==:  "},
                              {LogType::Warning, ""},
                          }));
}

TEST(Log, InformationAndReportsWriteNothing) {
    engine::LogCapture log;
    Log::i("message", true);
    Log::i("tag", "message");
    Log::i(5);
    Log::report("only in debug builds");
    EXPECT_TRUE(log.lines().empty());
}

// The name column is there for the failure message, since the flags are compared in a loop and the
// values alone would not say which one differs.
TEST(Platform, BuildFlagsOfTheAndroidBuild) {
    struct Case {
        const char* name;
        bool value;
        bool expected;
    };
    const Case cases[] = {
        {"IsAndroid", Platform::IsAndroid(), true},
        {"IsiOS", Platform::IsiOS(), false},
        {"IsEditor", Platform::IsEditor(), false},
        {"IsWebGL", Platform::IsWebGL(), false},
        {"IsQVMQuick", Platform::IsQVMQuick(), false},
        {"IsBugly", Platform::IsBugly(), false},
        {"IsTalkingData", Platform::IsTalkingData(), false},
        {"IsUmeng", Platform::IsUmeng(), false},
        {"IsBeacon", Platform::IsBeacon(), false},
        {"IsBrelo", Platform::IsBrelo(), false},
        {"IsBrelo_overseas", Platform::IsBrelo_overseas(), false},
        {"IsQvm", Platform::IsQvm(), false},
        {"IsDebug", Platform::IsDebug(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(Platform::PlatformEnum(), PlatformEnum::QVM);
}

TEST(Platform, RuntimeAndroidAsksTheApplication) {
    EXPECT_TRUE(Platform::IsRuntimeAndroid());
    // With no hook set the answer is true, as the line above shows; once set, the hook's answer
    // wins.
    Korvane::Core::CoreHooks::Get().isRuntimeAndroid = [] { return false; };
    EXPECT_FALSE(Platform::IsRuntimeAndroid());
    // Assigning an empty value drops the hook again, so later tests get the default answer.
    Korvane::Core::CoreHooks::Get() = {};
}

TEST(Platform, PlatformEnumSetterLogsTheNameFirst) {
    engine::LogCapture log;
    Platform::set_PlatformEnum(PlatformEnum::IOS_GP);
    EXPECT_EQ(Platform::PlatformEnum(), PlatformEnum::IOS_GP);
    // A value with no enumerator is accepted, and the log shows its number, 9, where a name would
    // stand.
    Platform::set_PlatformEnum(static_cast<PlatformEnum>(9));
    // Back to the build's own value, which the build flag test expects in whatever order the tests
    // run.
    Platform::set_PlatformEnum(PlatformEnum::QVM);
    EXPECT_EQ(Lines(log), (std::vector<Line>{{LogType::Log, "===设置PlatformEnum:IOS_GP"},
                                             {LogType::Log, "===设置PlatformEnum:9"},
                                             {LogType::Log, "===设置PlatformEnum:QVM"}}));
}

TEST(Platform, SettableVendorFlags) {
    Platform::set_IsQvm(true);
    Platform::set_IsBrelo_overseas(true);
    EXPECT_TRUE(Platform::IsQvm());
    EXPECT_TRUE(Platform::IsBrelo_overseas());
    Platform::set_IsQvm(false);
    Platform::set_IsBrelo_overseas(false);
}

}  // namespace
}  // namespace K_SDK
