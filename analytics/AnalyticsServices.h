// What analytics asks of the services beside it, and its installation. Each hook is filled in
// by its subsystem at start-up; an empty one gives the answer told beside it.
#pragma once

#include <functional>
#include <string>

namespace K_SDK {

struct AnalyticsServices {
    // Whether the player has passed the real-name step (Authentication_Flow.isAuth). Empty:
    // this build has no real-name step, so it counts as passed.
    std::function<bool()> isAuth;
    // The Facebook app id (FacebookSDK_Check.FbId). Empty: none, and the Meta referrer is not
    // asked.
    std::function<std::string()> fbAppId;
    // Whether the remote-config and analytics service has started (isFirebaseInitSuc).
    // Empty: false.
    std::function<bool()> isFirebaseInitSuc;

    static AnalyticsServices& Get();

    // Registers the types and start-up hooks, fills the service facade's analytics start and
    // the core's device-id hook. Once per process, before the service facade starts.
    static void Install();
};

// Settings of the build: the Meta install-referrer decryption key (hex). It has no default
// in the source; a build is given it, and it is never written to a log.
struct AnalyticsSettings {
    std::string fbInstallReferrerKey;
    // The process's settings, starting from the build's values.
    static AnalyticsSettings& Get();
};

}  // namespace K_SDK
