/*
 * Validates 18-character ID numbers, derives an age from them and converts Unix seconds to the
 * rule's calendar. The format check runs from cheap to specific: length, digits, province, birth
 * date, then checksum. CalculateAge puts that check in front of CalculateAgeUnchecked, and both
 * take the current time from the caller. Nothing here keeps state between calls.
 */
#include "accounts/IdCardRules.h"

#include <charconv>
#include <cstdio>
#include <string_view>

#include "core/date_time.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace {

// Two-digit codes, each followed by an 'x' except the last, so entries start at multiples of 3.
constexpr std::string_view kProvinces =
    "11x22x35x44x53x12x23x36x45x54x13x31x37x46x61x14x32x41x50x62x15x33x42x51x63x21x34x43x52x64x65x"
    "71x81x82x91";
constexpr int kWeights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
constexpr char kCheck[11] = {'1', '0', 'x', '9', '8', '7', '6', '5', '4', '3', '2'};

bool ParseInt64(std::string_view text, std::int64_t& out) {
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// The digit test comes first because from_chars alone would accept a minus sign, letting a field
// such as "-1" through as a number.
bool ParseInt(std::string_view text, int& out) {
    if (text.empty()) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Reads the year at offset 6, the month at 10 and the day at 12: 110105199003071001 gives 1990, 3
// and 7. The size test keeps substr within the string.
bool BirthDate(const std::string& id, int& y, int& m, int& d) {
    if (id.size() < 14) return false;
    return ParseInt(std::string_view(id).substr(6, 4), y) &&
           ParseInt(std::string_view(id).substr(10, 2), m) &&
           ParseInt(std::string_view(id).substr(12, 2), d) && IdCardRules::IsValidDate(y, m, d);
}

}  // namespace

std::string RuleTime::DayText() const {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", year, month, day);
    return buf;
}

bool IdCardRules::IsValidDate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    const int last = kDays[month - 1] + (month == 2 && leap ? 1 : 0);
    return day <= last;
}

// Each digit is multiplied by its position's weight, and the sum mod 11 indexes kCheck. A sum of
// 176 leaves 0 and gives '1'; a remainder of 2 gives the lower-case 'x'.
std::optional<char> IdCardRules::CheckCharacter(const std::string& first17) {
    if (first17.size() != 17) return std::nullopt;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const char ch = first17[static_cast<std::size_t>(i)];
        if (ch < '0' || ch > '9') return std::nullopt;
        sum += (ch - '0') * kWeights[i];
    }
    return kCheck[sum % 11];
}

bool IdCardRules::CheckChinaIDCardNumberFormat(const std::string& id) {
    if (id.size() != 18) return false;
    std::int64_t head = 0;
    // The lower bound, the smallest 17-digit number, rejects a leading zero and also a negative
    // value that ParseInt64 would accept.
    if (!ParseInt64(std::string_view(id).substr(0, 17), head) || head < 10000000000000000LL)
        return false;
    std::string whole = id;
    for (char& ch : whole)
        if (ch == 'x' || ch == 'X') ch = '0';
    std::int64_t all = 0;
    if (!ParseInt64(whole, all)) return false;
    const std::string province = id.substr(0, 2);
    bool known = false;
    // Stepping by 3 compares whole codes alone, so a match cannot straddle two entries.
    for (std::size_t at = 0; at + 2 <= kProvinces.size(); at += 3)
        if (kProvinces.substr(at, 2) == province) known = true;
    if (!known) return false;
    int y = 0, m = 0, d = 0;
    if (!BirthDate(id, y, m, d)) return false;
    const auto check = CheckCharacter(id.substr(0, 17));
    if (!check) {
        engine::LogWarning("CheckChinaIDCardNumber 身份证校验失败  号码:" + id.substr(0, 4) +
                           "**************CausdBy:not digits");
        return false;
    }
    char last = id[17];
    // CheckCharacter answers in lower case, so an upper-case X is folded before comparing.
    if (last == 'X') last = 'x';
    return *check == last;
}

// The offset is added before the conversion, so the UTC fields read as local ones: 57600 s, 16:00
// UTC on 1 January 1970, becomes 00:00 on 2 January. A moment DateTime cannot hold returns
// RuleTime's defaults.
RuleTime IdCardRules::RuleTimeOf(std::int64_t unixSeconds) {
    using Korvane::Core::DataTimeExtensionConst;
    using Korvane::Core::DateTime;
    RuleTime t;
    const auto at =
        DateTime::FromTicks(DataTimeExtensionConst::TiksUtc1970 +
                                (unixSeconds + kZoneOffsetSeconds) * DateTime::kTicksPerSecond,
                            Korvane::Core::DateTimeKind::Utc);
    if (!at) return t;
    t.year = at->Year();
    t.month = at->Month();
    t.day = at->Day();
    t.hour = at->Hour();
    t.minute = at->Minute();
    t.weekday = at->DayOfWeek();
    return t;
}

int IdCardRules::CalculateAgeUnchecked(const std::string& idNumber, std::int64_t nowUnix) {
    int y = 0, m = 0, d = 0;
    if (!BirthDate(idNumber, y, m, d)) return 0;
    const RuleTime today = RuleTimeOf(nowUnix);
    int age = today.year - y;
    // A birthday not yet reached this year takes one off: born 1990-03-07, the age is 17 on
    // 2008-03-06 and 18 the next day. Someone born on 29 February turns a year older on 1 March in
    // common years.
    if (today.month < m || (today.month == m && today.day < d)) --age;
    return age;
}

// A result of 0 can mean a refused number as well as a child under one.
int IdCardRules::CalculateAge(const std::string& idNumber, std::int64_t nowUnix) {
    if (idNumber.empty() || !CheckChinaIDCardNumberFormat(idNumber)) return 0;
    return CalculateAgeUnchecked(idNumber, nowUnix);
}

}  // namespace K_SDK
