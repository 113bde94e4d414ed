// The log hub: every log line of the program, from any thread, goes to the listeners.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error, Assert, Exception };

const char* LogTypeName(LogType type);

struct LogLine {
    LogType type;
    std::string text;
    std::string stack;
};

class LogHub {
  public:
    using Listener = std::function<void(const LogLine&)>;

    // Listeners are called on the thread that wrote the line.
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    static void Write(LogType type, std::string_view text, std::string_view stack = {});
};

void LogInfo(std::string_view text);
void LogWarning(std::string_view text);
void LogError(std::string_view text);
void LogException(std::string_view what, std::string_view where);

// Collects every line written while it lives; for tests.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    bool Contains(std::string_view fragment) const;
    bool Contains(LogType type, std::string_view fragment) const;
    void Clear();

  private:
    struct State {
        std::mutex mutex;
        std::vector<LogLine> lines;
    };
    // Shared with the listener, which another thread may be running while this dies.
    std::shared_ptr<State> state_;
    int id_;
};

}  // namespace engine
