// The distribution channels. Member names are the texts that the build settings' channel
// name and every name comparison use; values are compared as numbers, so each is fixed.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace K_SDK {

enum class ChannelID : int {
    None = 0,
    Oppo = 1,
    Vivo = 2,
    HuaWei = 3,
    Xiaomi = 4,
    TX = 5,
    UC = 6,
    MZ = 7,
    M4399 = 8,
    Samsung = 9,
    Baidu = 10,
    Nubia = 11,
    Qihoo360 = 12,
    YYH = 13,
    TapTap = 14,
    HYKB = 15,
    YLH = 16,
    M233 = 17,
    IOS_EN = 30,
    IOS_CN = 31,
    GooglePlay = 40,
    Infinix = 45,
    QVM = 50,
    Bytedance_Ad = 51,
    Honor = 52,
    HuaWeiMini = 56,
    ByteMini = 60,
    WxMini = 61,
    QQMini = 62,
    VivoMini = 63,
    OppoMini = 64,
    XiaoMiMini = 66,
    KuaiShouMini = 67,
    BiliBiliMini = 68,
    WhiteFreeMini = 69,
    HonorMini = 70,
    Other = 90,
    WhiteFree = 100,
};

// The member name, or the decimal value for a value without a member.
std::string ChannelIDName(ChannelID id);
// A member name in exact case, or the decimal digits of a member's value; nothing else (no
// signs, blanks, lists, or values without a member).
std::optional<ChannelID> ParseChannelID(std::string_view text);

}  // namespace K_SDK
