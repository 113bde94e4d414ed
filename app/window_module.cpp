/*
 * Gathers the windowed run, the screenshot and the help line into one table of plain function
 * pointers, which a caller reaches through a single exported function.
 */
#include "app/window_module.h"

#include "app/desktop_run.h"
#include "platform/desktop/overlay.h"
#include "platform/render/renderer.h"

namespace game {
namespace {

bool Run(engine::Engine& engine, const std::function<void()>& boot, long frames) {
    WindowRun run;
    run.frames = frames;
    return RunInWindow(engine, boot, run);
}

bool Shoot(engine::Engine& engine, const std::string& path) {
    return render::Screenshot(engine, path);
}

void AddHelpLine(const std::string& line) {
    desktop::Overlay::AddHelpLine(line);
}

}  // namespace

const WindowModule& WindowModuleTable() {
    static const WindowModule table{Run, Shoot, AddHelpLine};
    return table;
}

}  // namespace game

// C linkage keeps the symbol's name plain, so a lookup by name can find it.
extern "C" const game::WindowModule* game_window_module() {
    return &game::WindowModuleTable();
}
