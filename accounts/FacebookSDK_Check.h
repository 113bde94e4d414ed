// Whether the social login SDK is in the build, and its first app id from the
// "FacebookSettings" resource, for the install referrer.
#pragma once

#include <optional>
#include <string>

namespace Korvane::GooglePGS {

class FacebookSDK_Check {
  public:
    // The name the SDK's main class registers under.
    static constexpr const char* kMainClass = "FacebookSDK";
    static constexpr const char* kResource = "FacebookSettings";
    static bool HaveFBSDK();
    // None, with a line naming the step that failed, when the settings give no id.
    static std::optional<std::string> FbId();
};

}  // namespace Korvane::GooglePGS
