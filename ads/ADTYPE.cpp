/*
 * Converts ad network members to and from their names by linear search in one table, which also
 * supplies the list of members.
 */
#include "ads/ADTYPE.h"

#include <array>
#include <utility>

namespace K_SDK {

namespace {

// A new member needs a row here and a larger size, or ToString gives its digits and ParseADTYPE
// rejects its name. Rows stay in value order because AllADTYPE copies them as they stand.
constexpr std::array<std::pair<ADTYPE, std::string_view>, 17> kNames{{
    {ADTYPE::A_Auto, "A_Auto"},
    {ADTYPE::A_OPPO, "A_OPPO"},
    {ADTYPE::A_VIVO, "A_VIVO"},
    {ADTYPE::A_GDT, "A_GDT"},
    {ADTYPE::A_M4399, "A_M4399"},
    {ADTYPE::A_TTAd, "A_TTAd"},
    {ADTYPE::A_Admob, "A_Admob"},
    {ADTYPE::A_VexaAd, "A_VexaAd"},
    {ADTYPE::A_VungleAd, "A_VungleAd"},
    {ADTYPE::A_QVM, "A_QVM"},
    {ADTYPE::A_FaceBook, "A_FaceBook"},
    {ADTYPE::A_MTGAD, "A_MTGAD"},
    {ADTYPE::A_BreloAD, "A_BreloAD"},
    {ADTYPE::A_Xiaomi, "A_Xiaomi"},
    {ADTYPE::A_Huawei, "A_Huawei"},
    {ADTYPE::A_Honor, "A_Honor"},
    {ADTYPE::A_Config, "A_Config"},
}};

}  // namespace

std::string ToString(ADTYPE type) {
    for (const auto& [value, name] : kNames)
        if (value == type) return std::string(name);
    // A value of 42 gives "42", which ParseADTYPE does not turn back.
    return std::to_string(static_cast<std::int32_t>(type));
}

std::optional<ADTYPE> ParseADTYPE(std::string_view name) {
    for (const auto& [value, member] : kNames)
        if (member == name) return value;
    return std::nullopt;
}

const std::vector<ADTYPE>& AllADTYPE() {
    // Built once on the first call, so the returned reference stays valid for later callers.
    static const std::vector<ADTYPE> all = [] {
        std::vector<ADTYPE> v;
        for (const auto& entry : kNames)
            v.push_back(entry.first);
        return v;
    }();
    return all;
}

}  // namespace K_SDK
