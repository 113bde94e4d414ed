// The e-mail fallback's configuration asset: the sender accounts, tried in order, the
// recipients, and whether reports go to the test recipient only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"

namespace K_SDK {

// One sender account. A new record stands for the deployment's fallback account.
struct SmtpInfo {
    std::string From;               // the sender address, also the SMTP user name
    std::string AuthorizationCode;  // the SMTP password: never logged
    std::string SmtpClient;         // the SMTP host
    std::string Port;               // decimal

    SmtpInfo();
    // Address, code and host all set.
    bool usable() const {
        return !From.empty() && !AuthorizationCode.empty() && !SmtpClient.empty();
    }
};
KORVANE_JSON_RECORD(SmtpInfo, From, AuthorizationCode, SmtpClient, Port)

struct MailFeedBackAsset {
    static constexpr const char* kName = "MailFeedBackAsset";

    std::vector<SmtpInfo> smtpInfos;
    std::vector<std::string> mails;
    bool isTest = false;

    // The asset from the resources; none (after an error line when it is there but unreadable)
    // when it can't be had.
    static std::optional<MailFeedBackAsset> Load();
};
KORVANE_JSON_RECORD(MailFeedBackAsset, smtpInfos, mails, isTest)

}  // namespace K_SDK
