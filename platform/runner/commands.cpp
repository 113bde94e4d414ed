// The commands every script may use.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/registry.h"
#include "platform/runner/script.h"
#include "platform/runner/script_runner.h"

namespace runner {
namespace {

using engine::KeyCode;
using engine::Vector2;

// Names a `key` line accepts, compared exactly and with case, so "escape" is refused. Key keeps a
// pointer into this table for a moment, which its static lifetime allows.
constexpr std::pair<const char*, KeyCode> kKeys[] = {
    {"Escape", KeyCode::Escape}, {"Period", KeyCode::Period}, {"Comma", KeyCode::Comma},
    {"Slash", KeyCode::Slash},   {"M", KeyCode::M},           {"Space", KeyCode::Space},
    {"Return", KeyCode::Return}, {"Left", KeyCode::Left},     {"Right", KeyCode::Right},
    {"Up", KeyCode::Up},         {"Down", KeyCode::Down},     {"F1", KeyCode::F1},
    {"F2", KeyCode::F2},         {"F3", KeyCode::F3},
};

// Stands in as the executor where a reader has already failed and still has to return one.
// ParseScript checks the ArgReader afterwards and drops it, so it must not be returned without a
// failure recorded.
Executor Done() {
    return [](ScriptRunner&) -> CommandError { return {}; };
}

// Longer than any play needs; a bigger figure is a typo, and its frame count would not fit.
constexpr float kLongestWait = 3600;

float Seconds(ArgReader& a) {
    // A failed read answers 0, which passes both checks, so the reason already recorded is the one
    // reported.
    float s = a.Number("SECONDS");
    if (s < 0) a.Fail("SECONDS must not be negative");
    if (s > kLongestWait) a.Fail("SECONDS must be at most 3600");
    return s;
}

// Once X has failed, the read of Y takes nothing and answers 0, so the message is about X.
Vector2 Point(ArgReader& a) {
    float x = a.Number("X");
    float y = a.Number("Y");
    return {x, y};
}

// "Btn_Start" or "Btn_Start(2)".
std::pair<std::string, engine::HandlerArg> Handler(ArgReader& a) {
    // A missing argument gives an empty word, which leaves through the branch without a
    // parenthesis; the failure is already in the reader.
    std::string word = a.Word("HANDLER");
    std::size_t open = word.find('(');
    if (open == std::string::npos) {
        if (word.find(')') != std::string::npos) a.Fail("bad handler '" + word + "'");
        return {word, {}};
    }
    // A '(' was found, so the word is not empty and back() is defined.
    if (open == 0 || word.back() != ')') {
        a.Fail("bad handler '" + word + "': expected NAME or NAME(INT)");
        return {word, {}};
    }
    // The text between the parentheses goes through a second reader, to get the same whole-number
    // rules as other arguments. For "Btn_Start(2)" open is 9 and the size 12, so one character
    // from index 10 is read: "2". "Btn_Start()" passes an empty text, which Int refuses.
    ArgReader inner({{word.substr(open + 1, word.size() - open - 2), false}});
    int arg = inner.Int("handler argument");
    // The inner reader keeps its own error, so it has to be handed on or the line would count as
    // well formed.
    if (inner.failed()) a.Fail(inner.error());
    return {word.substr(0, open), arg};
}

// Writes the handler back as the script spells it: the name with 2 gives "Btn_Start(2)", and an
// argument holding no int gives the bare name.
std::string DescribeHandler(const std::string& handler, const engine::HandlerArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) return handler + "(" + std::to_string(*i) + ")";
    return handler;
}

Executor Tap(ArgReader& a) {
    auto parsed = Handler(a);
    return [handler = parsed.first, arg = parsed.second](ScriptRunner& r) -> CommandError {
        // The button is looked up when the step runs, not when the line is parsed, so it may be
        // one that the boot or an earlier step brought up.
        auto at = r.world().FindButton(handler, arg);
        if (!at) return "no active button calls " + DescribeHandler(handler, arg);
        r.Tap(*at);
        return {};
    };
}

// TYPE or TYPE.FIELD; whether it names anything is for the run to find.
std::string Address(ArgReader& a) {
    // Has to be asked before Word, which moves the reader on to the following argument.
    const bool number = a.NextIsNumber();
    std::string address = a.Word("ADDR");
    if (a.failed()) return address;
    const std::size_t dot = address.find('.');
    // "Panel" and "Panel.title" pass; ".title", "Panel." and "A.b.c" do not. "1.5" would satisfy
    // the dot rules, which is why numbers are ruled out separately.
    const bool ok =
        !number && (dot == std::string::npos || (dot > 0 && dot + 1 < address.size() &&
                                                 address.find('.', dot + 1) == std::string::npos));
    if (!ok) a.Fail("bad address '" + address + "': expected TYPE or TYPE.FIELD");
    return address;
}

// Tells a name that is no registered type from a type that merely has no active carrier right now.
// Hold, Drag and DragTo ask this before FindComponent, so that the two cases get different
// messages.
CommandError CheckType(const std::string& type) {
    if (!engine::TypeRegistry::Get().Find(type)) return type + " is not a registered type";
    return {};
}

// Screen points of local points of the rect an address names, or why there are none.
CommandError Locate(ScriptRunner& r, const std::string& address, const std::vector<Vector2>& local,
                    std::vector<Vector2>* screen) {
    // On success the result has one screen point for each local point, in the same order, so
    // callers that pass a single point may use front(). On an error it holds only the points
    // before the failing one and must not be used.
    screen->clear();
    for (Vector2 p : local) {
        std::string error;
        auto at = r.world().FindAddress(address, p, &error);
        if (!at) return error;
        screen->push_back(*at);
    }
    return {};
}

// press, move and release each take one frame, so the game sees every edge.
void PressAt(ScriptRunner& r, Vector2 p) {
    // Leaves the pointer down: it stays held through later steps until something clears mouseHeld,
    // such as `release` or the second half of a tap.
    r.input().mouseHeld = true;
    r.input().mousePosition = p;
    r.Frame();
}

// A point given as "X Y" on the screen, or as "ADDR X Y" in the rect ADDR names.
std::function<CommandError(ScriptRunner&, Vector2*)> ScreenOrLocalPoint(ArgReader& a) {
    // The first argument decides the form: "tapat 100 200" is a screen point, "tapat Panel 10 20"
    // a local one. Address refuses numbers, so no line fits both.
    if (a.NextIsNumber()) {
        Vector2 p = Point(a);
        return [p](ScriptRunner&, Vector2* out) -> CommandError {
            *out = p;
            return {};
        };
    }
    std::string address = Address(a);
    Vector2 local = Point(a);
    // The address is resolved on each run of the step, so the point follows where the rect is at
    // that time.
    return [address, local](ScriptRunner& r, Vector2* out) -> CommandError {
        std::vector<Vector2> screen;
        if (CommandError error = Locate(r, address, {local}, &screen)) return error;
        *out = screen.front();
        return {};
    };
}

Executor TapAt(ArgReader& a) {
    // Both forms come back as one function, so the executor below need not know which was written.
    // It writes p only when it answers no error.
    auto point = ScreenOrLocalPoint(a);
    return [point](ScriptRunner& r) -> CommandError {
        Vector2 p;
        if (CommandError error = point(r, &p)) return error;
        r.Tap(p);
        return {};
    };
}

Executor Press(ArgReader& a) {
    Vector2 p = Point(a);
    return [p](ScriptRunner& r) -> CommandError {
        PressAt(r, p);
        return {};
    };
}

// Like Press, but an address that can't be resolved fails the step before the pointer is touched
// and before a frame is run.
Executor PressAtAddress(ArgReader& a) {
    std::string address = Address(a);
    Vector2 local = Point(a);
    return [address, local](ScriptRunner& r) -> CommandError {
        std::vector<Vector2> screen;
        if (CommandError error = Locate(r, address, {local}, &screen)) return error;
        PressAt(r, screen.front());
        return {};
    };
}

Executor Move(ArgReader& a) {
    Vector2 p = Point(a);
    return [p](ScriptRunner& r) -> CommandError {
        // mouseHeld is left as it is, so after a press this drags and otherwise it only moves the
        // pointer.
        r.input().mousePosition = p;
        r.Frame();
        return {};
    };
}

Executor Release(ArgReader&) {
    return [](ScriptRunner& r) -> CommandError {
        // The position is not touched, so the pointer goes up where the last press or move left
        // it.
        r.input().mouseHeld = false;
        r.Frame();
        return {};
    };
}

// Presses the carrier of TYPE for SECONDS of frame time; no time at all is a tap.
Executor Hold(ArgReader& a) {
    std::string type = a.Word("TYPE");
    // At least one frame, because the press itself takes one. With 30 frames the pointer is down
    // for the press frame and 29 more, and the release takes a 31st; with 0 seconds only press and
    // release remain, as in a tap.
    int frames = std::max(1, ScriptRunner::FramesFor(Seconds(a)));
    return [type, frames](ScriptRunner& r) -> CommandError {
        if (CommandError error = CheckType(type)) return error;
        auto at = r.world().FindComponent(type);
        if (!at) return "no active object carries " + type;
        PressAt(r, *at);
        // Frames answers false when the game asks to quit. That is no error of this line; Run
        // reports it at the next step, if there is one.
        if (frames > 1 && !r.Frames(frames - 1)) return {};
        r.input().mouseHeld = false;
        r.Frame();
        return {};
    };
}

int DragFrames(ArgReader& a) {
    // Used when the line ends without FRAMES.
    int frames = 10;
    if (!a.AtEnd()) frames = a.Int("FRAMES");
    // After an earlier failure Int answers 0 and this complaint is made too, but Fail keeps the
    // first reason.
    if (frames < 1) a.Fail("FRAMES must be at least 1");
    return frames;
}

// Press at from, move by delta over the frames, release.
void DragBy(ScriptRunner& r, Vector2 from, Vector2 delta, int frames) {
    // The press and the release have frames of their own, so 10 frames of movement take 12 in all.
    // If the game quits midway the function returns at once, with the pointer still held.
    r.input().mouseHeld = true;
    r.input().mousePosition = from;
    if (!r.Frame()) return;
    for (int i = 1; i <= frames; ++i) {
        // Each position is worked out from the start rather than added to the last one, so
        // rounding does not build up and the final step uses the full delta. With a delta of (100,
        // 0) over 10 frames, step 3 is at from + (30, 0). The cast matters: in whole numbers i /
        // frames would be 0 until the last step.
        r.input().mousePosition = from + delta * (static_cast<float>(i) / frames);
        if (!r.Frame()) return;
    }
    r.input().mouseHeld = false;
    r.Frame();
}

Executor Drag(ArgReader& a) {
    std::string type = a.Word("TYPE");
    Vector2 delta = Point(a);
    int frames = DragFrames(a);
    return [type, delta, frames](ScriptRunner& r) -> CommandError {
        if (CommandError error = CheckType(type)) return error;
        // The drag starts at the screen point where the carrier is found; delta is added to it, so
        // DX and DY are in screen units too.
        auto from = r.world().FindComponent(type);
        if (!from) return "no active object carries " + type;
        DragBy(r, *from, delta, frames);
        return {};
    };
}

Executor DragTo(ArgReader& a) {
    std::string type = a.Word("TYPE");
    std::string address = Address(a);
    Vector2 local = Point(a);
    int frames = DragFrames(a);
    return [type, address, local, frames](ScriptRunner& r) -> CommandError {
        if (CommandError error = CheckType(type)) return error;
        auto from = r.world().FindComponent(type);
        if (!from) return "no active object carries " + type;
        std::vector<Vector2> to;
        // The target is resolved once, before the press, and is not followed if it moves during
        // the drag. From (50, 50) to (200, 80) the delta is (150, 30), and the last movement frame
        // puts the pointer on the target.
        if (CommandError error = Locate(r, address, {local}, &to)) return error;
        DragBy(r, *from, to.front() - *from, frames);
        return {};
    };
}

std::vector<Vector2> Points(ArgReader& a) {
    std::vector<Vector2> points;
    // The body runs before the test, so a line without points fails with "missing X" and an odd
    // count with "missing Y". The test for failed() is needed to end the loop: after a failure the
    // reads take no more arguments, and AtEnd might never become true.
    do {
        points.push_back(Point(a));
    } while (!a.AtEnd() && !a.failed());
    return points;
}

// Finger ids are the indices of the points: the first is 0, the second 1. The second frame, with
// no fingers, lets the game see them lift before the next step.
void TouchForAFrame(ScriptRunner& r, const std::vector<Vector2>& points) {
    auto& fingers = r.input().fingers;
    fingers.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
        fingers.push_back({static_cast<int>(i), points[i]});
    r.Frame();
    fingers.clear();
    r.Frame();
}

Executor Touch(ArgReader& a) {
    std::vector<Vector2> points = Points(a);
    return [points](ScriptRunner& r) -> CommandError {
        TouchForAFrame(r, points);
        return {};
    };
}

Executor TouchAt(ArgReader& a) {
    std::string address = Address(a);
    std::vector<Vector2> local = Points(a);
    return [address, local](ScriptRunner& r) -> CommandError {
        std::vector<Vector2> screen;
        // All points are resolved before any finger goes down, so one bad point means no touch at
        // all.
        if (CommandError error = Locate(r, address, local, &screen)) return error;
        TouchForAFrame(r, screen);
        return {};
    };
}

// tapempty and pressempty: somewhere a press reaches no UI, as a tap beside a window would.
Executor Empty(bool tap) {
    return [tap](ScriptRunner& r) -> CommandError {
        // Searched at run time, because the free places depend on what is on screen at that
        // moment.
        auto at = r.world().FindEmptyPoint();
        if (!at) return "no screen point is free of raycast targets";
        if (tap)
            r.Tap(*at);
        else
            PressAt(r, *at);
        return {};
    };
}

// The GUI control a script names by its path or caption: the top-most visible, enabled one.
CommandError FindGuiControl(ScriptRunner& r, const std::string& name, Vector2* screen,
                            engine::GuiControlKind* kind = nullptr) {
    auto found = r.engine().gui().Find(name, true);
    if (found.empty()) return "no GUI control '" + name + "' is shown";
    if (kind) *kind = found.front()->kind;
    // The press point counts y from the top while the pointer counts it from the bottom, hence the
    // flip: on a screen 600 high, y 50 becomes 550.
    const Vector2 at = found.front()->pressPoint();
    *screen = {at.x, static_cast<float>(r.engine().screen().height) - at.y};
    return {};
}

Executor GuiPress(ArgReader& a) {
    // Read with Name, not Word, so that a caption with spaces can be given in quotes.
    std::string name = a.Name("CAPTION or PATH");
    return [name](ScriptRunner& r) -> CommandError {
        Vector2 at;
        if (CommandError error = FindGuiControl(r, name, &at)) return error;
        r.Tap(at);
        return {};
    };
}

// Presses the field (which gives it the keyboard), then types the text in the next frame.
Executor GuiType(ArgReader& a) {
    std::string name = a.Name("FIELD");
    std::string text = a.Name("TEXT");
    return [name, text](ScriptRunner& r) -> CommandError {
        Vector2 at;
        // Not initialised here: FindGuiControl sets it before answering success, and it is read
        // only after the error check.
        engine::GuiControlKind kind;
        if (CommandError error = FindGuiControl(r, name, &at, &kind)) return error;
        if (kind != engine::GuiControlKind::TextField)
            return "GUI control '" + name + "' takes no text";
        r.Tap(at);
        // Asked after the tap, whose frames let the GUI handle the press. Without the keyboard the
        // step fails here instead of going on to type.
        if (!r.engine().gui().wantsKeyboard()) return "GUI field '" + name + "' took no keyboard";
        r.engine().gui().TypeText(text);
        r.Frame();
        return {};
    };
}

Executor GuiKeyPress(ArgReader& a) {
    std::string name = a.Word("Backspace, Return or Escape");
    // Backspace is the starting value, so the chain below needs a branch for it only to tell it
    // from an unknown name.
    engine::GuiKey key = engine::GuiKey::Backspace;
    if (name == "Return")
        key = engine::GuiKey::Return;
    else if (name == "Escape")
        key = engine::GuiKey::Escape;
    else if (name != "Backspace" && !a.failed())
        a.Fail("unknown GUI key '" + name + "'");
    return [key](ScriptRunner& r) -> CommandError {
        r.engine().gui().PressKey(key);
        r.Frame();
        return {};
    };
}

// Holds until the next tilt; takes no frame of its own.
Executor Tilt(ArgReader& a) {
    Vector2 xy = Point(a);
    // Z may be left out and is then -1.
    float z = a.AtEnd() ? -1.0f : a.Number("Z");
    return [xy, z](ScriptRunner& r) -> CommandError {
        // The new value is first seen in the next frame that some later step runs.
        r.input().acceleration = {xy.x, xy.y, z};
        return {};
    };
}

Executor Key(ArgReader& a) {
    std::string name = a.Word("NAME");
    const KeyCode* key = nullptr;
    // The loop binds by reference, so &k points into kKeys and stays valid after the loop; with a
    // copy it would dangle.
    for (const auto& [n, k] : kKeys)
        if (name == n) key = &k;
    // A missing NAME arrives here as an empty word that matches nothing; the earlier "missing
    // NAME" stays the reported reason.
    if (!key) {
        a.Fail("unknown key '" + name + "'");
        return Done();
    }
    KeyCode code = *key;
    return [code](ScriptRunner& r) -> CommandError {
        auto& held = r.input().keysHeld;
        // One frame with the key down and one with it up, so that the game sees both edges and a
        // second `key` line with the same name counts as a new press.
        held.push_back(code);
        r.Frame();
        std::erase(held, code);
        r.Frame();
        return {};
    };
}

Executor Pref(ArgReader& a) {
    std::string key = a.Name("KEY");
    // The quotes choose the type: 3 is stored as a number, "3" as a text.
    PrefValue value = a.IntOrText("VALUE");
    return [key, value](ScriptRunner& r) -> CommandError {
        r.world().SetPref(key, value);
        return {};
    };
}

Executor Wait(ArgReader& a) {
    // Rounded to whole frames, so a time shorter than half a frame waits for nothing.
    int frames = ScriptRunner::FramesFor(Seconds(a));
    return [frames](ScriptRunner& r) -> CommandError {
        r.Frames(frames);
        return {};
    };
}

// Checks the state as it is now and runs no frame; to give the game time, a script uses `until` or
// a `wait` before it.
Executor Expect(ArgReader& a) {
    std::string what = a.Word("active, inactive, gui, nogui or pref");
    if (what == "gui" || what == "nogui") {
        bool wanted = what == "gui";
        std::string caption = a.Name("CAPTION");
        return [wanted, caption](ScriptRunner& r) -> CommandError {
            if (r.engine().gui().Shows(caption) == wanted) return {};
            return "GUI caption '" + caption + (wanted ? "' is not shown" : "' is shown");
        };
    }
    if (what == "active" || what == "inactive") {
        bool wanted = what == "active";
        std::string name = a.Name("NAME");
        return [wanted, name](ScriptRunner& r) -> CommandError {
            if (r.world().IsActive(name) == wanted) return {};
            return name + (wanted ? " is not active" : " is active");
        };
    }
    if (what == "pref") {
        std::string key = a.Name("KEY");
        PrefValue wanted = a.IntOrText("VALUE");
        return [key, wanted](ScriptRunner& r) -> CommandError {
            auto value = r.world().GetPref(key);
            if (!value) return "pref " + key + " is not set, expected " + FormatPrefValue(wanted);
            // Type and value must both agree: a stored text "3" does not meet `expect pref Level
            // 3`, and the message shows the quotes that make the difference.
            if (*value != wanted)
                return "pref " + key + " is " + FormatPrefValue(*value) + ", expected " +
                       FormatPrefValue(wanted);
            return {};
        };
    }
    if (!a.failed()) a.Fail("unknown expectation '" + what + "'");
    return Done();
}

Executor Until(ArgReader& a) {
    std::string what = a.Word("active or gui");
    if (!a.failed() && what != "active" && what != "gui")
        a.Fail("unknown condition '" + what + "'");
    const bool gui = what == "gui";
    std::string name = a.Name(gui ? "CAPTION" : "NAME");
    float seconds = Seconds(a);
    int limit = ScriptRunner::FramesFor(seconds);
    return [gui, name, seconds, limit](ScriptRunner& r) -> CommandError {
        // The condition is tested before each frame and once more after the last, so one that
        // already holds costs no frame. With a limit of 3 there are up to four tests and three
        // frames. A quit ends the wait early with the same message as a timeout.
        for (int frame = 0;; ++frame) {
            if (gui ? r.engine().gui().Shows(name) : r.world().IsActive(name)) return {};
            if (frame >= limit || !r.Frame()) break;
        }
        // Six decimals are cut to what is needed: 2.5 goes from "2.500000" to "2.5", and 10 from
        // "10.000000" to "10." and then "10". The dot stops the trimming, so the zero of 10
        // survives.
        std::string shown = std::to_string(seconds);
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.') shown.pop_back();
        return name + (gui ? " not shown after " : " not active after ") + shown + " s";
    };
}

// Ends the process on the spot, as a crash or the system's kill would: no save, no clean-up,
// so a script can show what survives one.
Executor Kill(ArgReader&) {
    return [](ScriptRunner&) -> CommandError {
        // SIGKILL can't be caught and skips the flushing done at a normal exit, so buffered stdio
        // output is written out first or it would be lost.
        std::fflush(nullptr);
        ::raise(SIGKILL);
        return "the process outlived its kill";
    };
}

}  // namespace

// The second field marks a setup command. Only `pref` is one, so its lines must come first in a
// script and run before the boot. The table is returned by value, so a caller can add or replace
// commands in its own copy.
CommandTable CommandTable::Defaults() {
    CommandTable t;
    t.Add({"pref", true, Pref});
    t.Add({"wait", false, Wait});
    t.Add({"tap", false, Tap});
    t.Add({"tapat", false, TapAt});
    t.Add({"press", false, Press});
    t.Add({"pressat", false, PressAtAddress});
    t.Add({"hold", false, Hold});
    t.Add({"move", false, Move});
    t.Add({"release", false, Release});
    t.Add({"drag", false, Drag});
    t.Add({"dragto", false, DragTo});
    t.Add({"touch", false, Touch});
    t.Add({"touchat", false, TouchAt});
    t.Add({"tapempty", false, [](ArgReader&) { return Empty(true); }});
    t.Add({"pressempty", false, [](ArgReader&) { return Empty(false); }});
    t.Add({"tilt", false, Tilt});
    t.Add({"key", false, Key});
    t.Add({"expect", false, Expect});
    t.Add({"until", false, Until});
    t.Add({"kill", false, Kill});
    t.Add({"guipress", false, GuiPress});
    t.Add({"guitype", false, GuiType});
    t.Add({"guikey", false, GuiKeyPress});
    return t;
}

}  // namespace runner
