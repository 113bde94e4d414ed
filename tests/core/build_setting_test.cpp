/*
 * Checks the settings BuildSetting takes from the "BuildSet" text resource, which the fixture
 * supplies through a CoreHooks loader that counts its calls. The first getter loads and parses the
 * text, later getters share the result, and ReLoad only drops it. A test therefore sets `resource`
 * before the first getter, or calls ReLoad after changing it.
 */
#include "core/build_setting.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "core/hooks.h"
#include "core/platform.h"

namespace K_SDK {
namespace {

using Korvane::Core::CoreHooks;

class BuildSettingTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The loader holds a pointer to this fixture, so TearDown has to remove it before the
        // fixture goes.
        CoreHooks::Get().loadTextResource =
            [this](std::string_view path) -> std::optional<std::string> {
            // Counted before the path check, so a request for another resource would show up too.
            ++loads;
            if (path != "BuildSet") return std::nullopt;
            return resource;
        };
        BuildSetting::ReLoad();
    }
    void TearDown() override {
        CoreHooks::Get() = {};
        // Keeps this test's cached settings from reaching the next one.
        BuildSetting::ReLoad();
    }
    // nullopt means the resource is missing, which differs from an empty text.
    std::optional<std::string> resource;
    int loads = 0;
};

// IsAppBundle, IsDB, CustomArgs, PrivacyUrl, TermsUrl, ChannelName.
using Read = std::tuple<bool, bool, std::string, std::string, std::string, std::string>;

Read ReadAll() {
    return {BuildSetting::IsAppBundle(), BuildSetting::IsDB(),     BuildSetting::CustomArgs(),
            BuildSetting::PrivacyUrl(),  BuildSetting::TermsUrl(), BuildSetting::ChannelName()};
}

TEST_F(BuildSettingTest, ResourceTextsGiveTheseSettings) {
    const Read defaults{false, false, "", "", "", ""};
    struct Case {
        const char* name;
        std::optional<std::string> text;
        Read expected;
    };
    // IsDB is true for exactly 500; 499 and 5000 leave it false. One key of the wrong type
    // discards the whole text: with "db" as a string, the valid "HuaWei" is lost as well. Unknown
    // keys are skipped and missing ones keep their defaults.
    const Case cases[] = {
        {"missing", std::nullopt, defaults},
        {"empty", "", defaults},
        {"not JSON", "db=500", defaults},
        {"array", R"([{"db":500}])", defaults},
        {"empty object", "{}", defaults},
        {"partial",
         R"({"channelName":"HuaWei","isAppBundle":true})",
         {true, false, "", "", "", "HuaWei"}},
        {"db 500", R"({"db":500})", {false, true, "", "", "", ""}},
        {"db 499", R"({"db":499})", defaults},
        {"db 5000", R"({"db":5000})", defaults},
        {"wrong-typed key", R"({"db":"500","channelName":"HuaWei"})", defaults},
        {"wrong-typed flag", R"({"isAppBundle":"true","db":500})", defaults},
        {"unknown keys", R"({"other":1,"termsUrl":"t"})", {false, false, "", "", "t", ""}},
        {"full",
         R"({"db":500,"isAppBundle":true,"customArgs":"a=1","privacyUrl":"https://p",)"
         R"("termsUrl":"https://t","channelName":"TapTap"})",
         {true, true, "a=1", "https://p", "https://t", "TapTap"}},
    };
    for (const auto& c : cases) {
        resource = c.text;
        BuildSetting::ReLoad();
        EXPECT_EQ(ReadAll(), c.expected) << c.name;
    }
}

TEST_F(BuildSettingTest, NoResourceLoaderGivesDefaults) {
    // Nothing is cached after SetUp, so the first getter meets the empty hook.
    CoreHooks::Get().loadTextResource = nullptr;
    EXPECT_EQ(ReadAll(), (Read{false, false, "", "", "", ""}));
}

TEST_F(BuildSettingTest, LoadsOnceUntilReLoad) {
    resource = R"({"channelName":"Oppo"})";
    EXPECT_EQ(BuildSetting::ChannelName(), "Oppo");
    resource = R"({"channelName":"Vivo"})";
    EXPECT_EQ(BuildSetting::ChannelName(), "Oppo");
    EXPECT_EQ(BuildSetting::Setting().channelName, "Oppo");
    EXPECT_EQ(loads, 1);
    BuildSetting::ReLoad();
    // ReLoad has read nothing by itself; the count rises to 2 with the next getter.
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(BuildSetting::ChannelName(), "Vivo");
    EXPECT_EQ(loads, 2);
}

// An unusable text counts as loaded: its defaults stay until ReLoad, though the resource has
// become valid.
TEST_F(BuildSettingTest, DefaultsAreCachedToo) {
    resource = "not json";
    EXPECT_FALSE(BuildSetting::IsDB());
    resource = R"({"db":500})";
    EXPECT_FALSE(BuildSetting::IsDB());
    EXPECT_EQ(loads, 1);
}

TEST_F(BuildSettingTest, SettersChangeNothing) {
    resource = R"({"db":500,"channelName":"Oppo","privacyUrl":"p"})";
    // The setters run before anything is loaded, and the values read afterwards are still the
    // resource's own.
    BuildSetting::set_IsAppBundle(true);
    BuildSetting::set_IsDB(false);
    BuildSetting::set_CustomArgs("x");
    BuildSetting::set_PrivacyUrl("x");
    BuildSetting::set_TermsUrl("x");
    BuildSetting::set_ChannelName("Vivo");
    EXPECT_EQ(ReadAll(), (Read{false, true, "", "p", "", "Oppo"}));
}

TEST_F(BuildSettingTest, DebugFlagIgnoresTheDebugMarker) {
    resource = R"({"db":500})";
    // The marker has to be seen as set first, or the check below would prove nothing.
    ASSERT_TRUE(BuildSetting::IsDB());
    EXPECT_FALSE(Platform::IsDebug());
}

}  // namespace
}  // namespace K_SDK
