/*
 * A set of helpers for scene objects, transforms, graphics, number texts and small lists. The
 * searches hand a small test function to a tree walk and keep the node it accepts. Setters for
 * transforms and graphics skip a null pointer, so callers needn't test first. Number reading has
 * two layers: strict readers that return no value on bad input, and public methods that turn this
 * into the caller's default. Colour texts go through the SDK tools, so both places read them
 * alike.
 */
#include "core/vexa_extensions.h"

#include "core/tools.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <regex>

#include "core/log.h"

namespace Korvane::Core {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;

// The range from tab to carriage return covers the five ASCII control blanks. Unlike std::isspace
// this doesn't depend on the locale and accepts negative char values.
bool IsBlank(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Only the view shrinks and nothing is copied, so the result lives no longer than the caller's
// text.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A whole number with optional blanks around it and an optional sign; nothing else.
template <class T>
std::optional<T> ParseWhole(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // The digits are checked here because std::from_chars accepts a minus of its own; without the
    // check "+-5" would pass as -5. A blank after the sign, as in "- 5", is refused too.
    if (s.empty() || !std::all_of(s.begin(), s.end(), IsDigit)) return std::nullopt;
    // Read with the sign attached so the most negative value still fits.
    std::string text = negative ? "-" + std::string(s) : std::string(s);
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // A number outside the range of T gives no value: "2147483648" fails for int, while
    // "-2147483648" is read.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Only ASCII letters are folded. The sizes are compared first because this form of std::equal
// would otherwise read past the end of a shorter b.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) {
                   return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
               };
               return lower(x) == lower(y);
           });
}

// A float in the invariant style: blanks, a sign before or after or parentheses for minus,
// "," between the whole digits, "." and an exponent; and the words Infinity and NaN.
std::optional<float> ParseInvariantFloat(std::string_view s) {
    s = Trim(s);
    bool negative = false;
    // Parentheses stand for minus, as in accounting: "(1.5)" gives -1.5.
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') {
        negative = true;
        s = Trim(s.substr(1, s.size() - 2));
    }
    // Besides answering whether c is a sign, this flips negative for a minus, so it must be called
    // just once for a sign that is consumed.
    auto takeSign = [&](char c) {
        if (c != '+' && c != '-') return false;
        if (c == '-') negative = !negative;
        return true;
    };
    // Only one side may carry a sign. In "-5-" the front one is taken, and the other is left over
    // and makes the final length check fail.
    if (!s.empty() && takeSign(s.front())) {
        s = Trim(s.substr(1));
    } else if (!s.empty() && takeSign(s.back())) {
        s = Trim(s.substr(0, s.size() - 1));
    }
    // The words are compared after the sign is gone, so "-Infinity" is understood as well.
    if (EqualsIgnoringCase(s, "Infinity"))
        return negative ? -std::numeric_limits<float>::infinity()
                        : std::numeric_limits<float>::infinity();
    if (EqualsIgnoringCase(s, "NaN")) return std::numeric_limits<float>::quiet_NaN();

    std::string body;
    std::size_t i = 0;
    bool digits = false;
    // Commas are dropped once a digit has been seen, wherever they stand: "1,234" gives "1234" and
    // so does "12,34", but ",5" is refused.
    for (; i < s.size() && (IsDigit(s[i]) || (s[i] == ',' && digits)); ++i) {
        digits = true;
        if (s[i] != ',') body += s[i];
    }
    // Digits may be missing on one side of the point, so "5." and ".5" are both read; a lone "."
    // fails the digits test.
    if (i < s.size() && s[i] == '.') {
        body += s[i++];
        for (; i < s.size() && IsDigit(s[i]); ++i, digits = true)
            body += s[i];
    }
    if (!digits) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        body += s[i++];
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) body += s[i++];
        std::size_t first = i;
        for (; i < s.size() && IsDigit(s[i]); ++i)
            body += s[i];
        // An exponent mark needs at least one digit after it, so "1e" and "1e+" are refused.
        if (i == first) return std::nullopt;
    }
    if (i != s.size()) return std::nullopt;
    // The number is read as a double and then measured against the float range, because converting
    // a value outside that range is undefined. "1e39" fits a double but not a float, so it gives
    // no value.
    double value = 0;
    auto [end, ec] = std::from_chars(body.data(), body.data() + body.size(), value);
    if (ec != std::errc() || end != body.data() + body.size()) return std::nullopt;
    if (std::fabs(value) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(negative ? -value : value);
}

// Pads to two characters, not two digits: 5 gives "05", 123 stays "123", and -5 stays "-5".
std::string TwoDigits(std::int32_t value) {
    std::string text = std::to_string(value);
    return text.size() < 2 ? std::string(2 - text.size(), '0') + text : text;
}

void DestroyObject(SceneObject* object, bool immediately) {
    if (immediately)
        engine::DestroyImmediate(object);
    else
        engine::Destroy(object);
}

}  // namespace

// ---- searching ----

Transform* VexaExtensions::FindChild_ByName(Transform* transform, std::string_view Name) {
    // The walk goes level by level, so a match near the top is met before a deeper one. The lambda
    // keeps the match in found and answers true; without a match the result is null.
    Transform* found = nullptr;
    BreadthFirst(transform, [&](SceneObject* node) {
        if (node->name() != Name) return false;
        found = node->transform();
        return true;
    });
    return found;
}

SceneObject* VexaExtensions::FindChild_ByName(SceneObject* object, std::string_view Name) {
    // A null object is passed on as a null transform, so both overloads share one search.
    Transform* found = FindChild_ByName(object ? object->transform() : nullptr, Name);
    return found ? found->gameObject() : nullptr;
}

Transform* VexaExtensions::FindChild_ByTag(Transform* transform, std::string_view tagName) {
    Transform* found = nullptr;
    BreadthFirst(transform, [&](SceneObject* node) {
        if (node->tag() != tagName) return false;
        found = node->transform();
        return true;
    });
    return found;
}

SceneObject* VexaExtensions::FindChildObjectByName(SceneObject* parent,
                                                   std::string_view childName) {
    // This walk goes down a branch before turning to its neighbour. When a name occurs more than
    // once, the result can differ from that of FindChild_ByName.
    SceneObject* found = nullptr;
    DepthFirst(parent, [&](SceneObject* node) {
        if (node->name() != childName) return false;
        found = node;
        return true;
    });
    return found;
}

Transform* VexaExtensions::GetChildByName(Transform* transform, std::string_view name,
                                          bool recursive, bool includeInactive) {
    if (!transform) return nullptr;
    SceneObject* object = transform->gameObject();
    for (const auto& child : object->children()) {
        if (!includeInactive && !object->activeSelf()) continue;
        // The child itself is compared before the objects below it.
        if (child->name() == name) return child->transform();
        if (Transform* below = GetChildByName(child->transform(), name, recursive, true))
            return below;
    }
    return nullptr;
}

// ---- positions and children ----

void VexaExtensions::InitTransformLocal(Transform* trans) {
    if (!trans) return;
    trans->set_localPosition({});
    trans->set_localScale(Vector3::One());
    trans->set_localEulerAngles({});
}

// Position and scale are reset but the rotation is left alone, unlike in InitTransformLocal.
void VexaExtensions::Reset(SceneObject* object) {
    if (!object) return;
    object->transform()->set_localPosition({});
    object->transform()->set_localScale(Vector3::One());
}

void VexaExtensions::SetPositionX(Transform* trans, float value) {
    if (!trans) return;
    // The transform is given a whole vector, so the position is read first and written back with
    // one axis changed; y and z keep their values. This is the world position; the
    // SetLocalPosition methods do the same relative to the parent.
    Vector3 p = trans->position();
    p.x = value;
    trans->set_position(p);
}

void VexaExtensions::SetPositionY(Transform* trans, float value) {
    if (!trans) return;
    Vector3 p = trans->position();
    p.y = value;
    trans->set_position(p);
}

void VexaExtensions::SetPositionZ(Transform* trans, float value) {
    if (!trans) return;
    Vector3 p = trans->position();
    p.z = value;
    trans->set_position(p);
}

void VexaExtensions::SetLocalPositionX(Transform* trans, float value) {
    if (!trans) return;
    Vector3 p = trans->localPosition();
    p.x = value;
    trans->set_localPosition(p);
}

void VexaExtensions::SetLocalPositionY(Transform* trans, float value) {
    if (!trans) return;
    Vector3 p = trans->localPosition();
    p.y = value;
    trans->set_localPosition(p);
}

void VexaExtensions::SetLocalPositionZ(Transform* trans, float value) {
    if (!trans) return;
    Vector3 p = trans->localPosition();
    p.z = value;
    trans->set_localPosition(p);
}

void VexaExtensions::SetAnchoredPositionX(engine::RectTransform* rect, float value) {
    // Works on the position relative to the anchors, which only a RectTransform has.
    if (!rect) return;
    engine::Vector2 p = rect->anchoredPosition();
    p.x = value;
    rect->set_anchoredPosition(p);
}

void VexaExtensions::SetAnchoredPositionY(engine::RectTransform* rect, float value) {
    if (!rect) return;
    engine::Vector2 p = rect->anchoredPosition();
    p.y = value;
    rect->set_anchoredPosition(p);
}

void VexaExtensions::SetAnchoredPositionZero(Transform* trans) {
    // For a plain Transform or a null pointer the cast gives null, and nothing is changed.
    if (auto* rect = dynamic_cast<engine::RectTransform*>(trans)) rect->set_anchoredPosition({});
}

// Returns a changed copy and leaves the transform where it is; a null pointer gives the zero
// vector.
Vector3 VexaExtensions::GetPositionZ_Zero(Transform* trans) {
    if (!trans) return {};
    Vector3 p = trans->position();
    p.z = 0;
    return p;
}

void VexaExtensions::RemoveAllChild(Transform* t, Transform* exclude, bool isImmediate) {
    if (!t) return;
    SceneObject* object = t->gameObject();
    // Only direct children are compared with exclude. If it sits deeper, the child that holds it
    // is destroyed along with the rest.
    const SceneObject* kept = exclude ? exclude->gameObject() : nullptr;
    // From the last, so an immediate destroy doesn't move the children still to come.
    for (std::size_t i = object->childCount(); i-- > 0;) {
        // With three children the index runs 2, 1, 0; with none, the body isn't entered.
        SceneObject* child = object->GetChild(i);
        if (child != kept) DestroyObject(child, isImmediate);
    }
}

// ---- visibility and colour ----

void VexaExtensions::SetActive(engine::Component* element, bool value) {
    if (!element) return;
    SceneObject* object = element->gameObject();
    if (object->activeInHierarchy() != value) object->SetActive(value);
    // Needed under an inactive parent: there the object is already inactive in the hierarchy, so a
    // request for false passes the first test although its own flag is still on. This second test
    // turns that flag off.
    if (object->activeSelf() != value) object->SetActive(value);
}

SceneObject* VexaExtensions::SetActiveTry(SceneObject* object, bool value) {
    // The object is handed back so calls can be chained, and null comes back as null.
    if (!object) return object;
    if (object->activeSelf() != value) object->SetActive(value);
    if (object->activeInHierarchy() != value) object->SetActive(value);
    return object;
}

void VexaExtensions::SetAlpha(engine::Graphic* element, int alpha) {
    // Clamped first, so 300 counts as 255 and -5 as 0; 51 gives an alpha of 0.2.
    if (element) element->set_alpha(static_cast<float>(std::clamp(alpha, 0, 255)) / 255.0f);
}

void VexaExtensions::SetColor(engine::Graphic* element, float r, float g, float b, float a) {
    if (element) element->set_color({r, g, b, a});
}

void VexaExtensions::SetColor255(engine::Graphic* element, int r, int g, int b, int a) {
    // Not clamped, unlike SetAlpha: 510 gives 2.
    auto unit = [](int v) { return static_cast<float>(v) / 255.0f; };
    if (element) element->set_color({unit(r), unit(g), unit(b), unit(a)});
}

void VexaExtensions::SetColorHex(engine::Graphic* element, std::string_view text) {
    // A text that can't be read as a colour gives alpha 0, which makes the element transparent
    // instead of leaving its old colour.
    if (element) element->set_color(ToColorHex(text));
}

Color VexaExtensions::ToColorHex(std::string_view text) {
    return K_SDK::Tools::GetColorHex(std::string(text));
}

Color VexaExtensions::SetRandomColor(engine::Image* image) {
    // One channel is full, one is 200/255 (about 0.784), and the third lies in between: a random
    // unit of 0.5 gives about 0.892. The shuffle decides which channel gets which value, so the
    // colours stay bright.
    std::array<float, 3> channels{
        1.0f, 200.0f / 255.0f,
        static_cast<float>(200.0 / 255.0 + SharedRandomUnit() * (1.0 - 200.0 / 255.0))};
    SharedShuffle(channels.begin(), channels.end());
    Color color{channels[0], channels[1], channels[2], 1.0f};
    // The image is optional; the colour is returned in either case.
    if (image) image->set_color(color);
    return color;
}

// ---- parsing and texts ----

int VexaExtensions::ToInt(std::string_view text, int defaultValue) {
    if (text.empty()) return defaultValue;
    // A single dot ends the number, so "12.9" gives 12. With two dots, as in "1.2.3", the text
    // stays whole and the strict reader turns it down, which gives the default.
    if (std::count(text.begin(), text.end(), '.') == 1) text = text.substr(0, text.find('.'));
    return ParseWhole<int>(text).value_or(defaultValue);
}

std::int64_t VexaExtensions::ToLong(std::string_view text, std::int64_t defaultValue) {
    // There is no cut at a dot here: "12.9" gives the default, while ToInt would give 12.
    if (text.empty()) return defaultValue;
    return ParseWhole<std::int64_t>(text).value_or(defaultValue);
}

float VexaExtensions::ToFloat(std::string_view text, float defaultValue) {
    if (text.empty()) return defaultValue;
    // The default covers both unreadable text and numbers too large for a float.
    return ParseInvariantFloat(text).value_or(defaultValue);
}

std::string VexaExtensions::GetLastSuffix(std::string_view str, std::string_view value) {
    // An empty value is ruled out because rfind would match it at the very end, and the substr one
    // past that would throw. With "/" the text "a/b/c" gives "c", "a/" gives an empty text, and so
    // does a text without a match.
    std::size_t at = value.empty() ? std::string_view::npos : str.rfind(value);
    if (at == std::string_view::npos) return {};
    return std::string(str.substr(at + 1));
}

std::vector<std::string> VexaExtensions::Split_Regex(const std::string& target,
                                                     const std::string& pattern) {
    std::regex re;
    try {
        re.assign(pattern);
    } catch (const std::regex_error& e) {
        // A pattern that doesn't compile is logged and the text comes back as one piece, so no
        // exception reaches the caller.
        engine::LogError("Split_Regex: bad pattern " + pattern + ": " + e.what());
        return {target};
    }
    std::vector<std::string> pieces;
    auto from = target.cbegin();
    for (std::sregex_iterator it(target.begin(), target.end(), re), end; it != end; ++it) {
        // The position counts from the start of the whole text, not from the previous match, so it
        // is added to the beginning each time.
        auto at = target.cbegin() + it->position();
        // The text between two matches is kept even when empty: "1a22b" split at "[0-9]+" gives
        // "", "a", "b".
        pieces.emplace_back(from, at);
        from = at + it->length();
    }
    // The rest after the last match is added unconditionally, so the result has at least one
    // piece, even for an empty text.
    pieces.emplace_back(from, target.cend());
    return pieces;
}

std::string VexaExtensions::_ToStringN0(std::int64_t value) {
    std::string digits = std::to_string(value);
    // The minus is left out of the grouping, otherwise -123 would become "-,123".
    std::size_t first = digits.front() == '-' ? 1 : 0;
    // Working from the right keeps the positions still to come valid after an insert. For 1234567
    // the commas go in at 4 and then at 1, giving "1,234,567".
    for (std::size_t at = digits.size(); at > first + 3;) {
        at -= 3;
        digits.insert(at, 1, ',');
    }
    return digits;
}

std::string VexaExtensions::_ToStringN0(std::int32_t value) {
    // The cast selects the 64-bit overload; without it this function would call itself without
    // end.
    return _ToStringN0(static_cast<std::int64_t>(value));
}

std::string VexaExtensions::_ToDayHourMin(std::int32_t second) {
    constexpr std::int32_t kMinute = 60, kHour = 3600, kDay = 86400;
    auto text = [](std::int32_t big, const char* bigUnit, std::int32_t small,
                   const char* smallUnit) {
        return std::to_string(big) + bigUnit + std::to_string(small) + smallUnit;
    };
    // Shows the two largest units and drops the rest without rounding: 90061 seconds are one day
    // and one hour, and the remaining minute and second aren't shown.
    if (second >= kDay) return text(second / kDay, "天", second % kDay / kHour, "时");
    if (second >= kHour) return text(second / kHour, "时", second % kHour / kMinute, "分");
    if (second >= kMinute) return text(second / kMinute, "分", second % kMinute, "秒");
    // Below one minute there is only the one unit.
    return std::to_string(second) + "秒";
}

std::string VexaExtensions::_ToDayHourMin(std::int64_t second) {
    // The value is narrowed to 32 bits, so the caller has to keep the seconds within that range.
    return _ToDayHourMin(static_cast<std::int32_t>(second));
}

std::string VexaExtensions::_ToMinSecond(std::int32_t second) {
    // Minutes aren't carried into hours: 3725 gives "62:05".
    return TwoDigits(second / 60) + ":" + TwoDigits(second % 60);
}

std::string VexaExtensions::_ToMinSecond(std::int64_t second) {
    return _ToMinSecond(static_cast<std::int32_t>(second));
}

// ---- collections ----

std::int64_t VexaExtensions::ToRandomValue(const std::vector<std::int64_t>& list) {
    // The list is a pair of bounds, so a length other than two is logged as an error and gives 0.
    if (list.size() != 2) {
        K_SDK::Log::e("===数组长度不够或者为空");
        return 0;
    }
    return SharedRandomInt(list[0], list[1]);
}

std::int64_t VexaExtensions::ToRandomValue(const std::vector<std::string>& list) {
    std::vector<std::int64_t> numbers;
    // Each text is converted and none is left out, so the length check in the other overload still
    // sees the size of the original list.
    numbers.reserve(list.size());
    for (const auto& text : list)
        numbers.push_back(ToLong(text));
    return ToRandomValue(numbers);
}

}  // namespace Korvane::Core
