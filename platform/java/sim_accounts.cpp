/*
 * Answers Java calls to the account classes by matching the method name together with its argument
 * signature. A match returns a value even when nothing happened; no match returns nullopt, except
 * in the app utilities, which pass the call on to SimAppUtils. Scripted answers are set through
 * the setters and shared under each class's lock_. They are copied out under that lock and then
 * sent from a short-lived thread, which is joined, so the message has been sent before the call
 * returns.
 */
#include "platform/java/sim_accounts.h"

#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace java {

namespace {

// Sends from a Java thread of its own, as the helpers answer from their SDK's threads.
void AnswerFromJavaThread(std::string object, std::string method, std::string message) {
    // Capturing by reference works only because join keeps the parameters alive until the thread
    // has finished.
    std::thread([&] { SendMessageFromJava(object, method, message); }).join();
}

bool Fits(const Args& args, std::string_view signature) {
    return FitsSignature(args, signature);
}

}  // namespace

bool& SimAccountAppUtils::OpenInBrowser() {
    static bool open = false;
    return open;
}

bool SimAccountAppUtils::IsWebAddress(const std::string& url) {
    const bool scheme = url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
    if (!scheme) return false;
    for (unsigned char ch : url)
        if (ch <= ' ' || ch == 0x7f) return false;
    return true;
}

std::optional<Value> SimAccountAppUtils::Answer(Object* self, std::string_view method,
                                                const Args& args) {
    if (method == "exitGame" && Fits(args, "")) {
        if (engine::Engine* e = engine::Engine::Current()) e->Quit();
        return Value{};
    }
    if (method == "ShowWeb" && Fits(args, "S")) {
        // The signature "S" also accepts null, so get_if is used and a null argument takes the
        // warning path.
        const std::string* url = std::get_if<std::string>(&args[0]);
        if (!url || !IsWebAddress(*url)) {
            engine::LogWarning("ShowWeb: only http and https addresses are opened");
            return Value{};
        }
        if (OpenInBrowser()) {
            const pid_t child = fork();
            if (child == 0) {
                char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url->c_str()),
                                nullptr};
                execvp("xdg-open", argv);
                // _exit skips the exit handlers and buffered output copied from the parent, which
                // exit would run a second time in the child.
                _exit(127);
            }
            if (child > 0) waitpid(child, nullptr, WNOHANG);
        }
        return Value{};
    }
    // SimAppUtils also accepts "exitGame" and "ShowWeb" but does nothing for them, so the cases
    // above must come first.
    return SimAppUtils::Answer(self, method, args);
}

void SimGoogleLogin::SetAccount(std::string json) {
    std::lock_guard guard(lock_);
    account_ = std::move(json);
}

std::optional<Value> SimGoogleLogin::Answer(Object* /*self*/, std::string_view method,
                                            const Args& args) {
    if (method == "Init" && Fits(args, "")) return Value{};
    if (method == "OnSignIn" && Fits(args, "")) {
        std::string account;
        {
            // The lock covers only the copy, so it is not held while waiting for the sending
            // thread.
            std::lock_guard guard(lock_);
            account = account_;
        }
        AnswerFromJavaThread("GoogleAuthAdapter", "NativeCallBack", account);
        return Value{};
    }
    return std::nullopt;
}

void SimPlayGamesServers::SetPlayerId(std::string id) {
    std::lock_guard guard(lock_);
    playerId_ = std::move(id);
}

std::optional<Value> SimPlayGamesServers::Answer(Object* /*self*/, std::string_view method,
                                                 const Args& args) {
    if (method == "Init" && Fits(args, "")) {
        std::string id;
        {
            std::lock_guard guard(lock_);
            id = playerId_;
        }
        AnswerFromJavaThread("PGS", "NativeCall", id);
        return Value{};
    }
    return std::nullopt;
}

void SimTapTapLogin::SetAntiCodes(std::vector<std::string> codes) {
    std::lock_guard guard(lock_);
    codes_ = std::move(codes);
    // A new script starts again from its first code.
    next_ = 0;
}

std::optional<Value> SimTapTapLogin::Answer(Object* self, std::string_view method,
                                            const Args& args) {
    if (self) return std::nullopt;
    if (method == "TapTapInit" && Fits(args, "S")) return Value{};
    if (method == "TapTapAnti" && Fits(args, "S")) {
        std::string code = "500";
        {
            std::lock_guard guard(lock_);
            if (!codes_.empty()) {
                // With codes {"a", "b"} successive calls use indices 0, 1, 1. The empty check
                // above matters because size() - 1 would wrap round on an empty list.
                code = codes_[std::min(next_, codes_.size() - 1)];
                ++next_;
            }
        }
        AnswerFromJavaThread("TapTap", "AntiState", code);
        return Value{};
    }
    if ((method == "leaveGame" || method == "enterGame" || method == "TapTapLogin" ||
         method == "GetAccessToken" || method == "GetCurrentProfile") &&
        Fits(args, ""))
        return Value{};
    return std::nullopt;
}

void RegisterAccountClasses() {
    Runtime& r = Runtime::Get();
    r.Register(std::make_shared<SimAccountAppUtils>());
    r.Register(std::make_shared<SimGoogleLogin>());
    r.Register(std::make_shared<SimPlayGamesServers>());
    r.Register(std::make_shared<SimTapTapLogin>());
}

}  // namespace java
