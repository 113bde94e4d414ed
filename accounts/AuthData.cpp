/*
 * Stores the player's real-name identity and consent, and runs the flow that asks for them. Init
 * keeps the caller's continuation and starts one routine on the overlay root; the routine asks for
 * consent, runs the continuation, waits for the settings fetch or a time limit, then opens the
 * identity step. FlowState links these parts: callbacks and the settings fetch set its flags, and
 * the routine's waits poll them. The stored keys let isAuth, isNonage and IsAgreement skip steps
 * already done.
 */
#include "accounts/AuthData.h"

#include "accounts/AccountSettings.h"
#include "accounts/AuthenticationAsset.h"
#include "accounts/IdCardRules.h"
#include "accounts/Pop_Authentication.h"
#include "accounts/Pop_NonageTip.h"
#include "accounts/Pop_PermissionsRequest.h"
#include "accounts/TapTap.h"
#include "core/RunLocal.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/routine.h"

namespace K_SDK::RealName {

namespace {

struct FlowState {
    std::function<void()> privacyAgreementCB;
    // Becomes true when the settings request is skipped or its reply is handled, even an
    // unreadable one, so it ends the wait without promising new settings.
    bool isReqAuthenticationOk = false;
    bool isUseSelf = false;
    bool running = false;
    bool consented = false;
};
Korvane::Core::RunLocal<FlowState>& State() {
    static Korvane::Core::RunLocal<FlowState> state;
    return state;
}

bool ChannelIn(std::initializer_list<ChannelID> set) {
    const ChannelID id = Tools::Channel();
    for (ChannelID c : set)
        if (c == id) return true;
    return false;
}

bool IsTapTapChannel() {
    return ChannelIn({ChannelID::TapTap, ChannelID::IOS_CN});
}

engine::Routine FlowRoutine() {
    FlowState& s = State().get();
    Authentication_Flow::ShowPrivacyPop([] {
        FlowState& st = State().get();
        // Set before the continuation runs, and the catch keeps a std::exception inside, so a
        // failing continuation cannot hold the flow at its first wait.
        st.consented = true;
        if (st.privacyAgreementCB) {
            try {
                st.privacyAgreementCB();
            } catch (const std::exception& e) {
                engine::LogWarning(std::string("Authentication_Flow: the continuation failed: ") +
                                   e.what());
            }
        }
    });
    co_await engine::WaitUntil([] { return State().get().consented; });
    // Both times are cut to whole seconds and the difference must exceed 10: a wait begun at 5.9
    // ends at 16.0, one begun at 5.0 also at 16.0, so the limit falls between ten and eleven
    // seconds.
    const int mark = static_cast<int>(engine::Time::realtimeSinceStartup());
    co_await engine::WaitUntil([mark] {
        return static_cast<int>(engine::Time::realtimeSinceStartup()) - mark >
                   Authentication_Flow::kSettingsWaitSeconds ||
               State().get().isReqAuthenticationOk;
    });
    // No continuation is passed because the caller's one has already run at consent.
    Authentication_Flow::ShowAuthenticationPop(nullptr, true);
    s.running = false;
}

}  // namespace

AuthData::Services& AuthData::Services::Get() {
    static Services services;
    return services;
}

std::string AuthData::PlaceholderIdNumber() {
    const std::string body = kPlaceholderIdBody;
    // The body has 17 digits, so one more character gives the 18 that Authentication::GetIdCard
    // asks for; the fallback keeps that length when no check character comes back.
    return body + IdCardRules::CheckCharacter(body).value_or('0');
}

bool AuthData::IsUseAuthUser() {
    if (!AccountSettings::Get().realNameCheck) return false;
    if (Tools::ChannelName() == "MMY") return false;
    // A desktop run without a chosen store channel answers to no national store.
    if (ChannelIn({ChannelID::None, ChannelID::Other})) return false;
    // The list names the exempt channels, so a channel added to the enum later runs the check
    // unless it is added here too.
    return !ChannelIn({ChannelID::Oppo, ChannelID::Vivo, ChannelID::HuaWei, ChannelID::Xiaomi,
                       ChannelID::M233, ChannelID::IOS_EN, ChannelID::GooglePlay,
                       ChannelID::Infinix, ChannelID::QVM, ChannelID::Honor, ChannelID::WhiteFree});
}

void AuthData::SaveAuthentication(const std::string& name, const std::string& idNumber) {
    engine::StoredSettings::SetString("AuthenticationName", name);
    engine::StoredSettings::SetString("AuthenticationIdNumber", idNumber);
    SaveAgreement("1");
    SaveAuthenticationSuc();
    engine::StoredSettings::Save();
    // Runs last, so the service it starts finds the identity, the consent and the success mark
    // already stored. The single setters do not call Save themselves.
    if (const auto& start = Services::Get().talkingDataInit) start();
}

void AuthData::SaveAuthentication() {
    SaveAuthentication(kPlaceholderName, PlaceholderIdNumber());
}

void AuthData::SaveAgreement(const std::string& status) {
    engine::StoredSettings::SetString("IsAgreement", status);
}

bool AuthData::IsAgreement() {
    return Tools::Str2Int(engine::StoredSettings::GetString("IsAgreement", "0")) > 0;
}

void AuthData::SaveAuthenticationSuc() {
    engine::StoredSettings::SetString("AuthenticationSuc", "1");
}

void AuthData::SavePi(const std::string& pi) {
    engine::StoredSettings::SetString("AuthenticationPi", pi);
}

std::string AuthData::GetName() {
    return engine::StoredSettings::GetString("AuthenticationName", "");
}

std::string AuthData::GetIDNumber() {
    return engine::StoredSettings::GetString("AuthenticationIdNumber", "");
}

std::string AuthData::GetPi() {
    return engine::StoredSettings::GetString("AuthenticationPi", "");
}

int AuthData::CalculateAge() {
    return IdCardRules::CalculateAgeUnchecked(GetIDNumber(), Tools::GetNowTimeStamp());
}

std::int64_t AuthData::GetServerTime() {
    return Tools::GetNowTimeStamp();
}

bool AuthData::IsGetCosUser() {
    // A channel without the check counts as done, so callers need no channel test of their own.
    return !IsUseAuthUser() || engine::StoredSettings::GetInt("AuthCosGetUser", 0) > 0;
}

void AuthData::SaveGetCosUserState() {
    engine::StoredSettings::SetInt("AuthCosGetUser", 1);
}

bool Authentication_Flow::isAuth() {
    if (ChannelIn(
            {ChannelID::GooglePlay, ChannelID::Infinix, ChannelID::QVM, ChannelID::WhiteFree}))
        return true;
    // Only the key's presence counts, not its value; writing "0" to it would still read as
    // authenticated.
    return engine::StoredSettings::HasKey("AuthenticationSuc");
}

bool Authentication_Flow::isNonage() {
    return IdCardRules::CalculateAge(AuthData::GetIDNumber(), Tools::GetNowTimeStamp()) < 18;
}

bool Authentication_Flow::IsEn() {
    const bool exempt = !AuthData::IsUseAuthUser();
    // This query has an effect: each call on an exempt channel writes the placeholder identity
    // again and runs the talkingDataInit hook. Use AuthData::IsUseAuthUser for a plain test.
    if (exempt) AuthData::SaveAuthentication();
    return exempt;
}

bool Authentication_Flow::isTapTapInstalled() {
    if (IsTapTapChannel()) return true;
    return Tools::isAppInstalled("com.taptap") && TapTap::IsInit();
}

void Authentication_Flow::CheckGetUser() {
    (void)isTapTapInstalled();
}

bool& Authentication_Flow::isReqAuthenticationOk() {
    return State().get().isReqAuthenticationOk;
}

bool& Authentication_Flow::isUseSelf() {
    return State().get().isUseSelf;
}

bool Authentication_Flow::isFlowRunning() {
    return State().get().running;
}

void Authentication_Flow::Init(std::function<void()> endCall) {
    FlowState& s = State().get();
    // Stored ahead of the running test below, so a second call can replace it. The routine reads
    // it at the moment of consent, so a replacement must arrive before then.
    s.privacyAgreementCB = endCall;
    if (IsEn()) {
        if (endCall) endCall();
        return;
    }
    // Consent is stored only from the player's own press of agree, on every platform.
    K_SDK::Authentication_Flow::CreateRootTransform();
    if (IsTapTapChannel()) {
        TapTap::TapTapInit(AntiAddictionAsset::getTapTapClientID());
    } else {
        CheckGetUser();
    }
    // One flow at a time: a second routine would open a second set of popups.
    if (s.running) return;
    AuthenticationRoot* root = K_SDK::Authentication_Flow::root();
    // Without a root the continuation is not called, and running stays false so that a later Init
    // can try again.
    if (!root) {
        engine::LogWarning("Authentication_Flow: no overlay to run the flow on");
        return;
    }
    s.running = true;
    // Reset before the routine starts, because consent from an earlier flow would pass the first
    // wait. With consent already stored, the privacy step sets the flag at once, and a reset after
    // that would leave the routine waiting.
    s.consented = false;
    engine::StartRoutine(root, FlowRoutine(), "Authentication_Flow");
}

void Authentication_Flow::ShowPrivacyPop(std::function<void()> endCall, bool /*cosUser*/) {
    if (IsEn() || AuthData::IsAgreement()) {
        if (endCall) endCall();
        return;
    }
    Pop_PermissionsRequest::Open(std::move(endCall));
}

void Authentication_Flow::ShowAuthenticationPop(std::function<void()> endCall,
                                                bool showQuickService) {
    if (!AuthData::IsUseAuthUser()) {
        AuthData::SaveAuthentication();
        if (endCall) endCall();
        return;
    }
    // A stored success alone is not enough: a player whose stored number gives an age under 18
    // goes on to the steps below at each start of the flow.
    if (isAuth() && !isNonage()) {
        if (endCall) endCall();
        return;
    }
    // The settings reply can force the game's own popup through isUseSelf; it is also the fallback
    // when the TapTap app is absent or its SDK is not initialised.
    if (isUseSelf() || !isTapTapInstalled()) {
        Pop_Authentication::IfNeedOpen(
            [endCall] {
                // The steps are nested so that they run in turn: identity, the minor's tip, the
                // continuation, and only then the removal of the overlay root that Init created.
                // The function is captured by value because the callbacks may run after this
                // method has returned.
                Pop_NonageTip::IfNeedOpen([endCall] {
                    if (endCall) endCall();
                    K_SDK::Authentication_Flow::DestroyRoot();
                });
            },
            showQuickService);
        return;
    }
    TapTap::TapTapAnti([endCall] {
        if (endCall) endCall();
    });
}

}  // namespace K_SDK::RealName
