// The on-screen log console: every line of the log hub, in a movable window over the top
// quarter of the screen, opening by itself on the first error. Lines may be written on any
// thread; they wait in a locked queue and join the list on the main thread, each frame. The
// list keeps the newest kMaxLogs lines and counts the ones it let go.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/engine/gui.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace Korvane::Develope {

class LogToScreen : public engine::Component {
    ENGINE_TYPE(LogToScreen, engine::Component)
  public:
    static constexpr std::size_t kMaxLogs = 1000;

    struct Log {
        std::string message;
        std::string stackTrace;
        engine::LogType type = engine::LogType::Log;
    };

    static void Describe(engine::ClassBuilder<LogToScreen>&) {}

    void Awake() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    // Any thread: queued for the main thread.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    // Main thread: the queued lines join the list (the GUI step does it too).
    void Drain();

    void DrawConsoleWindow(int windowID);
    void DrawLogsList();
    void DrawToolbar();

    // What the list shows now, in order, after collapse: each entry's text and colour.
    struct Shown {
        std::string text;
        engine::Color color;
    };
    std::vector<Shown> ShownLines() const;
    // The text an entry shows: an error with its stack trace, every other kind without.
    static std::string EntryText(const Log& log);

    const std::deque<Log>& logs() const { return logs_; }
    std::size_t droppedCount() const { return dropped_; }
    bool windowShown() const { return m_DrawWindow; }
    void set_windowShown(bool shown) { m_DrawWindow = shown; }

    std::map<engine::LogType, engine::Color> logTypeColors;
    engine::Vector2 scrollPosition;
    bool collapse = false;

    static engine::Rect windowRect;
    static const engine::GuiContent clearLabel;
    static const engine::GuiContent collapseLabel;
    static const engine::GuiContent closeLabel;

  private:
    struct Queue {
        std::mutex mutex;
        std::vector<Log> pending;
    };
    void Append(Log log);

    // Shared with the hub's listener, which another thread may be running while this dies.
    std::shared_ptr<Queue> queue_ = std::make_shared<Queue>();
    int listener_ = -1;
    std::deque<Log> logs_;
    std::size_t dropped_ = 0;
    bool m_DrawWindow = true;
};

}  // namespace Korvane::Develope
