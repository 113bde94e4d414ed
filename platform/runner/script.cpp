/*
 * Turns the text of a script into steps ready to run, or into the first problem and its line
 * number. ParseScript cuts the text into lines, Tokenize splits each line, and the first token
 * picks a command from the table, whose parse function reads the rest through an ArgReader. The
 * reader's position and first error are shared by all its reads; after a failure they answer
 * defaults, so a parse function can run to its end and is checked once afterwards. The executors
 * are only stored here, not run.
 */
#include "platform/runner/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace runner {
namespace {

// The cast is needed because isspace is undefined for negative values, which the bytes of
// non-ASCII text can be where char is signed.
bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::optional<int> ParseInt(const std::string& s) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be used up, so "12a" is refused, as are an empty text, "+5" (from_chars
    // takes no plus sign) and numbers too large for an int.
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// Infinities and NaN read as numbers to the parser but mean nothing as a time or a place.
std::optional<float> ParseFloat(const std::string& s) {
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

// The quotes keep the text "3" apart from the number 3 in messages.
std::string FormatPrefValue(const PrefValue& value) {
    if (const int* i = std::get_if<int>(&value)) return std::to_string(*i);
    return "\"" + std::get<std::string>(value) + "\"";
}

bool Tokenize(std::string_view line, std::vector<Token>* out, std::string* error) {
    out->clear();
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (IsSpace(c)) {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            // An empty pair of quotes still makes a token, so "" can be given as an argument.
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char q = line[i++];
                if (q == '"') {
                    closed = true;
                    break;
                }
                if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                    q = line[i++];
                t.text += q;
            }
            if (!closed) {
                *error = "unterminated quote";
                return false;
            }
            out->push_back(std::move(t));
        } else {
            Token t;
            // The first character is neither a space, '#' nor a quote, so the word has at least
            // one character. A '#' ends it even without a space before it: "wait#x" reads as
            // "wait".
            while (i < line.size() && !IsSpace(line[i]) && line[i] != '#') {
                if (line[i] == '"') {
                    *error = "quote inside a word";
                    return false;
                }
                t.text += line[i++];
            }
            out->push_back(std::move(t));
        }
    }
    return true;
}

// ---- ArgReader ----

void ArgReader::Fail(std::string reason) {
    // The reason must not be empty, because failed() goes by the text alone.
    if (error_.empty()) error_ = std::move(reason);
}

bool ArgReader::NextIsNumber() const {
    // Only looks; the argument is still there for the next read.
    if (failed() || AtEnd()) return false;
    const Token& t = tokens_[next_];
    return !t.quoted && ParseFloat(t.text).has_value();
}

// After a failure this takes nothing and leaves next_ where it is, so loops over the arguments
// must also test failed(). The pointer leads into tokens_, which no method changes, and holds as
// long as the reader does.
const Token* ArgReader::Take(std::string_view what) {
    if (failed()) return nullptr;
    if (AtEnd()) {
        Fail("missing " + std::string(what));
        return nullptr;
    }
    return &tokens_[next_++];
}

std::string ArgReader::Word(std::string_view what) {
    const Token* t = Take(what);
    if (!t) return {};
    if (t->quoted) Fail(std::string(what) + " must not be quoted");
    return t->text;
}

std::string ArgReader::Name(std::string_view what) {
    const Token* t = Take(what);
    return t ? t->text : std::string();
}

int ArgReader::Int(std::string_view what) {
    const Token* t = Take(what);
    if (!t) return 0;
    // A quoted "3" is refused here: quotes make it a text, whatever it contains.
    auto v = t->quoted ? std::nullopt : ParseInt(t->text);
    if (!v) Fail("bad " + std::string(what) + " '" + t->text + "': expected a whole number");
    return v.value_or(0);
}

float ArgReader::Number(std::string_view what) {
    const Token* t = Take(what);
    if (!t) return 0;
    auto v = t->quoted ? std::nullopt : ParseFloat(t->text);
    if (!v) Fail("bad " + std::string(what) + " '" + t->text + "': expected a number");
    return v.value_or(0.0f);
}

PrefValue ArgReader::IntOrText(std::string_view what) {
    const Token* t = Take(what);
    if (!t) return 0;
    if (t->quoted) return t->text;
    auto v = ParseInt(t->text);
    if (!v)
        Fail("bad " + std::string(what) + " '" + t->text +
             "': expected a whole number or a quoted text");
    return v.value_or(0);
}

// ---- CommandTable ----

void CommandTable::Add(ScriptCommand command) {
    // A replacement keeps its place in the list. Adding can move the stored commands, so a pointer
    // from Find holds only until the next Add.
    for (ScriptCommand& s : commands_)
        if (s.name == command.name) {
            s = std::move(command);
            return;
        }
    commands_.push_back(std::move(command));
}

const ScriptCommand* CommandTable::Find(std::string_view name) const {
    for (const ScriptCommand& s : commands_)
        if (s.name == name) return &s;
    return nullptr;
}

// ---- ParseScript ----

ParseResult ParseScript(std::string_view text, std::string name, const CommandTable& commands) {
    ParseResult result;
    result.script.name = std::move(name);
    // Clears the steps already collected, so a failed result can't be run in part; the script's
    // name stays.
    auto fail = [&](int line, std::string why) {
        result.line = line;
        result.error = std::move(why);
        result.script.steps.clear();
        return result;
    };
    bool pastSetup = false;
    int lineNo = 0;
    std::size_t pos = 0;
    // With <= the piece after a final newline is handled too, as an empty line that gives no step.
    // The last line sets pos to size + 1, which ends the loop.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        // Lets files with Windows line ends parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

        std::vector<Token> tokens;
        std::string error;
        if (!Tokenize(line, &tokens, &error)) return fail(lineNo, error);
        if (tokens.empty()) continue;
        if (tokens[0].quoted) return fail(lineNo, "a line must start with a command");
        const ScriptCommand* command = commands.Find(tokens[0].text);
        if (!command) return fail(lineNo, "unknown command '" + tokens[0].text + "'");
        if (command->setup && pastSetup)
            return fail(lineNo, "'" + command->name + "' lines come before every other command");
        // Once an ordinary command has been seen, setup lines are refused. Run plays all setup
        // steps first, so a later one would take effect out of the order written.
        pastSetup = pastSetup || !command->setup;

        ArgReader args(std::vector<Token>(tokens.begin() + 1, tokens.end()));
        Executor run = command->parse(args);
        // Leftover arguments count only if the reads went well, since a failed read leaves the
        // rest untaken.
        if (!args.failed() && !args.AtEnd()) args.Fail("too many arguments");
        if (args.failed()) return fail(lineNo, command->name + ": " + args.error());
        result.script.steps.push_back({lineNo, command->name, command->setup, std::move(run)});
    }
    return result;
}

}  // namespace runner
