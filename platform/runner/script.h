// Input scripts: one command a line, `#` starts a comment outside quotes. The whole script is
// parsed before anything runs, through a table of commands that later code extends:
//
//   pref KEY VALUE                  setup: a stored setting before the boot
//   wait SECONDS                    runs frames
//   tap HANDLER[(INT)]              taps the active button that calls the handler
//   tapat X Y | tapat ADDR X Y      taps a screen point, or a local point of ADDR's rect
//   press X Y, move X Y, release    one pointer edge a frame
//   pressat ADDR X Y                presses a local point of ADDR's rect
//   hold TYPE SECONDS               presses the carrier of TYPE, holds, releases
//   drag TYPE DX DY [FRAMES]        drags the carrier of TYPE by DX DY
//   dragto TYPE ADDR X Y [FRAMES]   drags the carrier of TYPE to a local point of ADDR
//   touch X Y [X Y ...]             fingers down for one frame
//   touchat ADDR X Y [X Y ...]      the same at local points of ADDR's rect
//   tapempty, pressempty            at a screen point no raycast target covers
//   tilt X Y [Z]                    the acceleration from now on
//   key NAME                        a key held for one frame
//   expect active|inactive NAME, expect pref KEY VALUE, until active NAME SECONDS
//   kill                            ends the process at once with SIGKILL, saving nothing
//   guipress NAME                   taps the GUI control (platform/engine/gui.h) whose path
//                                   ("Console/Clear") or caption is NAME, or whose path ends
//                                   in "/NAME": the top-most shown one
//   guitype NAME TEXT               taps the GUI text field NAME, then types TEXT into it
//   guikey Backspace|Return|Escape  an editing key for the GUI field with the keyboard
//   expect gui|nogui CAPTION, until gui CAPTION SECONDS   a GUI caption shown (or not)
//
// ADDR is TYPE (the object carrying the first active component of that registered type) or
// TYPE.FIELD (the object that component's reference field points at).
//
//   runner::CommandTable commands = runner::CommandTable::Defaults();
//   commands.Add({"screenshot", false, [](runner::ArgReader& a) -> runner::Executor {
//       std::string file = a.Name("FILE");
//       return [file](runner::ScriptRunner& r) -> runner::CommandError { ...; return {}; };
//   }});
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace runner {

class ScriptRunner;

// Empty when a command did its work; otherwise why it failed (the script stops there).
using CommandError = std::optional<std::string>;
using Executor = std::function<CommandError(ScriptRunner&)>;

// A stored setting's value as a script writes it: 3 or "text".
using PrefValue = std::variant<int, std::string>;
std::string FormatPrefValue(const PrefValue& value);

struct Token {
    std::string text;
    bool quoted = false;
};

// The arguments of one line. Each read takes the next argument; a failed read keeps the
// first reason and answers a default, and the line is then malformed.
class ArgReader {
  public:
    explicit ArgReader(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    bool AtEnd() const { return next_ >= tokens_.size(); }
    // The next argument is an unquoted number (which tells a point from an address).
    bool NextIsNumber() const;
    std::string Word(std::string_view what);  // a bare word
    std::string Name(std::string_view what);  // a bare word or a quoted text
    int Int(std::string_view what);
    float Number(std::string_view what);
    PrefValue IntOrText(std::string_view what);
    void Fail(std::string reason);

    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    const Token* Take(std::string_view what);

    std::vector<Token> tokens_;
    std::size_t next_ = 0;
    std::string error_;
};

struct ScriptCommand {
    std::string name;
    // Setup lines come before every other command and run before the first frame.
    bool setup = false;
    // Reads the line's arguments and answers what running the line does.
    std::function<Executor(ArgReader&)> parse;
};

class CommandTable {
  public:
    // The commands listed at the top of this file.
    static CommandTable Defaults();
    // Replaces a command of the same name.
    void Add(ScriptCommand command);
    const ScriptCommand* Find(std::string_view name) const;

  private:
    std::vector<ScriptCommand> commands_;
};

struct ScriptStep {
    int line = 0;
    std::string command;
    bool setup = false;
    Executor run;
};

struct Script {
    std::string name;  // for messages: "name:line: reason"
    std::vector<ScriptStep> steps;
};

struct ParseResult {
    Script script;  // complete only when ok()
    int line = 0;   // of the problem
    std::string error;
    bool ok() const { return error.empty(); }
};

ParseResult ParseScript(std::string_view text, std::string name, const CommandTable& commands);

// Splits a line into arguments; false with the reason for an unterminated quote.
bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error);

}  // namespace runner
