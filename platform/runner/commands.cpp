// The commands every script may use.
#include <string>
#include <utility>
#include <vector>

#include "registry.h"
#include "script.h"
#include "script_runner.h"

namespace runner {
namespace {

using engine::KeyCode;
using engine::Vector2;

constexpr std::pair<const char*, KeyCode> kKeys[] = {
    {"Escape", KeyCode::Escape}, {"Period", KeyCode::Period}, {"Comma", KeyCode::Comma},
    {"Slash", KeyCode::Slash},   {"M", KeyCode::M},           {"Space", KeyCode::Space},
    {"Return", KeyCode::Return}, {"Left", KeyCode::Left},     {"Right", KeyCode::Right},
    {"Up", KeyCode::Up},         {"Down", KeyCode::Down},     {"F1", KeyCode::F1},
};

Executor Done() {
    return [](ScriptRunner&) -> CommandError { return {}; };
}

float Seconds(ArgReader& a) {
    float s = a.Number("SECONDS");
    if (s < 0) a.Fail("SECONDS must not be negative");
    return s;
}

Vector2 Point(ArgReader& a) {
    float x = a.Number("X");
    float y = a.Number("Y");
    return {x, y};
}

// "Btn_Start" or "Btn_Start(2)".
std::pair<std::string, engine::HandlerArg> Handler(ArgReader& a) {
    std::string word = a.Word("HANDLER");
    std::size_t open = word.find('(');
    if (open == std::string::npos) {
        if (word.find(')') != std::string::npos) a.Fail("bad handler '" + word + "'");
        return {word, {}};
    }
    if (open == 0 || word.back() != ')') {
        a.Fail("bad handler '" + word + "': expected NAME or NAME(INT)");
        return {word, {}};
    }
    ArgReader inner({{word.substr(open + 1, word.size() - open - 2), false}});
    int arg = inner.Int("handler argument");
    if (inner.failed()) a.Fail(inner.error());
    return {word.substr(0, open), arg};
}

std::string DescribeHandler(const std::string& handler, const engine::HandlerArg& arg) {
    if (const int* i = std::get_if<int>(&arg)) return handler + "(" + std::to_string(*i) + ")";
    return handler;
}

Executor Tap(ArgReader& a) {
    auto parsed = Handler(a);
    return [handler = parsed.first, arg = parsed.second](ScriptRunner& r) -> CommandError {
        auto at = r.world().FindButton(handler, arg);
        if (!at) return "no active button calls " + DescribeHandler(handler, arg);
        r.Tap(*at);
        return {};
    };
}

Executor TapAt(ArgReader& a) {
    Vector2 p = Point(a);
    return [p](ScriptRunner& r) -> CommandError {
        r.Tap(p);
        return {};
    };
}

// press, move and release each take one frame, so the game sees every edge.
Executor Press(ArgReader& a) {
    Vector2 p = Point(a);
    return [p](ScriptRunner& r) -> CommandError {
        r.input().mouseHeld = true;
        r.input().mousePosition = p;
        r.Frame();
        return {};
    };
}

Executor Move(ArgReader& a) {
    Vector2 p = Point(a);
    return [p](ScriptRunner& r) -> CommandError {
        r.input().mousePosition = p;
        r.Frame();
        return {};
    };
}

Executor Release(ArgReader&) {
    return [](ScriptRunner& r) -> CommandError {
        r.input().mouseHeld = false;
        r.Frame();
        return {};
    };
}

Executor Drag(ArgReader& a) {
    std::string type = a.Word("TYPE");
    Vector2 delta = Point(a);
    int frames = 10;
    if (!a.AtEnd()) frames = a.Int("FRAMES");
    if (frames < 1) a.Fail("FRAMES must be at least 1");
    return [type, delta, frames](ScriptRunner& r) -> CommandError {
        if (!engine::TypeRegistry::Get().Find(type)) return type + " is not a registered type";
        auto from = r.world().FindComponent(type);
        if (!from) return "no active object carries " + type;
        r.input().mouseHeld = true;
        r.input().mousePosition = *from;
        if (!r.Frame()) return {};
        for (int i = 1; i <= frames; ++i) {
            r.input().mousePosition = *from + delta * (static_cast<float>(i) / frames);
            if (!r.Frame()) return {};
        }
        r.input().mouseHeld = false;
        r.Frame();
        return {};
    };
}

Executor Touch(ArgReader& a) {
    std::vector<Vector2> points;
    do {
        points.push_back(Point(a));
    } while (!a.AtEnd() && !a.failed());
    return [points](ScriptRunner& r) -> CommandError {
        auto& fingers = r.input().fingers;
        fingers.clear();
        for (std::size_t i = 0; i < points.size(); ++i)
            fingers.push_back({static_cast<int>(i), points[i]});
        r.Frame();
        fingers.clear();
        r.Frame();
        return {};
    };
}

// Holds until the next tilt; takes no frame of its own.
Executor Tilt(ArgReader& a) {
    Vector2 xy = Point(a);
    float z = a.AtEnd() ? -1.0f : a.Number("Z");
    return [xy, z](ScriptRunner& r) -> CommandError {
        r.input().acceleration = {xy.x, xy.y, z};
        return {};
    };
}

Executor Key(ArgReader& a) {
    std::string name = a.Word("NAME");
    const KeyCode* key = nullptr;
    for (const auto& [n, k] : kKeys)
        if (name == n) key = &k;
    if (!key) {
        a.Fail("unknown key '" + name + "'");
        return Done();
    }
    KeyCode code = *key;
    return [code](ScriptRunner& r) -> CommandError {
        auto& held = r.input().keysHeld;
        held.push_back(code);
        r.Frame();
        std::erase(held, code);
        r.Frame();
        return {};
    };
}

Executor Pref(ArgReader& a) {
    std::string key = a.Name("KEY");
    PrefValue value = a.IntOrText("VALUE");
    return [key, value](ScriptRunner& r) -> CommandError {
        r.world().SetPref(key, value);
        return {};
    };
}

Executor Wait(ArgReader& a) {
    int frames = ScriptRunner::FramesFor(Seconds(a));
    return [frames](ScriptRunner& r) -> CommandError {
        r.Frames(frames);
        return {};
    };
}

Executor Expect(ArgReader& a) {
    std::string what = a.Word("active, inactive or pref");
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
    std::string what = a.Word("active");
    if (!a.failed() && what != "active") a.Fail("unknown condition '" + what + "'");
    std::string name = a.Name("NAME");
    float seconds = Seconds(a);
    int limit = ScriptRunner::FramesFor(seconds);
    return [name, seconds, limit](ScriptRunner& r) -> CommandError {
        for (int frame = 0;; ++frame) {
            if (r.world().IsActive(name)) return {};
            if (frame >= limit || !r.Frame()) break;
        }
        std::string shown = std::to_string(seconds);
        shown.erase(shown.find_last_not_of('0') + 1);
        if (shown.back() == '.') shown.pop_back();
        return name + " not active after " + shown + " s";
    };
}

}  // namespace

CommandTable CommandTable::Defaults() {
    CommandTable t;
    t.Add({"pref", true, Pref});
    t.Add({"wait", false, Wait});
    t.Add({"tap", false, Tap});
    t.Add({"tapat", false, TapAt});
    t.Add({"press", false, Press});
    t.Add({"move", false, Move});
    t.Add({"release", false, Release});
    t.Add({"drag", false, Drag});
    t.Add({"touch", false, Touch});
    t.Add({"tilt", false, Tilt});
    t.Add({"key", false, Key});
    t.Add({"expect", false, Expect});
    t.Add({"until", false, Until});
    return t;
}

}  // namespace runner
