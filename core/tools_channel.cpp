/*
 * Works out which channel the running build belongs to and answers yes-or-no questions about it.
 * The result is kept in one process-wide atomic, where None means not yet known. Channel() first
 * tries the name from the build settings; if that names no particular channel, the package name is
 * run through an ordered table of text rules. SetChannelID overwrites the kept value, and later
 * calls to Channel() return it. The checks for hard-core channels and mini games compare the
 * channel name instead of the id.
 */
#include <algorithm>
#include <atomic>
#include <cctype>
#include <string_view>

#include "core/build_setting.h"
#include "core/hooks.h"
#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

// A static inside the function is built on first use, so code that runs during the start-up of
// other files can call this too.
std::atomic<ChannelID>& cachedChannel() {
    static std::atomic<ChannelID> id{ChannelID::None};
    return id;
}

// Set while the channel is being worked out from the package name: the facade's name is
// then not yet known, and asking for it would start the same derivation again.
thread_local bool deriving = false;

// The texts must be lower case, because ByRules lowers its input before comparing. They are views
// of string literals, so nothing has to own them.
struct Rule {
    enum Test { Contains, Equals } test;
    std::string_view text;
    ChannelID channel;
};

// Plain substring tests, first match wins; the early broad ones (".mi", ".tt", ".meta")
// take anything that holds them.
constexpr Rule kPackageRules[] = {
    {Rule::Contains, ".nearme.gamecenter", ChannelID::Oppo},
    {Rule::Contains, ".vivo", ChannelID::Vivo},
    {Rule::Contains, ".huawei", ChannelID::HuaWei},
    {Rule::Contains, ".mi", ChannelID::Xiaomi},
    {Rule::Contains, ".tx", ChannelID::TX},
    {Rule::Contains, ".uc", ChannelID::UC},
    {Rule::Contains, ".mz", ChannelID::MZ},
    {Rule::Contains, ".m4399", ChannelID::M4399},
    {Rule::Contains, ".m3839", ChannelID::HYKB},
    {Rule::Contains, ".samsung", ChannelID::Samsung},
    {Rule::Contains, ".baidu", ChannelID::Baidu},
    {Rule::Contains, ".nubia", ChannelID::Nubia},
    {Rule::Contains, ".qihoo", ChannelID::Qihoo360},
    {Rule::Contains, ".yyh", ChannelID::YYH},
    {Rule::Contains, ".ylh", ChannelID::YLH},
    {Rule::Contains, ".meta", ChannelID::M233},
    {Rule::Contains, ".honor", ChannelID::Honor},
    {Rule::Equals, "taptap", ChannelID::TapTap},
    {Rule::Contains, ".aibei", ChannelID::TapTap},
    {Rule::Contains, ".tt", ChannelID::TapTap},
    {Rule::Contains, ".quick", ChannelID::TapTap},
    {Rule::Equals, "&ios&", ChannelID::IOS_CN},
    {Rule::Equals, "googleplay", ChannelID::GooglePlay},
    {Rule::Contains, ".ggplay", ChannelID::GooglePlay},
    {Rule::Contains, ".gg10", ChannelID::GooglePlay},
    {Rule::Contains, ".gpglobal", ChannelID::GooglePlay},
};

// The text is taken by value so it can be lowered in place. "com.demo.Vivo.mini" becomes
// "com.demo.vivo.mini" and gives Vivo, because that rule stands before ".mi"; moving rules changes
// such answers.
ChannelID ByRules(std::string text) {
    // std::tolower is undefined for negative values, so each character goes in as unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Rule& rule : kPackageRules) {
        const bool hit = rule.test == Rule::Equals ? text == rule.text
                                                   : text.find(rule.text) != std::string::npos;
        if (hit) return rule.channel;
    }
    return ChannelID::Other;
}

std::string FacadeChannelName() {
    // The empty name sends GetChannel on to the package name.
    if (deriving) return {};
    const auto& hook = Korvane::Core::CoreHooks::Get().facadeChannelName;
    return hook ? hook() : Tools::ChannelName();
}

std::string PackageName() {
    const auto& hook = Korvane::Core::CoreHooks::Get().packageName;
    return hook ? hook() : std::string();
}

// The comparison is exact and minds upper and lower case.
bool NameIn(std::initializer_list<std::string_view> names) {
    const std::string name = Tools::ChannelName();
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

ChannelID Tools::Channel() {
    ChannelID id = cachedChannel();
    if (id != ChannelID::None) return id;
    const std::string name = BuildSetting::ChannelName();
    // This Other isn't stored, so a later call tries again once the build settings have a name.
    if (name.empty()) return ChannelID::Other;
    auto parsed = ParseChannelID(name);
    // A name that parses to None or Other settles nothing and is treated like one that doesn't
    // parse.
    if (parsed && *parsed != ChannelID::None && *parsed != ChannelID::Other) {
        id = *parsed;
    } else {
        deriving = true;
        id = GetChannel();
        deriving = false;
    }
    // An Other found by the rules is stored as well; the derivation isn't repeated for it.
    cachedChannel() = id;
    return id;
}

ChannelID Tools::GetChannel() {
    const std::string facade = FacadeChannelName();
    // These two names decide by themselves, without the package name. Lowered to "googleplay" and
    // "taptap", they meet the Equals rules of the table.
    if (facade == "GooglePlay" || facade == "TapTap") return ByRules(facade);
    return ByRules(PackageName());
}

void Tools::SetChannelID(int ID) {
    // The number isn't checked against the known channels. Passing the value of None clears the
    // cache, so the next Channel() works the channel out again.
    cachedChannel() = static_cast<ChannelID>(ID);
    engine::LogInfo("-------Set渠道ID:" + std::to_string(ID));
}

bool Tools::IsHardCore() {
    return NameIn({"Honor", "Oppo", "Vivo", "HuaWei", "Xiaomi", "ByteMini", "WxMini", "VivoMini",
                   "QQMini", "HuaWeiMini", "QVM"});
}

bool Tools::IsMiniGame() {
    return NameIn({"ByteMini", "WxMini", "VivoMini", "QQMini", "OppoMini", "HuaWeiMini"});
}

bool Tools::IsGooglePlayOrIOS() {
    const ChannelID id = Channel();
    return id == ChannelID::IOS_EN || id == ChannelID::GooglePlay || id == ChannelID::IOS_CN;
}

// The answer is false for every channel; the call only makes sure the channel has been worked out.
bool Tools::IsShowLuckyBtn() {
    (void)Channel();
    return false;
}

}  // namespace K_SDK
