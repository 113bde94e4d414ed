/*
 * Keeps one run-local MailSettings filled from build macros; Get returns a reference, so a change
 * shows in later reads of that run.
 */
#include "feedback/mail_settings.h"

#include "core/RunLocal.h"

namespace K_SDK {

namespace {
struct Holder {
    // The list stops before timeoutSeconds, which therefore keeps its default of 45.
    MailSettings s{GAME_MAIL_FALLBACK_FROM, GAME_MAIL_FALLBACK_CODE, GAME_MAIL_FALLBACK_HOST,
                   GAME_MAIL_FALLBACK_PORT, GAME_MAIL_TEST_RECIPIENT};
};
Korvane::Core::RunLocal<Holder> settings;
}  // namespace

MailSettings& MailSettings::Get() {
    return settings.get().s;
}

}  // namespace K_SDK
