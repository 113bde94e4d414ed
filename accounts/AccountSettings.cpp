/*
 * Turns the build's macros into one settings object for the process and gives the format tests
 * that the accounts code applies to hosts, ids and keys. Get builds the object on its first call
 * and then hands out the same mutable reference, so a change made through it is seen by later
 * callers. The tests look only at the text they are given.
 */
#include "accounts/AccountSettings.h"

#ifndef GAME_REAL_NAME_CHECK
#define GAME_REAL_NAME_CHECK 0
#endif
#ifndef GAME_REAL_NAME_API_HOST
#define GAME_REAL_NAME_API_HOST ""
#endif
#ifndef GAME_REAL_NAME_API_HOST2
#define GAME_REAL_NAME_API_HOST2 ""
#endif
#ifndef GAME_REAL_NAME_TEST_HOST
#define GAME_REAL_NAME_TEST_HOST ""
#endif
#ifndef GAME_WEB_API_HOST
#define GAME_WEB_API_HOST ""
#endif
#ifndef GAME_REAL_NAME_APP_ID
#define GAME_REAL_NAME_APP_ID ""
#endif
#ifndef GAME_REAL_NAME_BIZ_ID
#define GAME_REAL_NAME_BIZ_ID ""
#endif
#ifndef GAME_REAL_NAME_SECRET_KEY
#define GAME_REAL_NAME_SECRET_KEY ""
#endif

namespace K_SDK {

AccountSettings& AccountSettings::Get() {
    static AccountSettings settings{GAME_REAL_NAME_CHECK != 0, GAME_REAL_NAME_API_HOST,
                                    GAME_REAL_NAME_API_HOST2,  GAME_REAL_NAME_TEST_HOST,
                                    GAME_WEB_API_HOST,         GAME_REAL_NAME_APP_ID,
                                    GAME_REAL_NAME_BIZ_ID,     GAME_REAL_NAME_SECRET_KEY};
    return settings;
}

bool AccountSettings::IsAcceptedHost(const std::string& host) {
    // Cuts the name out of what follows the scheme: "localhost:8080" gives "localhost". A slash
    // there yields an empty name, which both branches below refuse, so a host must come without a
    // path or a trailing slash.
    auto hostPart = [&](std::size_t schemeLength) {
        std::string rest = host.substr(schemeLength);
        if (rest.find('/') != std::string::npos) return std::string();
        return rest.substr(0, rest.find(':'));
    };
    if (host.rfind("https://", 0) == 0) return !hostPart(8).empty();
    if (host.rfind("http://", 0) == 0) {
        const std::string name = hostPart(7);
        return name == "127.0.0.1" || name == "localhost";
    }
    return false;
}

bool AccountSettings::IsHex32(const std::string& text) {
    if (text.size() != 32) return false;
    for (char ch : text)
        if (!((ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F')))
            return false;
    return true;
}

bool AccountSettings::IsDigits(const std::string& text) {
    if (text.empty() || text.size() > 20) return false;
    for (char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

}  // namespace K_SDK
