/*
 * Turns a string into lines of coloured, positioned pieces, without drawing or holding any state.
 * SplitRichText cuts the text into spans of one colour, Tokenize cuts those into words, spaces and
 * newlines, and BreakLines places the tokens on lines using the caller's measure function.
 * ColourRuns then joins neighbouring pieces so that fewer strings need drawing, and AlignedStart
 * gives the offset of content inside its box.
 */
#include "platform/render/text_layout.h"

#include <optional>
#include <string_view>

#include "platform/engine/text.h"

namespace render {
namespace {

bool StartsOwnWord(char32_t cp) {
    // Everything from this code point up counts, hangul and emoji included, while accented Latin
    // letters such as U+00E9 stay inside words.
    return cp >= 0x2E80;  // ideographs and kana break between any two characters
}

}  // namespace

std::vector<Span> SplitRichText(const std::string& text, bool rich, engine::Color base,
                                bool oneColor) {
    // There is at least one span, even for empty text, so the run callback can append to the last
    // one.
    std::vector<Span> spans{{"", base}};
    std::vector<engine::Color> stack{base};
    engine::ForEachRichTextPiece(
        text, rich, [&](std::string_view run) { spans.back().text += run; },
        [&](const engine::RichTextTag& tag, std::size_t) {
            std::optional<engine::Color> next;
            if (tag.name == "color" && !tag.closing) {
                engine::Color c = engine::ParseHtmlColor(tag.value).value_or(stack.back());
                c.a *= base.a;
                stack.push_back(c);
                // The base colour at the bottom of the stack is never popped, so a stray closing
                // tag changes nothing.
                next = c;
            } else if (tag.name == "color" && stack.size() > 1) {
                stack.pop_back();
                next = stack.back();
            }
            // With oneColor the tags are still consumed, but the text stays in a single span of
            // the base colour.
            if (next && !oneColor) spans.push_back({"", *next});
        });
    return spans;
}

std::vector<Token> Tokenize(const std::vector<Span>& spans) {
    std::vector<Token> out;
    for (const Span& span : spans) {
        // A token has one colour, so a word ends where its span does.
        bool inWord = false;
        for (std::size_t i = 0; i < span.text.size();) {
            std::size_t begin = i;
            char32_t cp = engine::NextCodePoint(span.text, &i);
            std::string piece = span.text.substr(begin, i - begin);
            if (cp == '\r') continue;
            if (cp == '\n') {
                out.push_back({TokenKind::Newline, "", span.color});
                inWord = false;
            } else if (cp == ' ' || cp == '\t') {
                out.push_back({TokenKind::Space, " ", span.color});
                inWord = false;
            } else if (StartsOwnWord(cp)) {
                out.push_back({TokenKind::Word, piece, span.color});
                inWord = false;
            } else if (inWord) {
                // The last token is the open word, since pushing anything else clears inWord. A
                // carriage return pushes nothing and leaves the word open.
                out.back().text += piece;
            } else {
                out.push_back({TokenKind::Word, piece, span.color});
                inWord = true;
            }
        }
    }
    return out;
}

std::vector<TextLine> BreakLines(const std::vector<Token>& tokens, float maxWidth,
                                 const std::function<float(const std::string&)>& measure) {
    // No tokens still give one empty line, and two newlines in a row leave an empty line between
    // them.
    std::vector<TextLine> lines(1);
    // Spaces wait here until a word follows on the same line, so those at a wrap or at a line's
    // end add no width.
    std::vector<Token> pendingSpaces;
    bool wrapped = false;
    for (const Token& t : tokens) {
        if (t.kind == TokenKind::Newline) {
            lines.emplace_back();
            pendingSpaces.clear();
            wrapped = false;
            continue;
        }
        if (t.kind == TokenKind::Space) {
            if (!(wrapped && lines.back().pieces.empty())) pendingSpaces.push_back(t);
            continue;
        }
        const float w = measure(t.text);
        float spaces = 0;
        for (const Token& s : pendingSpaces)
            spaces += measure(s.text);
        // The half unit absorbs rounding in the summed widths. With maxWidth 100, a line of 60 and
        // a space of 5, a word of 35 fits and one of 36 wraps. A word too wide for an empty line
        // is placed there whole and overflows.
        if (!lines.back().pieces.empty() && lines.back().width + spaces + w > maxWidth + 0.5f) {
            lines.emplace_back();
            pendingSpaces.clear();
            wrapped = true;
        }
        TextLine& line = lines.back();
        for (const Token& s : pendingSpaces) {
            line.pieces.push_back({s.text, s.color, line.width});
            line.width += measure(s.text);
        }
        pendingSpaces.clear();
        // The line's width so far is the piece's start offset, so it is stored before the word's
        // width is added.
        line.pieces.push_back({t.text, t.color, line.width});
        line.width += w;
    }
    return lines;
}

std::vector<TextPiece> ColourRuns(const TextLine& line) {
    std::vector<TextPiece> runs;
    for (std::size_t i = 0; i < line.pieces.size();) {
        std::size_t end = i + 1;
        // The run keeps the offset of its first piece. Red "a", red space and blue "b" become "a "
        // and "b", each starting where it did before.
        TextPiece run = line.pieces[i];
        while (end < line.pieces.size() && line.pieces[end].color == run.color)
            run.text += line.pieces[end++].text;
        i = end;
        // Runs of spaces alone are dropped; the others don't move, as each has its own offset.
        if (run.text.find_first_not_of(' ') != std::string::npos) runs.push_back(std::move(run));
    }
    return runs;
}

float AlignedStart(int slot, float box, float content) {
    // For a box of 200 and content of 120, slot 0 gives 0, slot 1 gives 40 and any other gives 80.
    // Content wider than the box gives a negative start in the last two cases.
    return slot == 0 ? 0 : slot == 1 ? (box - content) / 2 : box - content;
}

}  // namespace render
