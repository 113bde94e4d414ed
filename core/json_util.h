// JSON text to and from records by field name, and the AES-ECB form in which stored JSON may
// be kept. A record lists its fields once with KORVANE_JSON_RECORD, in declaration order:
//
//   struct Door { int width = 3; std::string label; };
//   KORVANE_JSON_RECORD(Door, width, label)   // in Door's namespace
//
// Reading keeps the record's constructor values for missing keys and ignores unknown keys;
// a key of the wrong type, or text that is not an object, fails the whole read.
// FromJsonByField reads hand-edited configuration instead: a key of the wrong type keeps its
// default with a warning naming it, and only text that is not an object fails.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace Korvane::Core {

using Json = nlohmann::ordered_json;

namespace json_detail {

// Thrown inside a read only; FromJson turns it into a failed read.
struct ShapeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline void RequireObject(const Json& j, const char* type) {
    if (!j.is_object()) throw ShapeError(std::string(type) + " expects an object");
}

template <class M>
void ReadField(const Json& j, const char* key, M& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    // A stored null text reads as the empty text; there is no absent string here.
    if constexpr (std::is_same_v<M, std::string>) {
        if (it->is_null()) {
            out.clear();
            return;
        }
    }
    it->get_to(out);
}

bool IndentWanted(bool prettyPrint, bool isforceFormatNone);
void LogToJsonFailure(std::string_view fileName, std::string_view cause);
void LogFromJsonFailure(std::string_view fileName, std::string_view cause);
void LogNotAnObject(std::string_view record);
void LogWrongKind(std::string_view record, const char* key);

// A type declared with KORVANE_JSON_RECORD, whose fields can be walked by name.
template <class M>
concept Record = requires(M& m) {
    korvane_json_fields(m, [](const char*, auto&) {});
};

template <class T>
void ReadByField(const Json& j, T& record, std::string_view name) {
    korvane_json_fields(record, [&](const char* key, auto& member) {
        using M = std::remove_reference_t<decltype(member)>;
        auto it = j.find(key);
        if (it == j.end()) return;
        if constexpr (Record<M>) {
            if (it->is_object())
                ReadByField(*it, member, name);
            else
                LogWrongKind(name, key);
        } else {
            try {
                member = it->template get<M>();
            } catch (const nlohmann::json::exception&) {
                LogWrongKind(name, key);
            }
        }
    });
}

}  // namespace json_detail

class JsonUtil {
  public:
    // The record, or none when the text is empty, does not parse into T, or (with a key) is
    // neither plain JSON starting with "{" nor the ECB form under that key.
    template <class T>
    static std::optional<T> FromJson(std::string_view json, std::string_view fileName = {},
                                     std::string_view key = {}) {
        if (json.empty()) return std::nullopt;
        std::string decrypted;
        if (!key.empty() && json.front() != '{') {
            auto plain = AesDecrypt_ECB(json, key);
            if (!plain) return std::nullopt;
            decrypted = std::move(*plain);
            json = decrypted;
        }
        Json parsed = Json::parse(json, nullptr, false);
        if (parsed.is_discarded()) {
            json_detail::LogFromJsonFailure(fileName, "not JSON");
            return std::nullopt;
        }
        try {
            T out{};
            parsed.get_to(out);
            return out;
        } catch (const nlohmann::json::exception& e) {
            json_detail::LogFromJsonFailure(fileName, e.what());
        } catch (const json_detail::ShapeError& e) {
            json_detail::LogFromJsonFailure(fileName, e.what());
        }
        return std::nullopt;
    }

    // The record from hand-edited JSON text, field by field: a field of the wrong type keeps
    // its default with a warning naming the record and the field; unknown keys are ignored.
    // None (an error line naming the record) when the text is not a JSON object.
    template <class T>
    static std::optional<T> FromJsonByField(std::string_view json, std::string_view name) {
        Json parsed = Json::parse(json, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            json_detail::LogNotAnObject(name);
            return std::nullopt;
        }
        T out{};
        json_detail::ReadByField(parsed, out, name);
        return out;
    }

    // Compact JSON, indented only when prettyPrint is set and isforceFormatNone is not. A
    // value the serialiser cannot write (text that is not UTF-8) gives the empty text and an
    // error line naming fileName.
    template <class T>
    static std::string ToJson(const T& obj, bool prettyPrint = false,
                              std::string_view fileName = {}, bool isforceFormatNone = false) {
        try {
            Json j = obj;
            return j.dump(json_detail::IndentWanted(prettyPrint, isforceFormatNone) ? 2 : -1);
        } catch (const nlohmann::json::exception& e) {
            json_detail::LogToJsonFailure(fileName, e.what());
            return {};
        }
    }
    template <class T>
    static std::string ToJson(const T* obj, bool prettyPrint = false,
                              std::string_view fileName = {}, bool isforceFormatNone = false) {
        if (!obj) {
            engine::LogWarning("--------JsonUtil.ToJson object is NULL--------");
            return {};
        }
        return ToJson(*obj, prettyPrint, fileName, isforceFormatNone);
    }

    // Base64 of AES-ECB with PKCS#7 padding; the key is the text's UTF-8 bytes (16, 24 or 32).
    // None for an empty str, and (with a warning line) for a bad key or undecodable text.
    static std::optional<std::string> AesDecrypt_ECB(std::string_view str, std::string_view key);
    static std::optional<std::string> AesEncrypt_ECB(std::string_view str, std::string_view key);
};

}  // namespace Korvane::Core

// Absent values: none is written as null and null reads as none.
namespace nlohmann {
template <class T>
struct adl_serializer<std::optional<T>> {
    template <class J>
    static void to_json(J& j, const std::optional<T>& v) {
        if (v)
            j = *v;
        else
            j = nullptr;
    }
    template <class J>
    static void from_json(const J& j, std::optional<T>& v) {
        if (j.is_null())
            v.reset();
        else
            v = j.template get<T>();
    }
};
}  // namespace nlohmann

#define KORVANE_JSON_WRITE_FIELD(field) korvane_j[#field] = korvane_t.field;
#define KORVANE_JSON_READ_FIELD(field) \
    ::Korvane::Core::json_detail::ReadField(korvane_j, #field, korvane_t.field);
#define KORVANE_JSON_VISIT_FIELD(field) korvane_v(#field, korvane_t.field);

// Declares how a record maps to JSON; use in the record's namespace, fields in their order.
#define KORVANE_JSON_RECORD(Type, ...)                                                   \
    inline void to_json(::Korvane::Core::Json& korvane_j, const Type& korvane_t) {       \
        korvane_j = ::Korvane::Core::Json::object();                                     \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_WRITE_FIELD, __VA_ARGS__)) \
    }                                                                                    \
    inline void from_json(const ::Korvane::Core::Json& korvane_j, Type& korvane_t) {     \
        ::Korvane::Core::json_detail::RequireObject(korvane_j, #Type);                   \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_READ_FIELD, __VA_ARGS__))  \
    }                                                                                    \
    template <class KorvaneVisitor>                                                      \
    inline void korvane_json_fields(Type& korvane_t, KorvaneVisitor&& korvane_v) {       \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(KORVANE_JSON_VISIT_FIELD, __VA_ARGS__)) \
    }
