/*
 * Checks how Tools works out the channel: from the channel name setting if that names one,
 * otherwise from rules on the package name. The fixture feeds both through CoreHooks and counts
 * how often the package name is asked for. A result is kept, so tests call Reset between
 * scenarios. The rest covers setting an id by hand, the groups a channel belongs to, and turning
 * ids into names and back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/build_setting.h"
#include "core/channel_id.h"
#include "core/hooks.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

using Korvane::Core::CoreHooks;

class ChannelTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Answers for any path and pastes the name straight into the JSON, so channelName must not
        // hold quotes or backslashes.
        CoreHooks::Get().loadTextResource = [this](std::string_view) {
            return std::optional<std::string>("{\"channelName\":\"" + channelName + "\"}");
        };
        CoreHooks::Get().packageName = [this] {
            ++packageAsks;
            return packageName;
        };
        Reset();
    }
    void TearDown() override {
        // Both hooks point to this fixture. They go first, so that nothing after this can call
        // into it.
        CoreHooks::Get() = {};
        Reset();
    }
    // Two results are kept between calls, the parsed setting and the channel, and both have to go.
    // Id 0 makes the next Channel() work it out again. The counter is cleared last and so covers
    // only what follows.
    void Reset() {
        BuildSetting::ReLoad();
        Tools::SetChannelID(0);
        packageAsks = 0;
    }
    std::string channelName;
    std::string packageName;
    int packageAsks = 0;
};

TEST_F(ChannelTest, ChannelFromTheSettingOrThePackageName) {
    struct Row {
        const char* setting;
        const char* package;
        ChannelID id;
        const char* name;
        // Whether the setting left the question open, so that the package name was needed.
        bool asksPackage;
    };
    // A setting counts as a member's exact name or its number: "3" gives HuaWei, while "huawei"
    // doesn't parse and leaves it to the package. "None", "Other", "0" and "90" leave it to the
    // package too. An empty setting gives Other without asking. Among the package rules their
    // order decides, not the place in the name: "com.game.vivo.mi" and "com.game.mi.vivo" both
    // give Vivo.
    const Row rows[] = {
        {"HuaWei", "com.a.vivo", ChannelID::HuaWei, "HuaWei", false},
        {"WhiteFree", "", ChannelID::WhiteFree, "WhiteFree", false},
        {"3", "com.a.vivo", ChannelID::HuaWei, "HuaWei", false},
        {"40", "", ChannelID::GooglePlay, "GooglePlay", false},
        {"huawei", "com.a.huawei", ChannelID::HuaWei, "HuaWei", true},
        {"huawei", "com.a.b", ChannelID::Other, "Other", true},
        {"", "com.a.huawei", ChannelID::Other, "Other", false},
        {"None", "com.game.nearme.gamecenter", ChannelID::Oppo, "Oppo", true},
        {"Other", "com.game.mi", ChannelID::Xiaomi, "Xiaomi", true},
        {"0", "com.game.huawei", ChannelID::HuaWei, "HuaWei", true},
        {"90", "com.game.huawei", ChannelID::HuaWei, "HuaWei", true},
        // Values without a member, signs, blanks and lists do not parse.
        {"25", "com.game.vivo", ChannelID::Vivo, "Vivo", true},
        {"-3", "", ChannelID::Other, "Other", true},
        {" 3", "com.x.uc", ChannelID::UC, "UC", true},
        {"Oppo,Vivo", "com.x.mz", ChannelID::MZ, "MZ", true},
        {"999999999999", "", ChannelID::Other, "Other", true},
        // Package rules, first match wins, on the lower-cased name.
        {"x", "com.Game.HUAWEI", ChannelID::HuaWei, "HuaWei", true},
        {"x", "com.game.vivo.mi", ChannelID::Vivo, "Vivo", true},
        {"x", "com.game.mi.vivo", ChannelID::Vivo, "Vivo", true},
        {"x", "com.korvane.minigame", ChannelID::Xiaomi, "Xiaomi", true},  // broad ".mi"
        {"x", "com.studio.ttlock", ChannelID::TapTap, "TapTap", true},     // broad ".tt"
        {"x", "com.meta.game", ChannelID::M233, "M233", true},             // broad ".meta"
        {"x", "com.a.m4399", ChannelID::M4399, "M4399", true},
        {"x", "com.a.m3839", ChannelID::HYKB, "HYKB", true},
        {"x", "com.a.honor", ChannelID::Honor, "Honor", true},
        {"x", "com.a.aibei", ChannelID::TapTap, "TapTap", true},
        {"x", "TapTap", ChannelID::TapTap, "TapTap", true},
        {"x", "taptap.game", ChannelID::Other, "Other", true},
        {"x", "&IOS&", ChannelID::IOS_CN, "IOS_CN", true},
        {"x", "com.a.gpglobal", ChannelID::GooglePlay, "GooglePlay", true},
        {"x", "com.a.gg10", ChannelID::GooglePlay, "GooglePlay", true},
        {"x", "GooglePlay", ChannelID::GooglePlay, "GooglePlay", true},
        {"x", "com.plain.game", ChannelID::Other, "Other", true},
        {"x", "", ChannelID::Other, "Other", true},
    };
    for (const auto& r : rows) {
        channelName = r.setting;
        packageName = r.package;
        // Comes after both strings are set, so this row is worked out from its own values.
        Reset();
        EXPECT_EQ(Tools::Channel(), r.id) << r.setting << " / " << r.package;
        EXPECT_EQ(Tools::ChannelName(), r.name) << r.setting << " / " << r.package;
        EXPECT_EQ(packageAsks > 0, r.asksPackage) << r.setting << " / " << r.package;
        // Channel and ChannelName are both called above, yet the package is asked for once at
        // most: the second call uses the kept result.
        EXPECT_LE(packageAsks, 1) << "asked again: " << r.setting << " / " << r.package;
    }
}

TEST_F(ChannelTest, TheChannelIsWorkedOutOnceButAnEmptySettingIsReadAgain) {
    channelName = "None";
    packageName = "com.a.vivo";
    EXPECT_EQ(Tools::GetChannelID(), ChannelID::Vivo);
    packageName = "com.a.huawei";
    // The changed package name goes unnoticed, because the channel is already kept.
    EXPECT_EQ(Tools::GetChannelID(), ChannelID::Vivo);
    EXPECT_EQ(Tools::GetChannelStr(), "Vivo");
    EXPECT_EQ(packageAsks, 1);

    Reset();
    channelName = "";
    BuildSetting::ReLoad();
    // The Other that comes from an empty setting is not kept. That is why ReLoad alone, without
    // setting id 0, lets the next call find Oppo.
    EXPECT_EQ(Tools::Channel(), ChannelID::Other);
    channelName = "Oppo";
    BuildSetting::ReLoad();
    EXPECT_EQ(Tools::Channel(), ChannelID::Oppo);
}

TEST_F(ChannelTest, FacadeNameStepUsesTheKnownChannel) {
    // The facade answers with the tools' own name, as it does at run time.
    int facadeAsks = 0;
    // This hook calls back into Tools, so asking it while the channel is still being derived would
    // go round in a circle.
    CoreHooks::Get().facadeChannelName = [&] {
        ++facadeAsks;
        return Tools::ChannelName();
    };
    channelName = "Other";
    packageName = "com.a.huawei";
    EXPECT_EQ(Tools::Channel(), ChannelID::HuaWei);
    EXPECT_EQ(facadeAsks, 0);  // not asked while the channel is being derived

    Reset();
    channelName = "GooglePlay";
    packageName = "com.a.vivo";
    EXPECT_EQ(Tools::GetQVMChannel(), "GooglePlay");
    // The known name was enough, so the differing package had no say.
    EXPECT_EQ(packageAsks, 0);

    Reset();
    channelName = "Oppo";
    // The package name is still "com.a.vivo" from the step above.
    EXPECT_EQ(Tools::GetQVMChannel(), "Vivo");  // the facade says Oppo: the package decides

    Reset();
    channelName = "";
    CoreHooks::Get().facadeChannelName = nullptr;
    // With neither a setting nor a facade, GetChannel goes on to the package name, where Channel()
    // would stop at Other.
    EXPECT_EQ(Tools::GetChannel(), ChannelID::Vivo);
}

TEST_F(ChannelTest, SetChannelIdOverwritesTheCacheAndLogs) {
    engine::LogCapture log;
    Tools::SetChannelID(31);
    EXPECT_EQ(Tools::Channel(), ChannelID::IOS_CN);
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "-------Set渠道ID:31"));
    // No member has the value 25, but it is stored all the same, and its name is the number as
    // text.
    Tools::SetChannelID(25);
    EXPECT_EQ(Tools::ChannelName(), "25");
    // An id set by hand is used as it stands, without asking for the package name.
    EXPECT_EQ(packageAsks, 0);
}

TEST_F(ChannelTest, ChannelGroups) {
    struct Row {
        ChannelID id;
        bool hardCore, miniGame, googlePlayOrIos, googlePlay;
    };
    // The groups don't follow the names: HonorMini, XiaoMiMini and KuaiShouMini are not mini games
    // here, while HuaWeiMini and ByteMini are both hard core and mini game.
    const Row rows[] = {
        {ChannelID::QVM, true, false, false, false},
        {ChannelID::HuaWeiMini, true, true, false, false},
        {ChannelID::OppoMini, false, true, false, false},
        {ChannelID::HonorMini, false, false, false, false},
        {ChannelID::XiaoMiMini, false, false, false, false},
        {ChannelID::KuaiShouMini, false, false, false, false},
        {ChannelID::Honor, true, false, false, false},
        {ChannelID::Xiaomi, true, false, false, false},
        {ChannelID::ByteMini, true, true, false, false},
        {ChannelID::TapTap, false, false, false, false},
        {ChannelID::IOS_EN, false, false, true, false},
        {ChannelID::IOS_CN, false, false, true, false},
        {ChannelID::GooglePlay, false, false, true, true},
        {ChannelID::Other, false, false, false, false},
    };
    for (const auto& r : rows) {
        // Puts the id in directly, so the setting and package rules play no part.
        Tools::SetChannelID(static_cast<int>(r.id));
        const std::string name = ChannelIDName(r.id);
        EXPECT_EQ(Tools::IsHardCore(), r.hardCore) << name;
        EXPECT_EQ(Tools::IsMiniGame(), r.miniGame) << name;
        EXPECT_EQ(Tools::IsGooglePlayOrIOS(), r.googlePlayOrIos) << name;
        EXPECT_EQ(Platform::IsGooglePlay(), r.googlePlay) << name;
        EXPECT_FALSE(Tools::IsShowLuckyBtn()) << name;
    }
    // Adds up the ids from 0 to 100 that belong to the group. The sum must be 30 + 31 + 40 = 101,
    // so one more positive id in the group would raise it. Id 0 starts a new derivation instead of
    // being stored, but adds nothing either way.
    int googleOrIos = 0;
    for (int v = 0; v <= 100; ++v) {
        Tools::SetChannelID(v);
        if (Tools::IsGooglePlayOrIOS()) googleOrIos += v;
    }
    EXPECT_EQ(googleOrIos, 30 + 31 + 40);
}

TEST(ChannelIDNames, EveryMemberRoundTripsAndOthersDoNot) {
    int members = 0;
    for (int v = 0; v <= 100; ++v) {
        const auto id = static_cast<ChannelID>(v);
        const std::string name = ChannelIDName(id);
        // An id without a member is named by its number, which is how the loop tells the two
        // apart. Such a number must not parse: "25" gives nothing.
        if (name == std::to_string(v)) {
            EXPECT_EQ(ParseChannelID(name), std::nullopt) << v;
            continue;
        }
        ++members;
        EXPECT_EQ(ParseChannelID(name), id) << name;
        // A member is found by its number as well as by its name.
        EXPECT_EQ(ParseChannelID(std::to_string(v)), id) << v;
    }
    EXPECT_EQ(members, 38);
    // Names are matched with their case, and signs or blanks around a number are not accepted.
    EXPECT_EQ(ParseChannelID("huawei"), std::nullopt);
    EXPECT_EQ(ParseChannelID(""), std::nullopt);
    EXPECT_EQ(ParseChannelID("+3"), std::nullopt);
    EXPECT_EQ(ParseChannelID("3 "), std::nullopt);
}

}  // namespace
}  // namespace K_SDK
