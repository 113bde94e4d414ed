// Small operations on scene objects, UI elements, texts and numbers that the game and the
// service layer use everywhere: tree searches, positions, visibility and colours, number
// parsing, duration texts, random values and list helpers.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/TypeName.h"
#include "core/json_util.h"
#include "core/shared_random.h"
#include "platform/engine/log.h"
#include "platform/engine/math.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"

namespace Korvane::Core {

class VexaExtensions {
  public:
    // ---- searching the object tree: inactive objects are searched too, unless told ----
    // The tree must not change while a search walks it.

    // visitFunc(node, para) on the root, then on every descendant breadth first (children in
    // their order, level by level). The first answer that is set and differs from
    // failReturnValue is returned, else failReturnValue.
    template <class P, class R, class F>
    requires std::is_invocable_r_v<std::optional<R>, F&, engine::Transform*, const P&> static R
    BFSVisit(engine::Transform* root, F&& visitFunc, const P& para, const R& failReturnValue) {
        R found = failReturnValue;
        BreadthFirst(root, [&](engine::SceneObject* node) {
            return Accept<R>(visitFunc(node->transform(), para), failReturnValue, &found);
        });
        return found;
    }
    // The same in depth-first pre-order: a node, then each child's whole subtree in order.
    template <class P, class R, class F>
    requires std::is_invocable_r_v<std::optional<R>, F&, engine::Transform*, const P&> static R
    DFSVisit(engine::Transform* root, F&& visitFunc, const P& para, const R& failReturnValue) {
        R found = failReturnValue;
        DepthFirst(root ? root->gameObject() : nullptr, [&](engine::SceneObject* node) {
            return Accept<R>(visitFunc(node->transform(), para), failReturnValue, &found);
        });
        return found;
    }

    // Breadth first, the root included; names match exactly.
    static engine::Transform* FindChild_ByName(engine::Transform* transform, std::string_view Name);
    static engine::SceneObject* FindChild_ByName(engine::SceneObject* object,
                                                 std::string_view Name);
    static engine::Transform* FindChild_ByTag(engine::Transform* transform,
                                              std::string_view tagName);
    // Depth first, the parent itself first.
    static engine::SceneObject* FindChildObjectByName(engine::SceneObject* parent,
                                                      std::string_view childName);
    // Each child in order (only while includeInactive is set or the transform's own object is
    // active): the child when its name matches, else the search below it with inactive objects
    // included. recursive is not consulted.
    static engine::Transform* GetChildByName(engine::Transform* transform, std::string_view name,
                                             bool recursive, bool includeInactive);

    // The component T of the child at the relative path "a/b".
    template <class T>
    static T* FindComponent(engine::Transform* trans, std::string_view name, bool reportError) {
        engine::SceneObject* child = trans ? trans->Find(name) : nullptr;
        if (!child) {
            if (reportError) engine::LogError("Transform is null, name = " + std::string(name));
            return nullptr;
        }
        T* component = child->GetComponent<T>();
        if (!component && reportError) LogMissingComponent<T>();
        return component;
    }
    template <class T>
    static T* FindComponent_BFS(engine::Transform* trans, std::string_view childName) {
        engine::Transform* node = FindChild_ByName(trans, childName);
        if (!node) return nullptr;
        T* component = node->GetComponent<T>();
        if (!component) LogMissingComponent<T>();
        return component;
    }
    template <class T>
    static T* FindComponent_DFS(engine::Transform* trans, std::string_view childName) {
        engine::SceneObject* node =
            FindChildObjectByName(trans ? trans->gameObject() : nullptr, childName);
        if (!node) {
            engine::LogError("cann't find child transform " + std::string(childName) + " in " +
                             (trans ? trans->gameObject()->name() : std::string()));
            return nullptr;
        }
        T* component = node->GetComponent<T>();
        if (!component) LogMissingComponent<T>();
        return component;
    }
    // Without recursive, the engine's own search (this object first, depth first); with it,
    // GetChildren's order (every child's subtree first, then the object's own).
    template <class T>
    static std::vector<T*> FindComponentsInChildren(engine::Transform* transform, bool recursive,
                                                    bool includeInactive) {
        std::vector<T*> list;
        if (!transform) return list;
        if (!recursive) return transform->gameObject()->GetComponentsInChildren<T>(includeInactive);
        GetChildren<T>(transform, includeInactive, list);
        return list;
    }
    template <class T>
    static void GetChildren(engine::Transform* t, bool includeInactive, std::vector<T*>& list) {
        if (!t) return;
        engine::SceneObject* object = t->gameObject();
        if (!includeInactive && !object->activeSelf()) return;
        for (const auto& child : object->children())
            GetChildren<T>(child->transform(), includeInactive, list);
        if (T* own = object->GetComponent<T>()) list.push_back(own);
    }
    // The transform's own component T, else the nearest ancestor's, active or not.
    template <class T>
    static T* GetComponentsInParent(engine::Transform* transform) {
        for (engine::SceneObject* o = transform ? transform->gameObject() : nullptr; o;
             o = o->parent())
            if (T* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    // ---- positions and children ----

    static void InitTransformLocal(engine::Transform* trans);
    // Position zero and scale one; the rotation stays.
    static void Reset(engine::SceneObject* object);
    static void SetPositionX(engine::Transform* trans, float value);
    static void SetPositionY(engine::Transform* trans, float value);
    static void SetPositionZ(engine::Transform* trans, float value);
    static void SetLocalPositionX(engine::Transform* trans, float value);
    static void SetLocalPositionY(engine::Transform* trans, float value);
    static void SetLocalPositionZ(engine::Transform* trans, float value);
    static void SetAnchoredPositionX(engine::RectTransform* rect, float value);
    static void SetAnchoredPositionY(engine::RectTransform* rect, float value);
    // Nothing for a transform that is no UI rectangle.
    static void SetAnchoredPositionZero(engine::Transform* trans);
    static engine::Vector3 GetPositionZ_Zero(engine::Transform* trans);
    // Destroys the children from the last to the first, all but exclude; at the end of the
    // frame unless isImmediate.
    static void RemoveAllChild(engine::Transform* t, engine::Transform* exclude = nullptr,
                               bool isImmediate = false);

    // ---- visibility and colour ----

    // Switches the element's object when its activity in the hierarchy differs, then again
    // when its own flag differs.
    static void SetActive(engine::Component* element, bool value);
    // Switches the object when its own flag differs, then again when its activity in the
    // hierarchy differs. Returns its argument; a missing one is left alone.
    static engine::SceneObject* SetActiveTry(engine::SceneObject* object, bool value);
    template <class T>
    requires std::derived_from<T, engine::Component>
    static T* SetActiveTry(T* component, bool value) {
        if (component) SetActiveTry(component->gameObject(), value);
        return component;
    }
    // alpha clamped to 0..255, over 255; the other channels stay.
    static void SetAlpha(engine::Graphic* element, int alpha);
    static void SetColor(engine::Graphic* element, float r, float g, float b, float a);
    static void SetColor255(engine::Graphic* element, int r, int g, int b, int a);
    static void SetColorHex(engine::Graphic* element, std::string_view text);
    // "#RRGGBB", "#RRGGBBAA" or a colour name such as "red"; all zeros when it doesn't parse.
    static engine::Color ToColorHex(std::string_view text);
    // 1, 200/255 and a random value from 200/255 to 1 as red, green and blue in random order;
    // alpha 1. Set on the image (when there is one) and returned.
    static engine::Color SetRandomColor(engine::Image* image);

    // ---- parsing and texts ----

    // Empty: the default. A text with exactly one "." is cut before it ("12.7" is 12); then
    // the decimal integer, or the default.
    static int ToInt(std::string_view text, int defaultValue = 0);
    static std::int64_t ToLong(std::string_view text, std::int64_t defaultValue = 0);
    // Any number style with "." as the decimal point and "," grouping, whatever the locale.
    static float ToFloat(std::string_view text, float defaultValue = 0);
    // The text after the first character of the last occurrence of value; empty when value
    // does not occur (or is empty) or nothing follows.
    static std::string GetLastSuffix(std::string_view str, std::string_view value);
    // Splits at every match of the regular expression (empty pieces kept); a pattern that is
    // no regular expression is logged and gives the whole target.
    static std::vector<std::string> Split_Regex(const std::string& target,
                                                const std::string& pattern);
    // Digits grouped by threes with ",", no decimals.
    static std::string _ToStringN0(std::int64_t value);
    static std::string _ToStringN0(std::int32_t value);
    // "{0}天{1}时", "{0}时{1}分", "{0}分{1}秒" or "{0}秒" by the largest whole unit.
    static std::string _ToDayHourMin(std::int32_t second);
    static std::string _ToDayHourMin(std::int64_t second);  // cut to 32 bits
    // "mm:ss"; minutes beyond 99 keep all their digits.
    static std::string _ToMinSecond(std::int32_t second);
    static std::string _ToMinSecond(std::int64_t second);  // cut to 32 bits

    // ---- collections ----

    // For exactly two entries, a uniform whole number from the first to the second (both
    // included, either order); otherwise the error line "===数组长度不够或者为空" and 0.
    static std::int64_t ToRandomValue(const std::vector<std::int64_t>& list);
    // The same with the entries read by ToLong.
    static std::int64_t ToRandomValue(const std::vector<std::string>& list);
    template <class C>
    static bool IsNullOrEmpty(const C* list) {
        return !list || list->empty();
    }
    // Shuffles in place, every order equally likely (the core's shared generator).
    template <class C>
    static void RandomSortList(C& list) {
        SharedShuffle(list.begin(), list.end());
    }
    // All pairs of dict1, plus those of dict2 whose key dict1 lacks.
    template <class Map>
    static Map Merge(const Map& dict1, const Map& dict2) {
        Map merged = dict1;
        for (const auto& [key, value] : dict2)
            merged.emplace(key, value);
        return merged;
    }
    // A deep copy by a JSON round trip by field name; none (with the error line
    // "Clone 失败 " and the cause) when the value doesn't make the trip.
    template <class T>
    static std::optional<T> CloneObj(const T& value) {
        try {
            const std::string text = Json(value).dump();
            T copy{};
            Json::parse(text).get_to(copy);
            return copy;
        } catch (const std::exception& e) {
            engine::LogError(std::string("Clone 失败 ") + e.what());
            return std::nullopt;
        }
    }

  private:
    template <class R, class A>
    static bool Accept(A&& answer, const R& failReturnValue, R* found) {
        std::optional<R> value(std::forward<A>(answer));
        if (!value || *value == failReturnValue) return false;
        *found = std::move(*value);
        return true;
    }
    // Calls stop(node) on each node until it answers true.
    template <class Stop>
    static void BreadthFirst(engine::Transform* root, Stop&& stop) {
        if (!root) return;
        std::deque<engine::SceneObject*> queue{root->gameObject()};
        while (!queue.empty()) {
            engine::SceneObject* node = queue.front();
            queue.pop_front();
            if (stop(node)) return;
            for (const auto& child : node->children())
                queue.push_back(child.get());
        }
    }
    template <class Stop>
    static bool DepthFirst(engine::SceneObject* node, Stop&& stop) {
        if (!node) return false;
        if (stop(node)) return true;
        for (const auto& child : node->children())
            if (DepthFirst(child.get(), stop)) return true;
        return false;
    }
    template <class T>
    static void LogMissingComponent() {
        engine::LogError("Component is null, type = " + ShortTypeName<T>());
    }
};

}  // namespace Korvane::Core
