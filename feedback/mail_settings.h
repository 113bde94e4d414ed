// The e-mail fallback's deployment settings as the run reads them: the sender account used
// when the configuration asset lists none, the test recipient, and the send's time-out. Each
// engine run starts from the build's values; tests change them before a report.
#pragma once

#include <string>

namespace K_SDK {

struct MailSettings {
    std::string fallbackFrom;
    // A secret: comes only from the build (no default), never logged.
    std::string fallbackCode;
    std::string fallbackHost;
    std::string fallbackPort;
    std::string testRecipient;
    int timeoutSeconds = 45;

    static MailSettings& Get();
};

}  // namespace K_SDK
