/*
 * Wires the accounts code into the engine at start-up: component types go into the type registry,
 * then the settings fetch and the login bridges are installed. That part runs once per process,
 * while the Java helpers and the real-name hook are set again on each call.
 */
#include <mutex>

#include "accounts/AuthData.h"
#include "accounts/AuthenticationAsset.h"
#include "accounts/AuthenticationTest.h"
#include "accounts/LoginMgr.h"
#include "accounts/NonageRequest.h"
#include "accounts/Pop_Authentication.h"
#include "accounts/Pop_NonageTip.h"
#include "accounts/Pop_PermissionsRequest.h"
#include "accounts/TapTap.h"
#include "accounts/UserPermissionRequest.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "platform/engine/registry.h"
#include "platform/java/sim_accounts.h"

namespace K_SDK::RealName {

void InstallAccounts() {
    // call_once makes repeated or concurrent calls register the types a single time; later callers
    // wait until the first has finished.
    static std::once_flag once;
    std::call_once(once, [] {
        // The overlay the popups open on; nothing else in the game's start registers it.
        K_SDK::RegisterOverlayTypes();
        auto& r = engine::TypeRegistry::Get();
        r.Register<Pop_Authentication>();
        r.Register<Pop_AlreadyRegister>();
        r.Register<Pop_NonageTip>();
        r.Register<NonageChecker>();
        r.Register<Pop_AgeTip>();
        r.Register<Pop_PermissionsRequest>();
        r.Register<Sol_PermissionCell>();
        r.Register<Pop_ContentTip>();
        r.Register<TapTap>();
        r.Register<UserPermissionRequest>();
        r.Register<NonageRequest>();
        r.Register<Korvane::Authentication::AuthenticationTest>();
        r.Register<Korvane::Authentication::AuthenticationTest2>();
        AuthenticationAsset::Install();
        Korvane::GooglePGS::InstallLoginBridges();
    });
    // The simulated device's Java helpers of the accounts.
    java::RegisterAccountClasses();
    // Assigned outside the once block, so calling InstallAccounts again puts this hook back if it
    // was replaced.
    KSDK::Services::Get().realNameInit = [] { Authentication_Flow::Init(nullptr); };
}

}  // namespace K_SDK::RealName
