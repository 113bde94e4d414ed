// Plays the game in a real window with mouse clicks sent through SDL's event queue: the start
// window's level selection, then level 1 by the taps and waits of its winning play (PLAY_FILE),
// when the build has level 1. Writes the window's last frame as a PNG and fails when it is
// blank.
//
//   desktop_window_play CONTENT_DIR DATA_DIR OUT.png [PLAY_FILE]
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/desktop_run.h"
#include "app/start_scene.h"
#include "game/levels/MissionBase.h"
#include "game/shell/GameManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/application.h"
#include "platform/engine/decode.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/registry.h"
#include "platform/engine/startup.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_world.h"

namespace {

// Seconds of game time the whole play may take.
constexpr long kFrameLimit = 60 * 40;

// A step machine driven by one Frame call per drawn frame. Each step does its work once its wait
// is over, then calls Next to choose the following step and how many frames to let pass. Returning
// false from Frame ends the run, both after a failure and after the final capture, so the caller
// has to read ok() and done() to tell the two apart.
class Player {
  public:
    Player(std::string out, std::string play) : out_(std::move(out)), play_(std::move(play)) {}

    // One drawn frame: the next step of the play once the last has settled.
    bool Frame(engine::Engine& engine, desktop::Window& window) {
        // Counted before anything else, so the first frame is 1 and the releaseAt_ start value of
        // -1 never matches.
        ++frame_;
        // Has to come before the wait check: a click is released after 2 frames but the play waits
        // 6, so an early return would leave the button held down.
        if (releaseAt_ == frame_) Button(window, false);
        // Next(step, 30) called on frame 100 makes frame 130 the first on which the new step runs.
        if (frame_ < waitUntil_) return true;
        switch (step_) {
            case Step::Start:
                // Stays in this step, without a wait of its own, until the manager exists and is
                // initialised; only the run's frame limit ends it otherwise.
                if (GameManager::Instance() && GameManager::Instance()->IsInit())
                    Next(Step::OpenSelection, 30);
                return true;
            case Step::OpenSelection:
                if (!Click(window, "Btn_OpenMission", {})) return Fail("no level selection button");
                Next(Step::OpenLevel, 30);
                return true;
            case Step::OpenLevel:
                // A build without level 1 is no failure: the picture is then taken of the level
                // selection and the run can still succeed.
                if (!engine::TypeRegistry::Get().Find("Mission1")) {
                    std::printf(
                        "window play: level 1 is not in this build; the level selection "
                        "shows\n");
                    Next(Step::Capture, 30);
                    return true;
                }
                // The argument tells apart buttons that share one handler; 0 is the one for level
                // 1.
                if (!Click(window, "Btn_MissionClick", 0)) return Fail("no button for level 1");
                Next(Step::InLevel, 180);
                return true;
            case Step::InLevel:
                // Looked at once, after the 180 frames of waiting, so a level that opens later
                // than that counts as not opened.
                if (!LevelOne()) return Fail("level 1 did not open");
                std::printf("window play: level 1 open\n");
                ReadPlay();
                Next(Step::Playing, 0);
                return true;
            case Step::Playing:
                return PlayLine(window);
            case Step::AwaitWin:
                // The win unlocks level 2 once its result window opens.
                if (engine::StoredSettings::GetInt("Mission2", 0) == 1) {
                    std::printf("window play: level 1 won\n");
                    Next(Step::Capture, 30);
                } else if (frame_ > winDeadline_) {
                    // The deadline is checked after the stored value, so a win that shows up on a
                    // late frame still counts.
                    return Fail("level 1 was not won by its play");
                }
                return true;
            case Step::Capture:
                return Capture(engine, window);
        }
        return false;
    }

    bool ok() const { return ok_; }
    // captured_ is set even when reading or checking the frame fails, so done() alone doesn't mean
    // success.
    bool done() const { return step_ == Step::Capture && captured_; }

  private:
    enum class Step { Start, OpenSelection, OpenLevel, InLevel, Playing, AwaitWin, Capture };

    // Keeps the play's lines in order, leaving out blank ones and those starting with '#'. With no
    // lines at all PlayLine goes straight on to waiting for the win.
    void ReadPlay() {
        std::ifstream in(play_);
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] != '#') lines_.push_back(line);
        // Reading to the end sets eof, while a file that didn't open only has its fail bit set,
        // which is how the two are told apart.
        if (!in.eof() || play_.empty()) std::printf("window play: no play to follow\n");
    }

    // The play's next line: taps become clicks, waits wait; at anything else the play stops
    // there and the frame is taken.
    bool PlayLine(desktop::Window& window) {
        // All lines are used up. The win gets 60 * 12 = 720 more frames to appear, counted from
        // here.
        if (next_ >= lines_.size()) {
            std::printf("window play: level 1 played, %zu lines\n", lines_.size());
            Next(Step::AwaitWin, 0);
            winDeadline_ = frame_ + 60 * 12;
            return true;
        }
        // The index moves on before the line is carried out, so each line is tried once and never
        // repeated.
        std::istringstream words(lines_[next_++]);
        std::string command;
        words >> command;
        if (command == "tap" || command == "tapitem") {
            std::string target;
            words >> target;
            std::optional<engine::Vector2> at =
                command == "tap" ? FindButton(target) : FindSlot(target);
            // A missing target ends the run here, without a picture.
            if (!at) return Fail("level 1: nothing to " + command + " for " + target);
            Click(window, *at);
            // The button goes up on the 2nd frame, which leaves 4 frames for the game to react
            // before the next line.
            waitUntil_ = frame_ + 6;
        } else if (command == "wait") {
            double seconds = 0;
            words >> seconds;
            // Counts 60 frames to the second and drops any fraction of a frame. It adds to the
            // pause after a tap: a tap on frame 200 lets "wait 1.5" be read on frame 206, and the
            // line after it runs on frame 296.
            waitUntil_ = frame_ + static_cast<long>(seconds * 60);
        } else {
            // An unknown command isn't an error: the win is no longer waited for, and the run
            // succeeds if the picture does.
            std::printf("window play: level 1 followed up to '%s'\n", command.c_str());
            Next(Step::Capture, 30);
        }
        return true;
    }

    void Next(Step step, long frames) {
        step_ = step;
        waitUntil_ = frame_ + frames;
    }

    bool Fail(const std::string& why) {
        std::fprintf(stderr, "window play: %s\n", why.c_str());
        ok_ = false;
        return false;
    }

    // The current level if it is Mission1, otherwise null. That covers a missing manager, no
    // current mission and an object of another type, since dynamic_cast gives null for the last
    // two.
    static MissionBase* LevelOne() {
        MissionManager* missions = MissionManager::Instance();
        MissionBase* level =
            missions ? dynamic_cast<MissionBase*>(missions->m_MissionNow.get()) : nullptr;
        return level && level->m_MissionName == MissionName::Mission1 ? level : nullptr;
    }

    // "Btn_Name" or "Btn_Name(3)", as the plays write a button.
    std::optional<engine::Vector2> FindButton(const std::string& word) {
        const std::size_t open = word.find('(');
        if (open == std::string::npos) return world_.FindButton(word, {});
        // For "Btn_Name(3)" the name is cut at the bracket and atoi reads "3)", stopping at the
        // closing bracket, which gives 3.
        return world_.FindButton(word.substr(0, open), std::atoi(word.c_str() + open + 1));
    }

    // The bag slot holding the item, where it shows.
    static std::optional<engine::Vector2> FindSlot(const std::string& item) {
        // Takes the first match over all bags. The tests run left to right, so the slot, its
        // trigger and its info are known to be set before they are used. The point returned is the
        // centre of the trigger's object, not the slot's.
        for (Window_Bag* bag : engine::FindObjectsOfType<Window_Bag>())
            for (const engine::Ref<BagItem>& slot : bag->m_ItemList)
                if (slot && slot->gameObject()->activeInHierarchy() && slot->m_Trigger &&
                    slot->m_Info && slot->m_Info->m_ItemName == item)
                    return runner::SceneScriptWorld::ScreenCentre(*slot->m_Trigger->gameObject());
        return std::nullopt;
    }

    // Gives false, with no event sent, when no such button is found.
    bool Click(desktop::Window& window, const std::string& handler, engine::HandlerArg arg) {
        std::optional<engine::Vector2> at = world_.FindButton(handler, arg);
        if (at) Click(window, *at);
        return at.has_value();
    }

    // Presses the mouse there now and lets go two frames later.
    void Click(desktop::Window& window, engine::Vector2 at) {
        // Kept in a member because the release two frames later must land on the same point as the
        // press.
        point_ = window.input().ToWindow(at);
        // The motion event is queued ahead of the press, so the pointer is already at the target
        // when the button goes down.
        SDL_Event move{};
        move.type = SDL_MOUSEMOTION;
        move.motion.windowID = SDL_GetWindowID(window.window());
        move.motion.x = static_cast<Sint32>(point_.x);
        move.motion.y = static_cast<Sint32>(point_.y);
        SDL_PushEvent(&move);
        Button(window, true);
        // There is room for one pending release only. The waits after clicks are longer than 2
        // frames, so a new click doesn't overwrite an older one's release.
        releaseAt_ = frame_ + 2;
    }

    void Button(desktop::Window& window, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = SDL_GetWindowID(window.window());
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(point_.x);
        e.button.y = static_cast<Sint32>(point_.y);
        SDL_PushEvent(&e);
    }

    // The window's frame as drawn, before its overlay.
    bool Capture(engine::Engine& engine, desktop::Window& window) {
        // Set first, so that the step counts as reached whatever happens below.
        captured_ = true;
        int w = 0;
        int h = 0;
        // The size in the renderer's pixels, which can differ from the window's size on
        // high-density displays.
        SDL_GetRendererOutputSize(window.renderer(), &w, &h);
        std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) *
                                       4);
        // ABGR8888 names the order within a 32-bit value; on a little-endian machine the bytes in
        // memory are red, green, blue, alpha, as the code below reads them.
        if (w <= 0 || h <= 0 ||
            SDL_RenderReadPixels(window.renderer(), nullptr, SDL_PIXELFORMAT_ABGR8888, rgba.data(),
                                 w * 4) != 0)
            return Fail(std::string("can't read the window: ") + SDL_GetError());
        // Samples every 7th pixel (28 bytes) and stops at 64 different colours, so the number
        // printed below is a capped sample and not the frame's full count.
        std::set<std::uint32_t> colours;
        for (std::size_t i = 0; i + 3 < rgba.size() && colours.size() < 64; i += 4 * 7)
            colours.insert(static_cast<std::uint32_t>(rgba[i]) << 16 |
                           static_cast<std::uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2]);
        // Written before the blank check, so a frame that fails it can still be looked at.
        const std::vector<std::uint8_t> png = engine::EncodePng(w, h, rgba);
        std::ofstream(out_, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()),
                   static_cast<std::streamsize>(png.size()));
        std::printf("window play: %dx%d frame (screen %dx%d), %zu colours, written to %s\n", w, h,
                    engine.screen().width, engine.screen().height, colours.size(), out_.c_str());
        // 8 sampled colours are enough to pass; 7 or fewer count as blank.
        if (colours.size() < 8) return Fail("the frame is blank");
        return false;
    }

    std::string out_;
    std::string play_;
    std::vector<std::string> lines_;
    std::size_t next_ = 0;
    runner::SceneScriptWorld world_;
    Step step_ = Step::Start;
    long frame_ = 0;
    long waitUntil_ = 0;
    long winDeadline_ = 0;
    long releaseAt_ = -1;
    SDL_FPoint point_{0, 0};
    bool captured_ = false;
    bool ok_ = true;
};

int Play(char** argv) {
    engine::Engine engine;
    engine::Application::set_contentPath(argv[1]);
    engine::Application::set_persistentDataPath(argv[2]);
    // Passes on everything above a warning to stderr, so errors in the game show up in the test's
    // output. They don't change the exit code.
    const int listener = engine::LogHub::AddListener([](const engine::LogLine& l) {
        if (l.type != engine::LogType::Log && l.type != engine::LogType::Warning)
            std::fprintf(stderr, "%s: %s\n", engine::LogTypeName(l.type), l.text.c_str());
    });
    // Types, platform and the start scene are set up before RunInWindow, whose callback boots that
    // scene.
    engine::RegisterUiTypes();
    engine::StartPlatform();
    game::RegisterStartScene(engine);
    engine::TypeRegistry::Get().InstallStartupHooks(engine);

    // With four arguments in all, argv[4] is the null pointer that ends argv, so it can be read
    // here and means no play.
    Player player(argv[3], argv[4] ? argv[4] : "");
    game::WindowRun run;
    // 60 * 40 = 2400 frames, or 40 seconds at 60 frames a second.
    run.frames = kFrameLimit;
    run.paced = false;
    // Holds the player by reference, so the player must outlive the run.
    run.drawn = [&player](engine::Engine& e, desktop::Window& w) { return player.Frame(e, w); };
    const bool windowed = game::RunInWindow(
        engine, [&engine] { engine.Boot(game::kStartScene); }, run);
    // Stopped while the listener is still attached, so errors logged during shutdown are printed
    // too.
    engine::StopPlatform();
    engine::LogHub::RemoveListener(listener);
    if (!windowed) {
        std::fprintf(stderr, "window play: no window could open\n");
        return 1;
    }
    if (!player.done()) std::fprintf(stderr, "window play: the play did not finish in time\n");
    // Exit codes: 0 for a finished play without failure, 1 for a failed or unfinished one or no
    // window, 2 from main for wrong arguments.
    return player.ok() && player.done() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 5) {
        std::fprintf(stderr,
                     "usage: desktop_window_play CONTENT_DIR DATA_DIR OUT.png [PLAY_FILE]\n");
        return 2;
    }
    return Play(argv);
}
