// One e-mail as the fallback sends it through one sender account.
#pragma once

#include <string>
#include <vector>

namespace K_SDK {

struct EmailFormat {
    std::string From;
    std::string AuthorizationCode;  // never logged
    std::string SmtpClient;
    std::string Port;  // decimal text, read as an integer when sending
    std::string Subject;
    std::string Body;
    std::vector<std::string> Attachments;  // file paths
    std::vector<std::string> To;
    bool IsTest = false;  // to the test recipient only
};

}  // namespace K_SDK
