// The simulated Java classes of the accounts: the Google sign-in helper, the Play Games
// helper, the TapTap helper, and the app utilities with a real exit and a guarded web view.
// Java answers come as string messages sent from a Java thread of the class's own, delivered
// on the main thread by the pump.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"

namespace java {

// com.korvane.sdk.AppUtils with "exitGame" asking the frame loop to stop, and "ShowWeb"
// opening only http and https addresses (through an argument vector, never a shell) when the
// desktop window allows it.
class SimAccountAppUtils : public SimAppUtils {
  public:
    // Whether ShowWeb may start the desktop's browser; off by default, so tests and headless
    // runs open nothing.
    static bool& OpenInBrowser();
    static bool IsWebAddress(const std::string& url);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
};

// com.korvane.googleauth.GoogleLogin: "Init", "OnSignIn"; the sign-in answers
// "GoogleAuthAdapter".NativeCallBack with the scripted account text.
class SimGoogleLogin : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.googleauth.GoogleLogin";
    SimGoogleLogin() : SimClass(kName) {}
    void SetAccount(std::string json);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    std::mutex lock_;
    std::string account_ = R"({"id":"sim-google-account"})";
};

// com.korvane.google.PlayGamesServers: "Init" answers "PGS".NativeCall with the player id.
class SimPlayGamesServers : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.google.PlayGamesServers";
    SimPlayGamesServers() : SimClass(kName) {}
    void SetPlayerId(std::string id);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    std::mutex lock_;
    std::string playerId_ = "sim-player";
};

// com.korvane.taptap.TapTapLogin (statics): "TapTapAnti" answers "TapTap".AntiState with the
// next scripted code (the last repeating; "500" when none).
class SimTapTapLogin : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.taptap.TapTapLogin";
    SimTapTapLogin() : SimClass(kName) {}
    void SetAntiCodes(std::vector<std::string> codes);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    std::mutex lock_;
    std::vector<std::string> codes_;
    std::size_t next_ = 0;
};

// Registers the four classes (replacing the plain app utilities).
void RegisterAccountClasses();

}  // namespace java
