/*
 * Decodes UTF-8, recognises rich-text tags and parses colour texts, holding no state between
 * calls. The counting and cutting functions step with NextCodePoint, so they agree on where a
 * character ends even in broken text; ValidUtf8 is stricter and does its own decoding. Tag reading
 * returns views into the caller's text, which must outlive them, and StripRichText gets its pieces
 * by walking that text through the same tag reader.
 */
#include "platform/engine/text.h"

#include <array>

namespace engine {

// Needs *i < s.size(), since the first byte is read unchecked. Moves *i on by at least one, which
// is what ends the loops of the callers. Overlong forms and surrogates are decoded as they stand,
// not rejected.
char32_t NextCodePoint(std::string_view s, std::size_t* i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(*i);
    int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
    // A sequence that would run past the end is cut off, so its lead byte stands alone.
    if (*i + static_cast<std::size_t>(extra) >= s.size()) extra = 0;
    // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or three
    // extra bytes. For C3 A9, 0xC3 gives 3, then 3 << 6 | 0x29 makes 0xE9.
    char32_t cp = extra == 0 ? b : b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(*i + static_cast<std::size_t>(k));
        if ((c & 0xC0) != 0x80) {
            // Resetting extra makes the advance below one byte, so the bytes after a broken lead
            // are read again as characters of their own.
            extra = 0;
            cp = b;
            break;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    *i += 1 + static_cast<std::size_t>(extra);
    return cp;
}

std::size_t CodePointCount(std::string_view s) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < s.size(); ++n)
        NextCodePoint(s, &i);
    return n;
}

// Cuts only between characters; a limit beyond the end gives the whole text.
std::string_view FirstCodePoints(std::string_view s, std::size_t limit) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < limit && i < s.size(); ++n)
        NextCodePoint(s, &i);
    return s.substr(0, i);
}

// Each byte that doesn't start or continue a well-formed UTF-8 sequence becomes U+FFFD.
std::string ValidUtf8(std::string_view in, bool* changed) {
    std::string out;
    if (changed) *changed = false;
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    const std::size_t n = in.size();
    for (std::size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        // The lead byte's top bits give the length; 0 marks a byte that can't start a sequence,
        // such as a stray continuation byte.
        std::size_t len = c < 0x80         ? 1
                          : (c >> 5) == 6  ? 2
                          : (c >> 4) == 14 ? 3
                          : (c >> 3) == 30 ? 4
                                           : 0;
        bool ok = len > 0 && i + len <= n;
        for (std::size_t k = 1; ok && k < len; ++k)
            ok = (p[i + k] & 0xC0) == 0x80;
        if (ok && len > 1) {
            std::uint32_t cp = c & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k)
                cp = (cp << 6) | (p[i + k] & 0x3F);
            // The smallest code point that needs each length, indexed by len. C0 80 decodes to 0,
            // below 0x80, so it is refused as overlong.
            static constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= kLeast[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        }
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            out += "\xEF\xBF\xBD";
            if (changed) *changed = true;
            // Only one byte is skipped, so a good character right after a broken lead survives: C3
            // 41 becomes U+FFFD and then "A".
            ++i;
        }
    }
    return out;
}

namespace {

constexpr std::array<std::string_view, 5> kClosable{"b", "i", "color", "size", "material"};
constexpr std::array<std::string_view, 3> kValued{"color", "size", "material"};

// Removes one pair of matching quotes. The size check keeps a lone quote, which is its own front
// and back, from counting as a pair.
std::string_view Unquoted(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

bool IsOneOf(std::string_view name, auto const& names) {
    for (std::string_view known : names)
        if (name == known) return true;
    return false;
}

}  // namespace

std::optional<RichTextTag> ReadRichTextTag(std::string_view text, std::size_t at) {
    if (at >= text.size() || text[at] != '<') return std::nullopt;
    const std::size_t close = text.find('>', at + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view inner = text.substr(at + 1, close - at - 1);
    // A later '<' may open the real tag: "<<b>" is a '<' and then a tag.
    if (inner.find('<') != std::string_view::npos) return std::nullopt;
    RichTextTag tag;
    // Counts both brackets: "<b>" at 0 has close at 2 and length 3.
    tag.length = close - at + 1;
    if (!inner.empty() && inner.front() == '/') {
        tag.closing = true;
        tag.name = inner.substr(1);
        // The whole rest must be a known name, so "</b >" and "</quad>" stay plain text.
        if (!IsOneOf(tag.name, kClosable)) return std::nullopt;
        return tag;
    }
    if (inner == "b" || inner == "i") {
        tag.name = inner;
        return tag;
    }
    if (inner == "quad" || inner.starts_with("quad ")) {
        tag.name = inner.substr(0, 4);
        // Five characters are "quad" and its blank: "quad size=20" gives "size=20", while "quad"
        // or "quad " gives an empty value.
        tag.value = inner.size() > 5 ? inner.substr(5) : std::string_view();
        return tag;
    }
    const std::size_t eq = inner.find('=');
    // Nothing after the "=" makes it plain text, but an empty quoted value passes, as the quotes
    // are still there at this point.
    if (eq == std::string_view::npos || eq + 1 == inner.size()) return std::nullopt;
    tag.name = inner.substr(0, eq);
    if (!IsOneOf(tag.name, kValued)) return std::nullopt;
    tag.value = Unquoted(inner.substr(eq + 1));
    return tag;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // Removing tags can only shorten the text, so this one allocation is enough.
    out.reserve(text.size());
    ForEachRichTextPiece(
        text, true, [&out](std::string_view run) { out += run; },
        [](const RichTextTag&, std::size_t) {});
    return out;
}

namespace {

struct NamedColor {
    std::string_view name;
    Color color;
};

// Names must be in lower case, because SameLetters folds only the text it is given, not the entry.
constexpr NamedColor kColorNames[] = {
    {"red", {1, 0, 0, 1}},
    {"cyan", {0, 1, 1, 1}},
    {"blue", {0, 0, 1, 1}},
    {"darkblue", {0, 0, 160 / 255.f, 1}},
    {"lightblue", {173 / 255.f, 216 / 255.f, 230 / 255.f, 1}},
    {"purple", {128 / 255.f, 0, 128 / 255.f, 1}},
    {"yellow", {1, 1, 0, 1}},
    {"lime", {0, 1, 0, 1}},
    {"fuchsia", {1, 0, 1, 1}},
    {"magenta", {1, 0, 1, 1}},
    {"white", {1, 1, 1, 1}},
    {"silver", {192 / 255.f, 192 / 255.f, 192 / 255.f, 1}},
    {"grey", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
    {"gray", {128 / 255.f, 128 / 255.f, 128 / 255.f, 1}},
    {"black", {0, 0, 0, 1}},
    {"orange", {1, 165 / 255.f, 0, 1}},
    {"brown", {165 / 255.f, 42 / 255.f, 42 / 255.f, 1}},
    {"maroon", {128 / 255.f, 0, 0, 1}},
    {"green", {0, 128 / 255.f, 0, 1}},
    {"olive", {128 / 255.f, 128 / 255.f, 0, 1}},
    {"navy", {0, 0, 128 / 255.f, 1}},
    {"teal", {0, 128 / 255.f, 128 / 255.f, 1}},
    {"aqua", {0, 1, 1, 1}},
};

int HexDigit(char ch) {
    return ch >= '0' && ch <= '9'   ? ch - '0'
           : ch >= 'a' && ch <= 'f' ? ch - 'a' + 10
           : ch >= 'A' && ch <= 'F' ? ch - 'A' + 10
                                    : -1;
}

// Folds ASCII letters only and leaves other bytes as they are, so the result doesn't depend on the
// locale.
bool SameLetters(std::string_view a, std::string_view lowerCase) {
    if (a.size() != lowerCase.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lowerCase[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<Color> ParseHtmlColor(std::string_view text) {
    // Empty text takes the name branch too, where it matches no entry and gives none.
    if (text.empty() || text.front() != '#') {
        for (const NamedColor& entry : kColorNames)
            if (SameLetters(text, entry.name)) return entry.color;
        return std::nullopt;
    }
    const std::string_view digits = text.substr(1);
    if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
    // Alpha starts at 1 and stays so when only six digits are given: "#FF8000" gives 1, 128/255, 0
    // and 1.
    float parts[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < digits.size() / 2; ++i) {
        const int hi = HexDigit(digits[i * 2]), lo = HexDigit(digits[i * 2 + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        parts[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
    }
    return Color{parts[0], parts[1], parts[2], parts[3]};
}

}  // namespace engine
