// The type registry: our reflection. Each registered component class gives its name, base,
// factory, the fields a template may set and the handlers a button or message may call.
//
//   class Door : public engine::Component {
//       ENGINE_TYPE(Door, engine::Component)
//   public:
//       static void Describe(engine::ClassBuilder<Door>& c) {
//           c.field("m_Image", &Door::m_Image).handler("Btn_Open", &Door::Btn_Open);
//       }
//   };
//   engine::TypeRegistry::Get().Register<Door>();
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/asset.h"
#include "platform/engine/engine.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"

namespace engine {

using Json = nlohmann::ordered_json;

// Resolves references while a template is made: objects and components by path inside the
// clone, assets by bundle and name or resource path. Served by the template loader.
class BindContext {
  public:
    virtual ~BindContext() = default;
    virtual SceneObject* ResolveObject(const Json& ref) = 0;
    virtual std::shared_ptr<Asset> ResolveAsset(const Json& ref, AssetType type) = 0;
};

using HandlerArg = std::variant<std::monostate, int, std::string>;

struct FieldInfo {
    std::string name;
    // False (with the reason in *error) when the value doesn't fit the field.
    std::function<bool(Component&, const Json&, BindContext&, std::string* error)> set;
    // For a Ref field (to an object or a component): the object it refers to now, or null.
    // Empty for every other field.
    std::function<SceneObject*(Component&)> object;
};

// The object a field's value refers to, for the read-back of Ref fields.
template <class M>
struct RefTarget {
    static constexpr bool kIsRef = false;
};
template <class C>
struct RefTarget<Ref<C>> {
    static constexpr bool kIsRef = true;
    static SceneObject* Of(const Ref<C>& ref) {
        C* p = ref.get();
        if (!p) return nullptr;
        if constexpr (std::is_base_of_v<SceneObject, C>)
            return p;
        else
            return p->gameObject();
    }
};

struct HandlerInfo {
    enum class Arg { None, Int, String };
    std::string name;
    Arg arg = Arg::None;
    std::function<void(Component&, const HandlerArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::string base;
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract classes
    std::vector<FieldInfo> fields;
    std::vector<HandlerInfo> handlers;

    const TypeInfo* baseInfo() const;
    bool IsA(std::string_view typeName) const;
    const FieldInfo* FindField(std::string_view field) const;  // bases included
    const HandlerInfo* FindHandler(std::string_view handler) const;
};

// How a field of type M is read from template JSON. Extend by specialising.
template <class M, class = void>
struct FieldCodec;

template <class T>
class ClassBuilder {
  public:
    explicit ClassBuilder(TypeInfo& info) : info_(info) {}

    template <class M>
    ClassBuilder& field(std::string name, M T::*member) {
        std::function<SceneObject*(Component&)> object;
        if constexpr (RefTarget<M>::kIsRef)
            object = [member](Component& self) {
                return RefTarget<M>::Of(static_cast<T&>(self).*member);
            };
        info_.fields.push_back(
            {std::move(name),
             [member](Component& self, const Json& v, BindContext& ctx, std::string* error) {
                 return FieldCodec<M>::Read(static_cast<T&>(self).*member, v, ctx, error);
             },
             std::move(object)});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)()) {
        info_.handlers.push_back(
            {std::move(name), HandlerInfo::Arg::None,
             [fn](Component& self, const HandlerArg&) { (static_cast<T&>(self).*fn)(); }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)(int)) {
        info_.handlers.push_back(
            {std::move(name), HandlerInfo::Arg::Int, [fn](Component& self, const HandlerArg& a) {
                 const int* v = std::get_if<int>(&a);
                 (static_cast<T&>(self).*fn)(v ? *v : 0);
             }});
        return *this;
    }
    ClassBuilder& handler(std::string name, void (T::*fn)(const std::string&)) {
        info_.handlers.push_back(
            {std::move(name), HandlerInfo::Arg::String, [fn](Component& self, const HandlerArg& a) {
                 const std::string* v = std::get_if<std::string>(&a);
                 (static_cast<T&>(self).*fn)(v ? *v : std::string());
             }});
        return *this;
    }

  private:
    TypeInfo& info_;
};

class TypeRegistry {
  public:
    static TypeRegistry& Get();

    template <class T>
    void Register() {
        TypeInfo info;
        info.name = T::kTypeName;
        info.base = T::BaseTypeName();
        if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
            info.factory = [] { return std::unique_ptr<Component>(new T()); };
        ClassBuilder<T> builder(info);
        if constexpr (requires { T::Describe(builder); }) T::Describe(builder);
        Add(std::move(info));
    }
    void Add(TypeInfo info);

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Of(const Component& c) const { return Find(c.typeName()); }
    std::vector<const TypeInfo*> All() const;  // by name
    // Every registered class that is the given one or derives from it.
    std::vector<const TypeInfo*> DerivedFrom(std::string_view base) const;

    // Makes a component of a registered type on the object; none (logged) when unknown.
    Component* AddComponent(SceneObject* object, std::string_view typeName) const;

    // Hooks that run when the engine boots, before or after the first scene load.
    void AddStartupHook(StartupMoment moment, std::string name, std::function<void()> hook);
    void InstallStartupHooks(Engine& engine) const;

  private:
    std::map<std::string, TypeInfo, std::less<>> types_;
    struct Hook {
        StartupMoment moment;
        std::string name;
        std::function<void()> fn;
    };
    std::vector<Hook> hooks_;
};

// Calls a handler on the first component of the object that has one by that name. A string
// argument goes to a string handler, or is parsed for an int handler, or dropped for a
// handler without argument. False (logged) when no component has it.
bool SendMessage(SceneObject* object, std::string_view method, const HandlerArg& arg = {});
// Calls a handler on one component; false when its type has no such handler.
bool InvokeHandler(Component& component, std::string_view method, const HandlerArg& arg = {});

// Marks a class as registered: its type name and base for the registry.
#define ENGINE_TYPE(Class, Base)                                             \
  public:                                                                    \
    static constexpr const char* kTypeName = #Class;                         \
    static const char* BaseTypeName() {                                      \
        if constexpr (requires { Base::kTypeName; }) return Base::kTypeName; \
        return "";                                                           \
    }                                                                        \
    const char* typeName() const override {                                  \
        return kTypeName;                                                    \
    }                                                                        \
                                                                             \
  private:

// ---- field codecs ----

template <class M>
struct FieldCodec<M, std::enable_if_t<std::is_arithmetic_v<M> || std::is_enum_v<M>>> {
    static bool Read(M& out, const Json& v, BindContext&, std::string* error) {
        if constexpr (std::is_same_v<M, bool>) {
            if (v.is_boolean()) {
                out = v.get<bool>();
                return true;
            }
            if (v.is_number_integer()) {
                out = v.get<int>() != 0;
                return true;
            }
        } else if (v.is_number()) {
            if constexpr (std::is_enum_v<M>)
                out = static_cast<M>(v.get<int>());
            else
                out = v.get<M>();
            return true;
        }
        *error = "expected a number";
        return false;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(std::string& out, const Json& v, BindContext&, std::string* error) {
        if (!v.is_string()) {
            *error = "expected a string";
            return false;
        }
        out = v.get<std::string>();
        return true;
    }
};

bool ReadFloats(const Json& v, float* out, std::size_t n, std::string* error);

template <>
struct FieldCodec<Vector2> {
    static bool Read(Vector2& o, const Json& v, BindContext&, std::string* e) {
        float f[2];
        if (!ReadFloats(v, f, 2, e)) return false;
        o = {f[0], f[1]};
        return true;
    }
};
template <>
struct FieldCodec<Vector3> {
    static bool Read(Vector3& o, const Json& v, BindContext&, std::string* e) {
        float f[3] = {0, 0, 0};
        // A 2D point is allowed where z doesn't matter.
        if (!ReadFloats(v, f, v.is_array() && v.size() == 2 ? 2 : 3, e)) return false;
        o = {f[0], f[1], f[2]};
        return true;
    }
};
template <>
struct FieldCodec<Color> {
    static bool Read(Color& o, const Json& v, BindContext&, std::string* e);
};
// [x, y, width, height].
template <>
struct FieldCodec<Rect> {
    static bool Read(Rect& o, const Json& v, BindContext&, std::string* e) {
        float f[4];
        if (!ReadFloats(v, f, 4, e)) return false;
        o = {f[0], f[1], f[2], f[3]};
        return true;
    }
};

template <class C>
struct FieldCodec<Ref<C>> {
    static bool Read(Ref<C>& out, const Json& v, BindContext& ctx, std::string* error) {
        if (v.is_null()) {
            out = nullptr;
            return true;
        }
        SceneObject* o = ctx.ResolveObject(v);
        if (!o) {
            *error = "no object at " + v.dump();
            return false;
        }
        if constexpr (std::is_same_v<C, SceneObject>) {
            out = o;
        } else {
            C* c = o->GetComponent<C>();
            if (!c) {
                *error = "object " + o->name() + " has no such component";
                return false;
            }
            out = c;
        }
        return true;
    }
};

template <class A>
struct FieldCodec<std::shared_ptr<A>, std::enable_if_t<std::is_base_of_v<Asset, A>>> {
    static bool Read(std::shared_ptr<A>& out, const Json& v, BindContext& ctx, std::string* error) {
        if (v.is_null()) {
            out.reset();
            return true;
        }
        auto asset = std::dynamic_pointer_cast<A>(ctx.ResolveAsset(v, A::kType));
        if (!asset) {
            *error = std::string("no ") + AssetTypeName(A::kType) + " asset " + v.dump();
            return false;
        }
        out = std::move(asset);
        return true;
    }
};

template <class E>
struct FieldCodec<std::vector<E>> {
    static bool Read(std::vector<E>& out, const Json& v, BindContext& ctx, std::string* error) {
        if (!v.is_array()) {
            *error = "expected a list";
            return false;
        }
        std::vector<E> items(v.size());
        for (std::size_t i = 0; i < v.size(); ++i) {
            if (!FieldCodec<E>::Read(items[i], v[i], ctx, error)) {
                *error = "item " + std::to_string(i) + ": " + *error;
                return false;
            }
        }
        out = std::move(items);
        return true;
    }
};

}  // namespace engine
