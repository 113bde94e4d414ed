// The resident ID number check (province list, calendar date, mod-11 checksum), the age it
// gives, and the calendar of the minors' rule. Ages and play hours are read on the server
// clock in the rule's own zone, UTC+8, so a device's clock or zone changes neither.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace K_SDK {

// A moment of the rule's zone.
struct RuleTime {
    int year = 1970;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    int weekday = 4;  // 0 Sunday .. 6 Saturday
    // "yyyyMMdd"
    std::string DayText() const;
};

class IdCardRules {
  public:
    static constexpr int kZoneOffsetSeconds = 8 * 3600;

    static bool CheckChinaIDCardNumberFormat(const std::string& idCardNumber);
    // The check character ('0'..'9' or 'x') the first 17 digits call for; none when they are
    // not 17 digits.
    static std::optional<char> CheckCharacter(const std::string& first17);
    // Age on the day of nowUnix in the rule's zone; 0 for an empty or invalid number.
    static int CalculateAge(const std::string& idNumber, std::int64_t nowUnix);
    // The same without the validity check (a number whose date does not read gives 0).
    static int CalculateAgeUnchecked(const std::string& idNumber, std::int64_t nowUnix);
    static RuleTime RuleTimeOf(std::int64_t unixSeconds);
    static bool IsValidDate(int year, int month, int day);
};

}  // namespace K_SDK
