// The native log proxy: Java's com.korvane.sdk.AndroidLog, through which the maker's Java side
// writes lines into the game's log. Java calls it on a Java thread.
#pragma once

#include <string>

#include "platform/java/bridge.h"

namespace K_SDK {

class AndroidLog : public java::Proxy {
  public:
    static constexpr const char* kInterface = "com.korvane.sdk.AndroidLog";
    static constexpr const char* kAppTools = "com.korvane.sdk.AppTools";

    AndroidLog() : java::Proxy(kInterface) {}

    // Any thread: the log hub is thread-safe and writes nothing else.
    void ShowLog(const std::string& str);
    java::Value Invoke(std::string_view method, const java::Args& args) override;

    // Makes a proxy and hands it to AppTools' static "regLog"; an error there (no Java class,
    // not Android) is ignored. True when Java took it.
    static bool Register();
};

}  // namespace K_SDK
