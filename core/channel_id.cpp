/*
 * Converts channel values to text and back by scanning one table, so both directions agree on the
 * names. A value without a table row is written as its number, but that number is not accepted
 * when read back.
 */
#include "core/channel_id.h"

#include <array>
#include <utility>

namespace K_SDK {
namespace {

// A new enum member needs a row here and a larger array size. Too small a size does not compile;
// too large a size leaves blank rows that pair None with an empty name, and empty text would then
// parse as None.
constexpr std::array<std::pair<ChannelID, std::string_view>, 38> kMembers{{
    {ChannelID::None, "None"},
    {ChannelID::Oppo, "Oppo"},
    {ChannelID::Vivo, "Vivo"},
    {ChannelID::HuaWei, "HuaWei"},
    {ChannelID::Xiaomi, "Xiaomi"},
    {ChannelID::TX, "TX"},
    {ChannelID::UC, "UC"},
    {ChannelID::MZ, "MZ"},
    {ChannelID::M4399, "M4399"},
    {ChannelID::Samsung, "Samsung"},
    {ChannelID::Baidu, "Baidu"},
    {ChannelID::Nubia, "Nubia"},
    {ChannelID::Qihoo360, "Qihoo360"},
    {ChannelID::YYH, "YYH"},
    {ChannelID::TapTap, "TapTap"},
    {ChannelID::HYKB, "HYKB"},
    {ChannelID::YLH, "YLH"},
    {ChannelID::M233, "M233"},
    {ChannelID::IOS_EN, "IOS_EN"},
    {ChannelID::IOS_CN, "IOS_CN"},
    {ChannelID::GooglePlay, "GooglePlay"},
    {ChannelID::Infinix, "Infinix"},
    {ChannelID::QVM, "QVM"},
    {ChannelID::Bytedance_Ad, "Bytedance_Ad"},
    {ChannelID::Honor, "Honor"},
    {ChannelID::HuaWeiMini, "HuaWeiMini"},
    {ChannelID::ByteMini, "ByteMini"},
    {ChannelID::WxMini, "WxMini"},
    {ChannelID::QQMini, "QQMini"},
    {ChannelID::VivoMini, "VivoMini"},
    {ChannelID::OppoMini, "OppoMini"},
    {ChannelID::XiaoMiMini, "XiaoMiMini"},
    {ChannelID::KuaiShouMini, "KuaiShouMini"},
    {ChannelID::BiliBiliMini, "BiliBiliMini"},
    {ChannelID::WhiteFreeMini, "WhiteFreeMini"},
    {ChannelID::HonorMini, "HonorMini"},
    {ChannelID::Other, "Other"},
    {ChannelID::WhiteFree, "WhiteFree"},
}};

}  // namespace

std::string ChannelIDName(ChannelID id) {
    for (const auto& [member, name] : kMembers)
        if (member == id) return std::string(name);
    return std::to_string(static_cast<int>(id));
}

std::optional<ChannelID> ParseChannelID(std::string_view text) {
    for (const auto& [member, name] : kMembers)
        if (name == text) return member;
    // Nine digits at most keep the sum below within int: 999999999 fits, while ten digits may not.
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // The number must belong to a member: "40" gives GooglePlay, "007" gives MZ, and "18" gives
    // none.
    for (const auto& [member, name] : kMembers)
        if (static_cast<int>(member) == value) return member;
    return std::nullopt;
}

}  // namespace K_SDK
