/*
 * Gathers the log hub's lines and draws them in a console window with a scrolling list and a
 * toolbar. The listener set in Awake only pushes into the locked queue; Update and OnGUI call
 * Drain, which moves the lines through Append into logs_. The list, the dropped count and the
 * window flag have no lock, so only the main thread may touch them.
 */
#include "devtools/LogToScreen.h"

#include "devtools/DevelopeManager.h"
#include "platform/engine/engine.h"
#include "platform/engine/input.h"

namespace Korvane::Develope {

engine::Rect LogToScreen::windowRect;
const engine::GuiContent LogToScreen::clearLabel("Clear", "Clear the contents of the console.");
const engine::GuiContent LogToScreen::collapseLabel("Collapse", "Hide repeated messages.");
const engine::GuiContent LogToScreen::closeLabel("Close", "Hide Consolo.");

void LogToScreen::Awake() {
    logTypeColors = {
        {engine::LogType::Assert, engine::Color::White()},
        {engine::LogType::Error, {1, 0, 0, 1}},
        {engine::LogType::Exception, {1, 0, 0, 1}},
        {engine::LogType::Log, engine::Color::White()},
        {engine::LogType::Warning, {1, 0.92156863f, 0.015686275f, 1}},
    };
    // The listener holds the queue weakly and never touches this object. If it runs after the
    // console is gone, lock() gives null and the line is let go; while it runs, q keeps the mutex
    // alive.
    std::weak_ptr<Queue> queue = queue_;
    listener_ = engine::LogHub::AddListener([queue](const engine::LogLine& line) {
        if (auto q = queue.lock()) {
            std::lock_guard lock(q->mutex);
            q->pending.push_back({line.text, line.stack, line.type});
        }
    });
    const engine::ScreenState& screen = engine::Engine::Get().screen();
    windowRect = {0, 0, static_cast<float>(screen.width), static_cast<float>(screen.height) / 4};
}

// -1 means no listener, so a second call, or one without Awake before it, removes nothing.
void LogToScreen::OnDestroy() {
    if (listener_ >= 0) engine::LogHub::RemoveListener(listener_);
    listener_ = -1;
}

void LogToScreen::HandleLog(const std::string& message, const std::string& stackTrace,
                            engine::LogType type) {
    std::lock_guard lock(queue_->mutex);
    queue_->pending.push_back({message, stackTrace, type});
}

void LogToScreen::Drain() {
    std::vector<Log> lines;
    {
        // Only the swap is done under the lock, so writers on other threads wait briefly and
        // Append runs unlocked. Lines that arrive meanwhile join at the next Drain.
        std::lock_guard lock(queue_->mutex);
        lines.swap(queue_->pending);
    }
    for (Log& l : lines)
        Append(std::move(l));
}

// An error or exception brings back a window the user has closed; other kinds leave it hidden.
void LogToScreen::Append(Log log) {
    if (!m_DrawWindow &&
        (log.type == engine::LogType::Error || log.type == engine::LogType::Exception))
        m_DrawWindow = true;
    logs_.push_back(std::move(log));
    // With 1000 lines held, the next one pushes out the oldest and dropped_ grows by one.
    while (logs_.size() > kMaxLogs) {
        logs_.pop_front();
        ++dropped_;
    }
}

// Lines are gathered in every run and also while the window is hidden; only the F3 key needs a
// developer run.
void LogToScreen::Update() {
    Drain();
    if (DevelopeManager::DeveloperRun() && engine::Input::GetKeyDown(engine::KeyCode::F3))
        m_DrawWindow = !m_DrawWindow;
}

std::string LogToScreen::EntryText(const Log& log) {
    if (log.type == engine::LogType::Error) return log.message + "\n" + log.stackTrace;
    return log.message;
}

// Collapse compares each message with the one just before it in the list, so A A B A shows as A B
// A. The type is not compared: the first line of a repeated group gives the colour.
std::vector<LogToScreen::Shown> LogToScreen::ShownLines() const {
    std::vector<Shown> shown;
    for (std::size_t i = 0; i < logs_.size(); ++i) {
        if (collapse && i > 0 && logs_[i].message == logs_[i - 1].message) continue;
        auto colour = logTypeColors.find(logs_[i].type);
        shown.push_back({EntryText(logs_[i]),
                         colour != logTypeColors.end() ? colour->second : engine::Color::White()});
    }
    return shown;
}

void LogToScreen::OnGUI() {
    Drain();
    // These sizes go on the skin that Gui hands out, before the hidden check, so they are set even
    // while the window is not drawn.
    engine::GuiSkin& skin = engine::Gui::skin();
    skin.label.fontSize = 30;
    skin.button.fontSize = 40;
    skin.toggle.fontSize = 40;
    skin.verticalScrollbar.fixedWidth = 50;
    skin.verticalScrollbarThumb.fixedWidth = 50;
    skin.horizontalScrollbar.fixedHeight = 50;
    skin.horizontalScrollbarThumb.fixedHeight = 50;
    skin.toggle.fixedWidth = 200;
    if (!m_DrawWindow) return;
    // The returned rectangle is stored so that a dragged window stays where it was put.
    windowRect = engine::GuiLayout::Window(1, windowRect, engine::GuiContent("Console"),
                                           [this](int id) { DrawConsoleWindow(id); });
}

void LogToScreen::DrawConsoleWindow(int) {
    DrawLogsList();
    DrawToolbar();
}

void LogToScreen::DrawLogsList() {
    scrollPosition = engine::GuiLayout::BeginScrollView(scrollPosition);
    if (dropped_ > 0)
        engine::GuiLayout::Label(
            engine::GuiContent(std::to_string(dropped_) + " earlier lines dropped"));
    const engine::Color before = engine::Gui::contentColor();
    for (const Shown& line : ShownLines()) {
        engine::Gui::set_contentColor(line.color);
        engine::GuiLayout::Label(engine::GuiContent(line.text));
    }
    // Without this the toolbar, drawn next, would take the last line's colour.
    engine::Gui::set_contentColor(before);
    engine::GuiLayout::EndScrollView();
}

// Clear also resets the dropped count, which removes the notice above the list. Close only hides
// the window; gathering goes on.
void LogToScreen::DrawToolbar() {
    engine::GuiLayout::BeginHorizontal();
    if (engine::GuiLayout::Button(clearLabel)) {
        logs_.clear();
        dropped_ = 0;
    }
    if (engine::GuiLayout::Button(closeLabel)) m_DrawWindow = false;
    collapse =
        engine::GuiLayout::Toggle(collapse, collapseLabel, {engine::GuiLayout::ExpandWidth(false)});
    engine::GuiLayout::EndHorizontal();
}

}  // namespace Korvane::Develope
