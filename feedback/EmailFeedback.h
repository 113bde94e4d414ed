// The last fallback of a bug report: the report and a zip of the save folder sent by e-mail,
// through each configured sender account in turn until one succeeds, on a worker thread.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "feedback/MailFeedBackAsset.h"
#include "feedback/SendEmailWrapper.h"

namespace K_SDK {

class EmailFeedback {
  public:
    // Starts an e-mail report and returns at once; the caller is not told the outcome.
    static void Send(const std::string& contact, const std::string& feedback);

    // One report, fixed before its zip starts: the worker reads only this, so a later report
    // never changes what an earlier one sends. Its files live in a folder of its own under
    // "email/", removed once the report is done with them.
    struct Report {
        std::string attachmentPath;  // empty: the mail goes without an attachment
        std::string appName;
        std::string bodyStr;
        MailFeedBackAsset backAsset;
        MailRoute route;
        std::string folder;
    };

    // Starts a new worker thread that runs SendEmail on the report. Main thread.
    static void DoSendEmail(std::shared_ptr<const Report> report);
    // The worker's part: one e-mail per account, tried in order while recipients are listed.
    static void SendEmail(const Report& report);

    // Workers still sending, and a bounded wait (real time) until none is; for tests and a
    // clean exit.
    static int SendsInFlight();
    static bool WaitForSends(std::chrono::milliseconds limit);

    // "email/" under the persistent data folder.
    static std::string EmailFolder();
};

}  // namespace K_SDK
