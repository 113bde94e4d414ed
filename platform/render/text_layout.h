// Lays rich text out in lines for drawing: colour runs from the tags, words and spaces, line
// breaks at a width, and the block's placement in its box. Knows nothing of fonts: widths come
// from the caller's measure.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/math.h"

namespace render {

// A piece of text in one colour.
struct Span {
    std::string text;
    engine::Color color;
};

// Splits rich text at its tags: colour tags set the colour (nested ones restore the outer
// colour when closed) unless the whole text takes one colour (an outline); every other tag
// is dropped.
std::vector<Span> SplitRichText(const std::string& text, bool rich, engine::Color base,
                                bool oneColor);

enum class TokenKind { Word, Space, Newline };

struct Token {
    TokenKind kind;
    std::string text;
    engine::Color color;
};

// Words, single spaces and line ends; ideographs and kana stand as words of their own, so a
// line may break between any two of them.
std::vector<Token> Tokenize(const std::vector<Span>& spans);

// A token placed on its line, x in pixels from the line's start.
struct TextPiece {
    std::string text;
    engine::Color color;
    float x;
};

struct TextLine {
    std::vector<TextPiece> pieces;
    float width = 0;
};

// Breaks the tokens into lines no wider than maxWidth (infinite: only at line ends). Spaces
// at the start of a wrapped line are dropped; a word wider than the line stands alone.
std::vector<TextLine> BreakLines(const std::vector<Token>& tokens, float maxWidth,
                                 const std::function<float(const std::string&)>& measure);

// Neighbouring pieces of one colour joined into one run to draw; runs of spaces only draw
// nothing and are left out.
std::vector<TextPiece> ColourRuns(const TextLine& line);

// Where content of a size starts in a box along one axis: slot 0 at the start, 1 centred,
// 2 at the end.
float AlignedStart(int slot, float box, float content);

}  // namespace render
