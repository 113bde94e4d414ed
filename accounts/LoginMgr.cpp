/*
 * Routes a login request to the bridge registered for its account type and carries the answer back
 * to the caller. LoginMgr hands each bridge a callback at registration; a bridge reports an id
 * through LoginSucCall, which reaches LoginMgr::LoginCallBack and then the callback given to
 * Login. Google sign-in goes through GoogleAuthAdapter, whose Java answer arrives in
 * NativeCallBack. PGS works apart from this path and stores a player id in the user data. Google
 * and PGS both start their Java side two seconds late.
 */
#include "accounts/LoginMgr.h"

#include <mutex>

#include "core/DelayCallAction.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/platform.h"
#include "core/tools.h"
#include "net/UserData.h"
#include "platform/engine/log.h"
#include "platform/java/bridge.h"

namespace Korvane::Login {

std::string LoginTypeName(LoginType type) {
    switch (type) {
        case LoginType::None:
            return "None";
        case LoginType::Guest:
            return "Guest";
        case LoginType::WeChat:
            return "WeChat";
        case LoginType::Apple:
            return "Apple";
        case LoginType::Google:
            return "Google";
        case LoginType::Facebook:
            return "Facebook";
    }
    // A value outside the enum still gives readable text, its number, for the warning in Login.
    return std::to_string(static_cast<int>(type));
}

// emplace does not overwrite, so a type that already has a bridge keeps it. The callback asks for
// the manager when the answer arrives instead of holding a pointer, and an answer that finds no
// manager is dropped.
void LoginMgr::Register(LoginType type, std::shared_ptr<IAppLogin> login) {
    if (!login) return;
    dicLogins_.emplace(type, login);
    login->Init([](bool ok, const LoginInfo* info) {
        if (LoginMgr* m = Instance()) m->LoginCallBack(ok, info);
    });
}

IAppLogin* LoginMgr::Find(LoginType type) const {
    auto it = dicLogins_.find(type);
    return it == dicLogins_.end() ? nullptr : it->second.get();
}

// One callback slot serves all types, so a new request replaces the callback of one still waiting.
// It is stored before the lookup, so a type without a bridge can be answered at once with false
// and no info.
void LoginMgr::Login(LoginType type, AuthResult loginCallBack) {
    loginCallBack_ = std::move(loginCallBack);
    if (IAppLogin* login = Find(type)) {
        login->Login();
        return;
    }
    engine::LogWarning("未发现登录类型:" + LoginTypeName(type) + "的桥接脚本");
    if (loginCallBack_) loginCallBack_(false, nullptr);
}

void LoginMgr::LoginCallBack(bool success, const LoginInfo* info) {
    if (loginCallBack_) loginCallBack_(success, info);
}

void LoginMgr::Logout(LoginType type) {
    if (IAppLogin* login = Find(type)) login->Logout();
}

// The callback is stored at once but the adapter starts after kStartDelay. A Login before then
// reaches SignIn uninitialised, which logs an error and gives no answer.
void GoogleLogin::Init(AuthResult authSucCall) {
    authResultCall_ = std::move(authSucCall);
    if (auto* delay = Korvane::Core::DelayCallAction::Instance())
        delay->DelayStart(kStartDelay, [this] {
            if (GoogleAuthAdapter* a = GoogleAuthAdapter::Instance())
                a->Init([this](const std::string& id) { LoginSucCall(id); });
        });
}

void GoogleLogin::Login() {
    if (GoogleAuthAdapter* a = GoogleAuthAdapter::Instance()) a->SignIn();
}

// An empty id means a failed login. The info lives on the stack, so receivers must copy what they
// need before returning; the pointer is dead afterwards.
void GoogleLogin::LoginSucCall(const std::string& openID) {
    if (!authResultCall_) return;
    if (openID.empty()) {
        authResultCall_(false, nullptr);
        return;
    }
    const LoginInfo info{LoginType::Google, openID};
    authResultCall_(true, &info);
}

void GoogleAuthAdapter::Describe(engine::ClassBuilder<GoogleAuthAdapter>& c) {
    c.handler("NativeCallBack", &GoogleAuthAdapter::NativeCallBack);
}

// The helper is kept only after its own Init succeeds. init_ is set even when Java throws, so
// SignIn can tell "not started yet", an error, from "no helper", a quiet return.
void GoogleAuthAdapter::Init(std::function<void(const std::string&)> authResultCall) {
    authResultCall_ = std::move(authResultCall);
    try {
        auto object = java::New(javaClass);
        object->Call<void>("Init");
        androidCall_ = object;
    } catch (const java::JavaException& e) {
        engine::LogWarning(std::string(TAG) + " ==androidCall is NULL: " + e.what());
    }
    init_ = true;
}

void GoogleAuthAdapter::SignIn() {
    if (!init_) {
        engine::LogError("还未初始化");
        return;
    }
    // The header holds the helper as shared_ptr<void>; casting back is valid because Init stores
    // nothing but a Java object there.
    auto object = std::static_pointer_cast<java::Object>(androidCall_);
    if (!object) return;
    try {
        object->Call<void>("OnSignIn");
    } catch (const java::JavaException& e) {
        engine::LogWarning(std::string(TAG) + " OnSignIn: " + e.what());
    }
}

// The id is "gp_" plus the hash of the whole message, so the same text gives the same id and any
// changed byte gives another. Empty input is passed on empty, which GoogleLogin treats as failure.
void GoogleAuthAdapter::NativeCallBack(const std::string& jsonStr) {
    if (!authResultCall_) return;
    authResultCall_(jsonStr.empty() ? std::string() : "gp_" + K_SDK::Tools::md5(jsonStr));
}

FacebookAuthAdapter::FBLogin& FacebookAuthAdapter::Plugin() {
    static FBLogin plugin;
    return plugin;
}

// Without a plug-in this returns with no answer, so the caller's callback is not run. Standard
// exceptions from the plug-in are logged and stop here.
void FacebookAuthAdapter::Login() {
    const FBLogin& plugin = Plugin();
    if (!plugin) return;
    try {
        plugin([this](const std::string& id) { LoginSucCall(id); });
    } catch (const std::exception& e) {
        engine::LogWarning(std::string("FBLogin: ") + e.what());
    }
}

void FacebookAuthAdapter::LoginSucCall(const std::string& openID) {
    if (!authResultCall_) return;
    if (openID.empty()) {
        authResultCall_(false, nullptr);
        return;
    }
    const LoginInfo info{LoginType::Facebook, openID};
    authResultCall_(true, &info);
}

}  // namespace Korvane::Login

namespace Korvane::GooglePGS {

namespace {

// A missing resource, unreadable JSON, or an absent or non-string entry all give an empty string,
// which PGS::Init takes as not configured.
std::string PGSID() {
    auto text = Korvane::Core::LoadTextResource("PGSIDAsset");
    if (!text) return {};
    const auto j = Korvane::Core::Json::parse(*text, nullptr, false);
    if (!j.is_object()) return {};
    auto it = j.find("GooglePlayGameServerID");
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

void PGS::Describe(engine::ClassBuilder<PGS>& c) {
    c.handler("NativeCall", &PGS::NativeCall);
}

// The holder is requested before the delay and looked up again after it, since it may be gone by
// then. With no configured id the device id stands in as the player id and Java is not started.
void PGS::Init() {
    (void)Instance();
    if (auto* delay = Korvane::Core::DelayCallAction::Instance())
        delay->DelayStart(2.0f, [] {
            PGS* pgs = Instance();
            if (!pgs) return;
            if (PGSID().empty()) {
                pgs->NativeCall(K_SDK::Tools::GetDeviceID());
                return;
            }
            try {
                java::New(kJavaClass)->Call<void>("Init");
            } catch (const java::JavaException& e) {
                engine::LogWarning(std::string("Google PlayGamesServers ==javaClass is NULL: ") +
                                   e.what());
            }
        });
}

// The first non-empty id wins: once playid is set, later messages change neither it nor the user
// data.
void PGS::NativeCall(const std::string& id) {
    if (!playid.empty()) return;
    playid = id;
    K_SDK::UserData::GetData().SetPGSID(id);
}

// The types are registered before the hook is added, as the hook asks for the LoginMgr and PGS
// instances.
void InstallLoginBridges() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = engine::TypeRegistry::Get();
        r.Register<Korvane::Login::LoginMgr>();
        r.Register<Korvane::Login::GoogleAuthAdapter>();
        r.Register<PGS>();
        r.AddStartupHook(engine::StartupMoment::AfterSceneLoad, "LoginMgr.Register", [] {
            using namespace Korvane::Login;
            if (LoginMgr* m = LoginMgr::Instance()) {
                m->Register(LoginType::Google, std::make_shared<GoogleLogin>());
                m->Register(LoginType::Facebook, std::make_shared<FacebookAuthAdapter>());
            }
            PGS::Init();
        });
    });
}

}  // namespace Korvane::GooglePGS
