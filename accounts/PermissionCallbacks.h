// The receiver of the platform's permission results: the Java side calls it on its own thread,
// so adding, removing and firing handlers share one lock.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/java/bridge.h"

namespace K_SDK::RealName {

class PermissionCallbacks : public java::Proxy {
  public:
    static constexpr const char* kInterface = "com.korvane.engine.PermissionCallbacks";
    using Handler = std::function<void(const std::string&)>;

    // One event: handlers keyed by the token Add returns.
    class Event {
      public:
        int Add(Handler handler);
        void Remove(int token);
        bool Empty() const;
        void Invoke(const std::string& permission) const;

      private:
        mutable std::mutex mutex_;
        std::map<int, Handler> handlers_;
        int next_ = 0;
    };

    PermissionCallbacks() : java::Proxy(kInterface) {}

    Event PermissionGranted;
    Event PermissionDenied;
    Event PermissionDeniedAndDontAskAgain;

    // "onPermissionGranted", "onPermissionDenied", "onPermissionDeniedAndDontAskAgain", each
    // with the permission name; a denial for good nobody listens to counts as a denial.
    java::Value Invoke(std::string_view method, const java::Args& args) override;
};

}  // namespace K_SDK::RealName
