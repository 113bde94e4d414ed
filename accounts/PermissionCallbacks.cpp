/*
 * Turns the Java side's permission results into events. Invoke checks the arguments, picks an
 * event by method name and passes on the permission name; each Event guards its own handlers with
 * its own mutex.
 */
#include "accounts/PermissionCallbacks.h"

#include <vector>

#include "platform/engine/log.h"

namespace K_SDK::RealName {

// Tokens count up from 1. An empty handler still gets a token but is not stored, so Invoke cannot
// call an empty function, and removing that token does nothing.
int PermissionCallbacks::Event::Add(Handler handler) {
    std::lock_guard lock(mutex_);
    const int token = ++next_;
    if (handler) handlers_.emplace(token, std::move(handler));
    return token;
}

void PermissionCallbacks::Event::Remove(int token) {
    std::lock_guard lock(mutex_);
    handlers_.erase(token);
}

bool PermissionCallbacks::Event::Empty() const {
    std::lock_guard lock(mutex_);
    return handlers_.empty();
}

void PermissionCallbacks::Event::Invoke(const std::string& permission) const {
    // Copied out so a handler may add or remove handlers without taking the lock again.
    std::vector<Handler> copy;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [token, handler] : handlers_)
            copy.push_back(handler);
    }
    // Handlers run in the order they were added, on the calling thread. One removed during the
    // round still runs if it was already copied, so what it captures must outlive that call.
    for (const Handler& handler : copy)
        handler(permission);
}

java::Value PermissionCallbacks::Invoke(std::string_view method, const java::Args& args) {
    // Anything but exactly one string argument is ignored with a warning, before the method name
    // is looked at.
    const std::string* name = args.size() == 1 ? std::get_if<std::string>(&args[0]) : nullptr;
    if (!name) {
        engine::LogWarning("PermissionCallbacks: " + std::string(method) +
                           " without a permission name, ignored");
        return {};
    }
    if (method == "onPermissionGranted") {
        PermissionGranted.Invoke(*name);
    } else if (method == "onPermissionDenied") {
        PermissionDenied.Invoke(*name);
    } else if (method == "onPermissionDeniedAndDontAskAgain") {
        if (PermissionDeniedAndDontAskAgain.Empty())
            PermissionDenied.Invoke(*name);
        else
            PermissionDeniedAndDontAskAgain.Invoke(*name);
    } else {
        throw java::JavaException(std::string(kInterface) + " has no method " +
                                  std::string(method));
    }
    return {};
}

}  // namespace K_SDK::RealName
