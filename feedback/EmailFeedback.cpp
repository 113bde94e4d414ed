#include "feedback/EmailFeedback.h"

namespace K_SDK {

void EmailFeedback::Send(const std::string& /*contact*/, const std::string& /*feedback*/) {}

}  // namespace K_SDK
