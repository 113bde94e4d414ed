// Synchronous sends of the e-mail fallback, for its worker thread: one e-mail through one
// account, or a list tried in order until one goes. Each account tried leaves a result toast
// on the main thread (on the channels that show them).
#pragma once

#include <string>
#include <vector>

#include "feedback/EmailFormat.h"
#include "platform/web/web_settings.h"

namespace K_SDK {

// What a send needs from the run, taken on the main thread before the worker starts.
struct MailRoute {
    web::WebSettings web;
    std::string testRecipient;
    int timeoutSeconds = 45;

    // Main thread.
    static MailRoute Current();
};

class SendEmailWrapper {
  public:
    // True as soon as one is sent; false when every one failed (or the list is empty).
    static bool SendEmail(const std::vector<EmailFormat>& list, const MailRoute& route);
    // False (with an error line) for no format or one without recipients.
    static bool SendEmail(const EmailFormat* format, const MailRoute& route);

    // Main thread: the result toast, on hard-core builds and the TapTap and HYKB channels.
    static void ShowResult(bool sent);
};

}  // namespace K_SDK
