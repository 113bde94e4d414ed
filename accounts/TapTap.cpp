/*
 * Drives the TapTap Java helper through static calls and acts on the string codes that come back.
 * TapTapInit filters out some channels and records whether the Java class exists, TapTapAnti
 * stores the end callback and starts the check for the stored user id, and AntiState either
 * finishes the run or schedules another TapTapAnti. They share one TapState, so TapTapInit has to
 * come first: calls made through CallStatic are dropped while haveClass is false.
 */
#include "accounts/TapTap.h"

#include "accounts/AuthData.h"
#include "core/DelayCallAction.h"
#include "core/RunLocal.h"
#include "core/tools.h"
#include "facade/KSDK.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/java/bridge.h"

namespace K_SDK::RealName {

namespace {

struct TapState {
    bool isInit = false;
    bool haveClass = false;
    std::function<void()> antiEndCall;
    // Retries since the last 500 code. TapTapAnti must not reset it, because the delayed retries
    // go through that method too and would never reach the limit.
    int retries = 0;
};
TapState& S() {
    static Korvane::Core::RunLocal<TapState> state;
    return state.get();
}

// Gives false both when the class was not found and when Java throws; the exception ends here, so
// callers need no handler.
bool CallStatic(const char* method, const std::string& arg, bool withArg) {
    if (!S().haveClass) return false;
    try {
        if (withArg)
            java::CallStatic(TapTap::kJavaClass, method, arg);
        else
            java::CallStatic(TapTap::kJavaClass, method);
        return true;
    } catch (const java::JavaException& e) {
        engine::LogWarning(std::string("TapTap ") + method + ": " + e.what());
        return false;
    }
}

}  // namespace

void TapTap::Describe(engine::ClassBuilder<TapTap>& c) {
    c.handler("AntiState", &TapTap::AntiState)
        .handler("NativeLoginCallBack", &TapTap::NativeLoginCallBack);
}

bool TapTap::IsInit() {
    return S().isInit;
}

bool TapTap::TapTapInit(const std::string& clientID) {
    (void)Instance();
    TapState& s = S();
    const std::string name = KSDK::ChannelName();
    for (const char* skip : {"HYKB", "M4399", "MMY", "M233", "Oppo", "Vivo", "HuaWei", "Xiaomi"}) {
        if (name == skip) {
            engine::LogInfo("渠道[" + name + "]跳过TapTap初始化");
            s.isInit = false;
            return false;
        }
    }
    // Skipped channels return before this lookup, so in a fresh state haveClass stays false and
    // the later anti-addiction and pause calls do nothing.
    s.haveClass = static_cast<bool>(java::Runtime::Get().Find(kJavaClass));
    if (clientID.empty()) {
        engine::LogWarning("== TapTap ClientID is NULL");
        s.isInit = false;
        return false;
    }
    try {
        java::CallStatic(kJavaClass, "TapTapInit", clientID);
        s.isInit = true;
    } catch (const java::JavaException& e) {
        engine::LogWarning(std::string("初始化TapTap失败 ") + e.what());
        s.isInit = false;
    }
    return s.isInit;
}

void TapTap::TapTapAnti(std::function<void()> endCall) {
    (void)Instance();
    S().antiEndCall = std::move(endCall);
    CallStatic("TapTapAnti", GetUserID(), true);
}

std::string TapTap::GetUserID() {
    const std::string stored = engine::StoredSettings::GetString(kUserIdKey, "");
    if (!stored.empty()) return stored;
    std::string id;
    // The id is the md5 of the hex text of 32 random bytes. If no random bytes come, an empty id
    // is stored, which counts as missing, so the next call tries again.
    if (auto bytes = crypto::RandomBytes(32)) id = Tools::md5(crypto::HexEncode(*bytes));
    engine::StoredSettings::SetString(kUserIdKey, id);
    return id;
}

void TapTap::ResetUserID() {
    engine::StoredSettings::SetString(kUserIdKey, "");
}

// Retry 0 waits 1 s, 3 waits 8 s, 4 waits 16 s, and 5 would reach 32 s and is cut to 30 s. The
// loop stops once wait reaches 30, so a large retry cannot overflow it.
float TapTap::RetryDelay(int retry) {
    float wait = 1.0f;
    for (int i = 0; i < retry && wait < 30.0f; ++i)
        wait *= 2;
    return wait < 30.0f ? wait : 30.0f;
}

void TapTap::AntiState(const std::string& code) {
    engine::LogInfo("[NativeLog]" + code);
    TapState& s = S();
    const int value = Tools::Str2Int(code);
    if (value == 500) {
        s.retries = 0;
        // TapTap's own service enforces its minors' rule; the local one then sees an adult.
        if (s.antiEndCall) s.antiEndCall();
        AuthData::SaveAuthentication();
        return;
    }
    if (value != 1001 && value != 9002) return;
    if (s.retries >= kMaxRetries) {
        engine::LogWarning("TapTap anti-addiction: " + code + " again, no more retries");
        return;
    }
    // Only 1001 drops the stored id, so its retry runs under a newly made one; 9002 retries with
    // the same id.
    if (value == 1001) ResetUserID();
    // The old count picks the wait, so the five allowed retries wait 1, 2, 4, 8 and 16 s.
    const float wait = RetryDelay(s.retries++);
    // Copied and handed back to TapTapAnti because that call overwrites antiEndCall; passing
    // nothing would lose the caller's callback.
    auto end = s.antiEndCall;
    if (auto* delay = Korvane::Core::DelayCallAction::Instance())
        delay->DelayStart(wait, [end] { TapTapAnti(end); });
}

void TapTap::NativeLoginCallBack(const std::string& text) {
    if (text == "LoginCancel" || text == "LoginError") return;
    // Only a marker is logged, which keeps the login text itself out of the log.
    engine::LogInfo("== TapTap Login Info:" + std::string(text.size() > 0 ? "<received>" : ""));
}

void TapTap::OnApplicationPause(bool pause) {
    CallStatic(pause ? "leaveGame" : "enterGame", {}, false);
}

}  // namespace K_SDK::RealName
