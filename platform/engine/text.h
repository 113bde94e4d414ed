// The rules of text that the text element, the typing tween, the renderer, the type registry
// and the game's text helpers share: UTF-8 characters, rich-text tags and colour texts. Kept
// in one place so that what one of them takes for a tag or a character, all of them do.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/engine/math.h"

namespace engine {

// ---- UTF-8 ----

// The code point that starts at s[*i], moving *i past it. A broken or cut-off sequence
// counts as its first byte alone, so every byte belongs to exactly one character.
char32_t NextCodePoint(std::string_view s, std::size_t* i);
// How many characters (code points, by the rule above) the text holds.
std::size_t CodePointCount(std::string_view s);
// The text cut after its first `limit` characters.
std::string_view FirstCodePoints(std::string_view s, std::size_t limit);
// The text with each byte that does not start or continue a well-formed sequence (overlong
// forms and surrogates included) replaced by U+FFFD; *changed tells whether any was.
std::string ValidUtf8(std::string_view in, bool* changed = nullptr);

// ---- rich text ----

// One rich-text tag. The tags are b and i (bare), color, size and material (each with a
// value after "=", which may be quoted), quad (with or without attributes after a blank), and
// the closings "/b", "/i", "/color", "/size", "/material", which take nothing after the name.
// Names are case-sensitive; anything else between angle brackets is plain text.
struct RichTextTag {
    std::string_view name;   // "color"
    std::string_view value;  // "#FF0000" (quotes removed); empty for bare tags and closings
    bool closing = false;
    std::size_t length = 0;  // of the whole tag, brackets included
};

// The tag that opens at text[at] (a '<'), or none when what stands there is plain text.
std::optional<RichTextTag> ReadRichTextTag(std::string_view text, std::size_t at);
// The text as shown: without its tags.
std::string StripRichText(std::string_view text);

// Walks rich text in order, handing each run of plain text between tags to onText(run) and
// each tag to onTag(tag, where it starts). With rich text off the whole text is one run.
template <class OnText, class OnTag>
void ForEachRichTextPiece(std::string_view text, bool rich, OnText onText, OnTag onTag) {
    std::size_t run = 0;
    for (std::size_t i = 0; rich && i < text.size();) {
        if (text[i] == '<')
            if (std::optional<RichTextTag> tag = ReadRichTextTag(text, i)) {
                if (i > run) onText(text.substr(run, i - run));
                onTag(*tag, i);
                i += tag->length;
                run = i;
                continue;
            }
        ++i;
    }
    if (run < text.size()) onText(text.substr(run));
}

// ---- colours ----

// An HTML colour text: "#RRGGBB", "#RRGGBBAA", or a colour name in any case ("red",
// "lightblue"...). None when it is neither.
std::optional<Color> ParseHtmlColor(std::string_view text);

}  // namespace engine
