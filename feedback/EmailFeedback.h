// The last fallback of a bug report: the report and a zip of the save folder sent by e-mail.
#pragma once

#include <string>

namespace K_SDK {

class EmailFeedback {
  public:
    // Starts an e-mail report and returns at once; the caller is not told the outcome.
    static void Send(const std::string& contact, const std::string& feedback);
};

}  // namespace K_SDK
