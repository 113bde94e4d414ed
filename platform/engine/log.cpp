/*
 * Passes each log line to the registered listeners, on the thread that writes it. One hub for the
 * whole process holds the listeners under a mutex. LogCapture registers such a listener and
 * gathers the lines in a state of its own with a second mutex, so lines can be written and read on
 * different threads.
 */
#include "platform/engine/log.h"

#include <algorithm>
#include <utility>

namespace engine {
namespace {

struct Hub {
    std::mutex mutex;
    std::vector<std::pair<int, LogHub::Listener>> listeners;
    int nextId = 1;
};

// Built on first use, so it is ready even for a line logged while other static objects are being
// constructed.
Hub& hub() {
    static Hub instance;
    return instance;
}

}  // namespace

const char* LogTypeName(LogType type) {
    switch (type) {
        case LogType::Log:
            return "Log";
        case LogType::Warning:
            return "Warning";
        case LogType::Error:
            return "Error";
        case LogType::Assert:
            return "Assert";
        case LogType::Exception:
            return "Exception";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "Log";
}

int LogHub::AddListener(Listener listener) {
    std::lock_guard lock(hub().mutex);
    // Ids count up from 1 and are not handed out again on removal, so a stale id can't remove a
    // newer listener.
    int id = hub().nextId++;
    hub().listeners.emplace_back(id, std::move(listener));
    return id;
}

// An unknown id removes nothing. A Write on another thread that has already copied the list may
// still call the listener after this returns.
void LogHub::RemoveListener(int id) {
    std::lock_guard lock(hub().mutex);
    auto& l = hub().listeners;
    l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }),
            l.end());
}

void LogHub::Write(LogType type, std::string_view text, std::string_view stack) {
    LogLine line{type, std::string(text), std::string(stack)};
    std::vector<Listener> copy;
    {
        std::lock_guard lock(hub().mutex);
        copy.reserve(hub().listeners.size());
        for (auto& [id, l] : hub().listeners)
            copy.push_back(l);
    }
    // Called outside the lock so a listener may write lines or remove itself.
    for (auto& l : copy)
        l(line);
}

void LogInfo(std::string_view text) {
    LogHub::Write(LogType::Log, text);
}
void LogWarning(std::string_view text) {
    LogHub::Write(LogType::Warning, text);
}
void LogError(std::string_view text) {
    LogHub::Write(LogType::Error, text);
}
void LogException(std::string_view what, std::string_view where) {
    LogHub::Write(LogType::Exception, what, where);
}

LogCapture::LogCapture() : state_(std::make_shared<State>()) {
    // Captures the shared state rather than this: a Write already under way may call the listener
    // after the capture is destroyed, and its copy keeps the state alive until then.
    id_ = LogHub::AddListener([state = state_](const LogLine& line) {
        std::lock_guard lock(state->mutex);
        state->lines.push_back(line);
    });
}

LogCapture::~LogCapture() {
    LogHub::RemoveListener(id_);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
        return l.text.find(fragment) != std::string::npos;
    });
}

bool LogCapture::Contains(LogType type, std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    return std::any_of(state_->lines.begin(), state_->lines.end(), [&](const LogLine& l) {
        return l.type == type && l.text.find(fragment) != std::string::npos;
    });
}

// Drops the lines so far; the listener stays registered and goes on gathering.
void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace engine
