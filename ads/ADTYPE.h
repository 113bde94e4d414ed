// The ad networks a plug-in can stand for. Member names double as text: event payloads, log
// lines and the keys of the weighted configuration, which are turned back into members by
// name, so a member is never renamed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace K_SDK {

enum class ADTYPE : std::int32_t {
    A_Auto = 0,
    A_OPPO = 1,
    A_VIVO = 2,
    A_GDT = 3,
    A_M4399 = 4,
    A_TTAd = 5,
    A_Admob = 6,
    A_VexaAd = 7,
    A_VungleAd = 8,
    A_QVM = 9,
    A_FaceBook = 10,
    A_MTGAD = 11,
    A_BreloAD = 12,
    A_Xiaomi = 13,
    A_Huawei = 14,
    A_Honor = 15,
    A_Config = 100,
};

// The member name ("A_TTAd"); a value without a member gives its decimal digits.
std::string ToString(ADTYPE type);
// A member by its exact name; none for anything else.
std::optional<ADTYPE> ParseADTYPE(std::string_view name);
// Every member, in value order.
const std::vector<ADTYPE>& AllADTYPE();

}  // namespace K_SDK
