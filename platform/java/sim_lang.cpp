/*
 * Builds the Java library objects and answers their calls, raising Java's own failures as
 * JavaException. MakeObject checks the arguments with FitsSignature and builds an object that
 * keeps what it was made from; Answer casts the object back to its type and gives nullopt for a
 * call it does not handle. Describe turns a value into text, both for reading what was sent and
 * for deciding in HashMap's put whether two keys are equal, so a change to its format also changes
 * which keys match.
 */
#include "platform/java/sim_lang.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/engine/json.h"
#include "platform/java/sim_classes.h"

namespace java {

namespace {

// Strips both ends of characters up to 0x20, as Java's String.trim does, so " 1.5\n" becomes "1.5"
// and a blank text becomes empty. The cast to unsigned char matters: bytes of UTF-8 letters could
// otherwise be negative and be stripped as well.
std::string Trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20)
        --end;
    return text.substr(begin, end - begin);
}

// Java's Double.parseDouble on the decimal forms; none when it would throw.
std::optional<double> ParseJavaDouble(const std::string& raw) {
    std::string text = Trimmed(raw);
    if (text.empty()) return std::nullopt;
    std::string body = text;
    bool negative = false;
    // The sign is taken off by hand because std::from_chars takes no leading plus; the minus is
    // put back at the return.
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.erase(0, 1);
    }
    if (body == "NaN") return std::nan("");
    if (body == "Infinity") return negative ? -HUGE_VAL : HUGE_VAL;
    // One type suffix goes, so "1.5f" is parsed as "1.5" and a lone "d" ends as no number. This
    // comes after the two word tests, so "NaNd" is not taken for "NaN" but fails the character
    // check below.
    if (!body.empty() && std::strchr("dDfF", body.back()) != nullptr) body.pop_back();
    if (body.empty()) return std::nullopt;
    // Only digits, one dot, and an exponent: no locale's comma, no hex, no inner spaces.
    for (char c : body)
        if (!std::isdigit(static_cast<unsigned char>(c)) && c != '.' && c != 'e' && c != 'E' &&
            c != '+' && c != '-')
            return std::nullopt;
    double value = 0;
    const char* first = body.data();
    const char* last = body.data() + body.size();
    // from_chars stops at the first character that does not fit, so end must reach last: "1.2.3"
    // stops after "1.2" and is refused. It also ignores the locale, which strtod would not.
    auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    if (error != std::errc() || end != last) {
        // "5." and ".5" are numbers to Java.
        if (body.back() == '.' && body.size() > 1) {
            auto again = std::from_chars(first, last - 1, value);
            if (again.ec != std::errc() || again.ptr != last - 1) return std::nullopt;
        } else if (body.front() == '.') {
            std::string padded = "0" + body;
            auto again = std::from_chars(padded.data(), padded.data() + padded.size(), value);
            if (again.ec != std::errc() || again.ptr != padded.data() + padded.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    // Negating last keeps the sign of zero: "-0" gives -0.0.
    return negative ? -value : value;
}

}  // namespace

// ---- Double ----

std::shared_ptr<Object> SimDoubleClass::MakeObject(const Args& args) {
    // A null also fits "S", so the second test is what makes the std::get below valid.
    if (!FitsSignature(args, "S") || !std::holds_alternative<std::string>(args[0]))
        throw JavaException("java.lang.NoSuchMethodError: java.lang.Double.<init>");
    const std::string text = std::get<std::string>(args[0]);
    std::optional<double> value = ParseJavaDouble(text);
    // Blankness is judged on the trimmed text, but the message quotes the text as it was passed.
    if (!value)
        throw JavaException("java.lang.NumberFormatException: " +
                            (Trimmed(text).empty() ? std::string("empty String")
                                                   : "For input string: \"" + text + "\""));
    return std::make_shared<DoubleObject>(shared_from_this(), *value, text);
}

// toString gives back the text the object was made from rather than formatting the number, so
// "1.50" stays "1.50".
std::optional<Value> SimDoubleClass::Answer(Object* self, std::string_view method,
                                            const Args& args) {
    auto* number = dynamic_cast<DoubleObject*>(self);
    if (number && method == "toString" && FitsSignature(args, "")) return number->text;
    return std::nullopt;
}

// ---- String ----

std::shared_ptr<Object> SimStringClass::MakeObject(const Args& args) {
    if (args.empty()) return std::make_shared<StringObject>(shared_from_this(), std::string());
    if (!FitsSignature(args, "S") || !std::holds_alternative<std::string>(args[0]))
        throw JavaException("java.lang.NoSuchMethodError: java.lang.String.<init>");
    return std::make_shared<StringObject>(shared_from_this(), std::get<std::string>(args[0]));
}

std::optional<Value> SimStringClass::Answer(Object* self, std::string_view method,
                                            const Args& args) {
    auto* text = dynamic_cast<StringObject*>(self);
    if (text && method == "toString" && FitsSignature(args, "")) return text->text;
    return std::nullopt;
}

// ---- HashMap ----

std::shared_ptr<Object> SimHashMapClass::MakeObject(const Args& args) {
    if (!args.empty() && !FitsSignature(args, "I"))
        throw JavaException("java.lang.NoSuchMethodError: java.util.HashMap.<init>");
    // The capacity is checked for its sign and then dropped, since entries grows as needed.
    if (!args.empty() && std::get<int>(args[0]) < 0)
        throw JavaException("java.lang.IllegalArgumentException: Illegal initial capacity");
    return std::make_shared<HashMapObject>(shared_from_this());
}

std::optional<Value> SimHashMapClass::Answer(Object* self, std::string_view method,
                                             const Args& args) {
    auto* map = dynamic_cast<HashMapObject*>(self);
    if (!map) return std::nullopt;
    if (method == "size" && FitsSignature(args, "")) return static_cast<int>(map->entries.size());
    // Keys are equal when their descriptions are: a plain string "a" and a StringObject "a" are
    // both "String:a" and share one entry, while the number 1 ("Integer:1") and the text "1"
    // ("String:1") stay apart. As in Java, the answer is the value replaced, or null for a new
    // key. A replaced entry keeps its place in the order.
    if (method == "put" && args.size() == 2) {
        const std::string key = Describe(args[0]);
        for (auto& [k, v] : map->entries)
            if (Describe(k) == key) {
                Value previous = v;
                v = args[1];
                return previous;
            }
        map->entries.emplace_back(args[0], args[1]);
        return Value{};
    }
    return std::nullopt;
}

// ---- JSONObject ----

std::shared_ptr<Object> SimJsonObjectClass::MakeObject(const Args& args) {
    std::map<std::string, std::string> members;
    if (!args.empty()) {
        if (!FitsSignature(args, "S"))
            throw JavaException("java.lang.NoSuchMethodError: org.json.JSONObject.<init>");
        // Exceptions are turned off for the parse, so malformed text gives a discarded value. That
        // is not an object either, so the one check below covers it together with arrays and bare
        // values.
        const nlohmann::json parsed =
            nlohmann::json::parse(As<std::string>(args[0], "JSONObject"), nullptr, false);
        if (!parsed.is_object()) throw JavaException("org.json.JSONException: not an object");
        // A string member keeps its bare text and other kinds keep their JSON: {"a":"x","n":5} is
        // stored as x and 5, without quotes.
        for (const auto& [name, value] : parsed.items())
            members[name] = value.is_string() ? value.get<std::string>() : value.dump();
    }
    return std::make_shared<JsonObject>(shared_from_this(), std::move(members));
}

std::optional<Value> SimJsonObjectClass::Answer(Object* self, std::string_view method,
                                                const Args& args) {
    auto* object = dynamic_cast<JsonObject*>(self);
    if (!object || method != "optString" || !FitsSignature(args, "S")) return std::nullopt;
    // A missing name answers "", so a caller cannot tell it from a member whose text is empty.
    auto it = object->members.find(As<std::string>(args[0], "optString"));
    return it == object->members.end() ? std::string() : it->second;
}

// ---- reading ----

std::string Describe(const Value& value) {
    if (std::holds_alternative<std::monostate>(value)) return "null";
    if (auto* i = std::get_if<int>(&value)) return "Integer:" + std::to_string(*i);
    if (auto* f = std::get_if<float>(&value)) return "Float:" + std::to_string(*f);
    if (auto* s = std::get_if<std::string>(&value)) return "String:" + *s;
    if (auto* o = std::get_if<std::shared_ptr<Object>>(&value)) {
        // An empty object pointer is a Java null as well; without this test the className call
        // below would go through a null pointer.
        if (!*o) return "null";
        if (auto* text = dynamic_cast<StringObject*>(o->get())) return "String:" + text->text;
        if (auto* number = dynamic_cast<DoubleObject*>(o->get())) return "Double:" + number->text;
        return (*o)->className();
    }
    return "?";
}

std::map<std::string, std::string> DescribeMap(const Value& value) {
    std::map<std::string, std::string> out;
    auto* o = std::get_if<std::shared_ptr<Object>>(&value);
    auto* map = o ? dynamic_cast<HashMapObject*>(o->get()) : nullptr;
    if (!map) return out;
    for (const auto& [k, v] : map->entries) {
        std::string key = Describe(k);
        // String keys lose their seven-character prefix so that a test can look them up by bare
        // text: "id" is found as "id", an Integer key 5 as "Integer:5". Values keep their prefix.
        if (key.rfind("String:", 0) == 0) key.erase(0, 7);
        out[key] = Describe(v);
    }
    return out;
}

// The classes must be owned by a shared_ptr, because MakeObject hands each new object its class
// through shared_from_this.
std::vector<std::shared_ptr<SimClass>> MakeLangClasses() {
    return {std::make_shared<SimDoubleClass>(), std::make_shared<SimStringClass>(),
            std::make_shared<SimHashMapClass>(), std::make_shared<SimJsonObjectClass>()};
}

}  // namespace java
