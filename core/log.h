// The service layer's logging front end. Informational lines are dropped; warnings and errors
// always reach the engine's log, tagged ones as "===[tag]==:  message".
#pragma once

#include <concepts>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

namespace K_SDK {

class Log {
  public:
    template <class... A>
    static void i(const A&...) {}

    template <class M>
    static void w(const M& message) {
        Warn(Text(message));
    }
    template <class M>
    static void w(std::string_view tag, const M& message) {
        Warn(Tagged(tag, Text(message)));
    }
    template <class M>
    static void e(const M& message) {
        Error(Text(message));
    }
    template <class M>
    static void e(std::string_view tag, const M& message) {
        Error(Tagged(tag, Text(message)));
    }
    // An error line, in debug builds only.
    template <class M>
    static void report(const M& message) {
        if (DebugOn()) e(message);
    }

  private:
    template <class M>
    static std::string Text(const M& message) {
        if constexpr (std::convertible_to<const M&, std::string_view>) {
            if constexpr (std::is_pointer_v<M>)
                if (!message) return {};
            return std::string(std::string_view(message));
        } else if constexpr (std::same_as<M, bool>) {
            return message ? "True" : "False";
        } else {
            std::ostringstream out;
            out << message;
            return out.str();
        }
    }
    static std::string Tagged(std::string_view tag, std::string_view message);
    static void Warn(std::string_view text);
    static void Error(std::string_view text);
    static bool DebugOn();
};

}  // namespace K_SDK
