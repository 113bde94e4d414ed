// The login bridges: a registry keyed by account kind, Google sign-in through the maker's Java
// helper, Facebook login through a named plug-in, and the Play Games holder that supplies a
// player id to the user record. Java answers arrive as string messages on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/MonoSingleton.h"
#include "platform/engine/registry.h"

namespace Korvane::Login {

enum class LoginType { None = -1, Guest = 1, WeChat = 2, Apple = 3, Google = 4, Facebook = 5 };
std::string LoginTypeName(LoginType type);

struct LoginInfo {
    LoginType loginType = LoginType::None;
    std::string LoginID;
};

using AuthResult = std::function<void(bool, const LoginInfo*)>;

class IAppLogin {
  public:
    virtual ~IAppLogin() = default;
    virtual void Init(AuthResult authSucCall) = 0;
    virtual void Login() = 0;
    virtual void Logout() = 0;
};

class LoginMgr : public Korvane::Core::MonoSingleton<LoginMgr> {
    ENGINE_TYPE(LoginMgr, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<LoginMgr>&) {}
    void Register(LoginType type, std::shared_ptr<IAppLogin> login);
    void Login(LoginType type, AuthResult loginCallBack);
    void LoginCallBack(bool success, const LoginInfo* info);
    void Logout(LoginType type);
    IAppLogin* Find(LoginType type) const;

  private:
    std::map<LoginType, std::shared_ptr<IAppLogin>> dicLogins_;
    AuthResult loginCallBack_;
};

class GoogleLogin : public IAppLogin {
  public:
    static constexpr float kStartDelay = 2.0f;
    void Init(AuthResult authSucCall) override;
    void Login() override;
    void Logout() override {}
    void LoginSucCall(const std::string& openID);

  private:
    AuthResult authResultCall_;
};

class GoogleAuthAdapter : public Korvane::Core::MonoSingleton<GoogleAuthAdapter> {
    ENGINE_TYPE(GoogleAuthAdapter, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{
        "K_SDK/GoogleAuthAdapter"};
    static constexpr const char* TAG = "GoogleAuthAdapter";
    static constexpr const char* javaClass = "com.korvane.googleauth.GoogleLogin";
    static void Describe(engine::ClassBuilder<GoogleAuthAdapter>& c);

    void Init(std::function<void(const std::string&)> authResultCall);
    void SignIn();
    void NativeCallBack(const std::string& jsonStr);
    bool IsInit() const { return init_; }

  private:
    std::shared_ptr<void> androidCall_;
    bool init_ = false;
    std::function<void(const std::string&)> authResultCall_;
};

class FacebookAuthAdapter : public IAppLogin {
  public:
    // The FBLogin plug-in: takes the id callback. Empty: no Facebook SDK, no answer.
    using FBLogin = std::function<void(std::function<void(const std::string&)>)>;
    static FBLogin& Plugin();
    void Init(AuthResult authSucCall) override { authResultCall_ = std::move(authSucCall); }
    void Login() override;
    void Logout() override {}
    void LoginSucCall(const std::string& openID);

  private:
    AuthResult authResultCall_;
};

}  // namespace Korvane::Login

namespace Korvane::GooglePGS {

class PGS : public Korvane::Core::MonoSingleton<PGS> {
    ENGINE_TYPE(PGS, engine::Component)
  public:
    static constexpr Korvane::Core::MonoSingletonAttribute kMonoSingleton{"K_SDK/PGS"};
    static constexpr const char* kJavaClass = "com.korvane.google.PlayGamesServers";
    static void Describe(engine::ClassBuilder<PGS>& c);
    static void Init();
    void NativeCall(const std::string& id);
    std::string playid;
};

// Registers the bridges' types and their start after the first scene load, once a process.
void InstallLoginBridges();

}  // namespace Korvane::GooglePGS
