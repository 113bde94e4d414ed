/*
 * Lets Java write to the engine log: Register hands Java a proxy, whose Invoke turns a call by
 * name into ShowLog.
 */
#include "facade/AndroidLog.h"

#include "platform/engine/log.h"

namespace K_SDK {

void AndroidLog::ShowLog(const std::string& str) {
    engine::LogInfo("[NativeLog]" + str);
}

// Both name and argument count must match; anything else is thrown back as a missing method.
java::Value AndroidLog::Invoke(std::string_view method, const java::Args& args) {
    if (method == "ShowLog" && args.size() == 1) {
        ShowLog(java::As<std::string>(args[0], method));
        return {};
    }
    throw java::JavaException("java.lang.NoSuchMethodError: " + std::string(kInterface) + "." +
                              std::string(method));
}

bool AndroidLog::Register() {
    try {
        java::CallStatic(kAppTools, "regLog", std::shared_ptr<java::Proxy>(new AndroidLog()));
        return true;
    } catch (const java::JavaException&) {
        return false;
    }
}

}  // namespace K_SDK
