/*
 * Builds scene objects from JSON templates and clones existing ones. A template is checked for
 * depth and structure first, so a malformed one makes nothing. A Session then creates the objects
 * under an inactive root, queues a job for each component, binds the fields once the whole copy
 * exists, and only then sets the root's active flag, so Awake sees its fields already bound. Every
 * object made from a node keeps a pointer to it, and cloning uses that pointer to build the
 * subtree again. A Scope turns reference paths into objects of the copy or of the original.
 */
#include "platform/engine/template.h"

#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Holds the one resolver shared by the process. It is created on first use and stays empty until
// SetAssetResolver fills it.
AssetResolver& Resolver() {
    static AssetResolver resolver;
    return resolver;
}

// The cast relies on Session::Make, which stores the address of a Json node as the template
// source. Objects not made from a template give null here.
const Json* NodeOf(const SceneObject* o) {
    return static_cast<const Json*>(o->templateSource().get());
}

// A name for messages even when the node is not well formed.
std::string NameOf(const Json& node) {
    if (node.is_object())
        if (auto it = node.find("name"); it != node.end() && it->is_string())
            return it->get<std::string>();
    return {};
}

// Builds the path shown in log messages. A child without a name is shown by its index, so the
// third child of "Menu" becomes "Menu/[2]".
std::string ChildPath(const std::string& path, const Json& child, std::size_t index) {
    std::string name = NameOf(child);
    return path + "/" + (name.empty() ? "[" + std::to_string(index) + "]" : name);
}

// Compares addresses, not contents: two equal nodes in different places are different children.
// This works because the objects of one copy point into the same kept JSON tree.
bool IsChildNode(const Json& parent, const Json& node) {
    auto it = parent.find("children");
    if (it == parent.end() || !it->is_array()) return false;
    for (const Json& c : *it)
        if (&c == &node) return true;
    return false;
}

struct VectorKey {
    const char* key;
    std::size_t size;
};
// Pairs a JSON key with the setter it feeds, so Validate and ApplyNodeTransform go through one
// table and accept the same keys.
struct RectKey {
    const char* key;
    void (RectTransform::*set)(Vector2);
};
constexpr RectKey kRectKeys[] = {{"anchorMin", &RectTransform::set_anchorMin},
                                 {"anchorMax", &RectTransform::set_anchorMax},
                                 {"pivot", &RectTransform::set_pivot},
                                 {"pos", &RectTransform::set_anchoredPosition},
                                 {"size", &RectTransform::set_sizeDelta}};
// ApplyNodeTransform picks these entries by index, so their order must stay position, rotation,
// scale.
constexpr VectorKey kTransformKeys[] = {{"position", 3}, {"rotation", 3}, {"scale", 3}};
// The keys Validate accepts without a warning; a key newly read from a node has to be listed here
// as well.
constexpr std::string_view kObjectKeys[] = {"name",     "active", "rect",     "position",
                                            "rotation", "scale",  "children", "components"};

bool IsOneOf(std::string_view key, const auto& keys) {
    for (std::string_view k : keys)
        if (k == key) return true;
    return false;
}

// A vector value; a position may leave out z.
bool ReadVector(const Json& v, const VectorKey& k, float* out) {
    std::string ignored;
    // With two numbers given for a three-number key, only two are read and out[2] is left as the
    // caller set it.
    std::size_t n = k.size == 3 && v.is_array() && v.size() == 2 ? 2 : k.size;
    return ReadFloats(v, out, n, &ignored);
}

// Checks the structure of one object and its children; false with the reason when the tree
// can't be made. Unknown keys are only warned about.
// Far deeper than any screen is built; a deeper tree is hostile or broken, and walking it
// recursively would overflow the stack.
constexpr int kMaxTemplateDepth = 256;

// Whether no chain of "children" below root is longer than kMaxTemplateDepth objects,
// found without recursion.
bool WithinDepth(const Json& root) {
    // The root counts as level 1, so a chain of 256 objects passes and the 257th fails. Pending
    // nodes wait in this vector instead of on the call stack.
    std::vector<std::pair<const Json*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (depth > kMaxTemplateDepth) return false;
        // Malformed nodes are passed over here, since Validate reports them with a path and a
        // reason.
        if (!node->is_object()) continue;
        auto kids = node->find("children");
        if (kids == node->end() || !kids->is_array()) continue;
        for (const Json& kid : *kids)
            stack.push_back({&kid, depth + 1});
    }
    return true;
}

// Recursive, so WithinDepth has to pass first. It checks only that each component names a type;
// whether the type exists and its fields fit is found out later, and a mistake there skips that
// component or field without giving up the whole tree.
bool Validate(const Json& node, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        *error = path + ": " + why;
        return false;
    };
    if (!node.is_object()) return fail("an object must be a JSON object");
    for (auto& [key, value] : node.items())
        if (!IsOneOf(key, kObjectKeys))
            LogWarning("Template object " + path + ": unknown key '" + key + "' ignored");
    if (auto it = node.find("name"); it != node.end() && !it->is_string())
        return fail("name must be a string");
    if (auto it = node.find("active"); it != node.end() && !it->is_boolean())
        return fail("active must be true or false");
    // Scratch space: the numbers are read only to prove they can be, then read again when they are
    // applied.
    float f[3];
    if (auto rect = node.find("rect"); rect != node.end()) {
        if (!rect->is_object()) return fail("rect must be an object");
        for (auto& [key, value] : rect->items()) {
            // z is not in kRectKeys because it takes a single number and is applied through
            // localPosition.
            bool known = key == "z";
            for (const RectKey& k : kRectKeys)
                if (key == k.key) {
                    known = true;
                    if (!ReadVector(value, {k.key, 2}, f))
                        return fail("rect." + key + " must be 2 numbers");
                }
            if (key == "z" && !value.is_number()) return fail("rect.z must be a number");
            if (!known) LogWarning("Template object " + path + ": unknown rect key '" + key + "'");
        }
        if (node.contains("position"))
            LogWarning("Template object " + path + ": position ignored on a rect object");
    }
    for (const VectorKey& k : kTransformKeys)
        if (auto it = node.find(k.key); it != node.end() && !ReadVector(*it, k, f))
            return fail(std::string(k.key) + " must be 3 numbers");
    if (auto comps = node.find("components"); comps != node.end()) {
        if (!comps->is_array()) return fail("components must be a list");
        for (const Json& c : *comps) {
            // The lookup runs only on a JSON object; any other value gets the end iterator and is
            // refused by the next check.
            auto type = c.is_object() ? c.find("type") : c.end();
            if (!c.is_object() || type == c.end() || !type->is_string())
                return fail("a component must be an object with a type name");
        }
    }
    if (auto kids = node.find("children"); kids != node.end()) {
        if (!kids->is_array()) return fail("children must be a list");
        for (std::size_t i = 0; i < kids->size(); ++i)
            if (!Validate((*kids)[i], ChildPath(path, (*kids)[i], i), error)) return false;
    }
    return true;
}

// Only for values Validate has accepted: f has no starting value and the result of the read is not
// looked at.
Vector2 Get2(const Json& v) {
    float f[2];
    std::string ignored;
    ReadFloats(v, f, 2, &ignored);
    return {f[0], f[1]};
}

Vector3 Get3(const Json& v, const VectorKey& k) {
    // The zeros supply a z that was left out, so a position of [5, 7] becomes (5, 7, 0).
    float f[3] = {0, 0, 0};
    ReadVector(v, k, f);
    return {f[0], f[1], f[2]};
}

// The node is validated.
void ApplyNodeTransform(SceneObject* o, const Json& node) {
    Transform* t = o->transform();
    RectTransform* rt = o->rectTransform();
    if (auto rect = node.find("rect"); rect != node.end() && rt) {
        // Values go in by table order, not by their order in the JSON, so the anchors and pivot
        // are set before position and size.
        for (const RectKey& k : kRectKeys)
            if (auto it = rect->find(k.key); it != rect->end()) (rt->*k.set)(Get2(*it));
        if (auto z = rect->find("z"); z != rect->end()) {
            // Position and size are applied by now, so x and y are read back and only z is
            // replaced.
            Vector3 p = rt->localPosition();
            rt->set_localPosition({p.x, p.y, z->get<float>()});
        }
    } else if (auto it = node.find("position"); it != node.end()) {
        t->set_localPosition(Get3(*it, kTransformKeys[0]));
    }
    if (auto it = node.find("rotation"); it != node.end())
        t->set_localEulerAngles(Get3(*it, kTransformKeys[1]));
    if (auto it = node.find("scale"); it != node.end())
        t->set_localScale(Get3(*it, kTransformKeys[2]));
}

void CopyTransform(const SceneObject* from, SceneObject* to) {
    Transform* a = from->transform();
    Transform* b = to->transform();
    RectTransform* ra = from->rectTransform();
    RectTransform* rb = to->rectTransform();
    // The rect values carry over only when both sides have a RectTransform; otherwise the plain
    // local position is copied.
    if (ra && rb) {
        rb->set_anchorMin(ra->anchorMin());
        rb->set_anchorMax(ra->anchorMax());
        rb->set_pivot(ra->pivot());
        rb->set_anchoredPosition(ra->anchoredPosition());
        rb->set_sizeDelta(ra->sizeDelta());
        Vector3 p = rb->localPosition();
        rb->set_localPosition({p.x, p.y, ra->localPosition().z});
    } else {
        b->set_localPosition(a->localPosition());
    }
    b->set_localEulerAngles(a->localEulerAngles());
    b->set_localScale(a->localScale());
}

// Where the references of one template copy resolve: paths below the template root, inside
// the copy for the copied subtree (prefix) and inside the original beyond it.
class Scope final : public BindContext {
  public:
    std::string templateName;
    std::string prefix;  // template path of the copied subtree; empty for a whole template
    Ref<SceneObject> copyRoot;
    Ref<SceneObject> originalRoot;  // the template root the subtree was cloned from

    // With an empty prefix every path is looked up in the copy. With prefix "Panel/Row", the path
    // "Panel/Row" is the copy's root, "Panel/Row/Icon" becomes a search for "Icon" below it, and
    // "Panel/Rows" goes to the original, because the character after the prefix must be a slash.
    // Malformed references give null. copyRoot is set only after the objects are made, so nothing
    // in the copy resolves before that.
    SceneObject* ResolveObject(const Json& ref) override {
        auto it = ref.is_object() ? ref.find("ref") : ref.end();
        if (!ref.is_object() || it == ref.end() || !it->is_string()) return nullptr;
        std::string_view path = it->get_ref<const std::string&>();
        while (!path.empty() && path.front() == '/')
            path.remove_prefix(1);
        auto at = [](SceneObject* base, std::string_view rest) {
            return !base || rest.empty() ? base : base->Find(rest);
        };
        if (prefix.empty()) return at(copyRoot.get(), path);
        if (path == prefix) return copyRoot.get();
        if (path.size() > prefix.size() && path.starts_with(prefix) && path[prefix.size()] == '/')
            return at(copyRoot.get(), path.substr(prefix.size() + 1));
        return at(originalRoot.get(), path);
    }

    std::shared_ptr<Asset> ResolveAsset(const Json& ref, AssetType type) override {
        auto isString = [&](const char* key) {
            auto it = ref.find(key);
            return it != ref.end() && it->is_string();
        };
        // isString looks up keys, so the is_object test has to come first.
        bool named =
            ref.is_object() && ((isString("bundle") && isString("name")) || isString("resource"));
        if (!named || !Resolver()) return nullptr;
        // A resolver that throws costs only this one reference: the error is logged and the
        // field's setter gets null.
        try {
            return Resolver()(ref, type);
        } catch (const std::exception& e) {
            LogException(e.what(), "asset resolver for " + ref.dump());
            return nullptr;
        }
    }
};

// One copy being made: objects first (inactive), then fields bound, then woken.
class Session {
  public:
    // The scopes live in a deque, whose emplace_back leaves references to earlier elements valid.
    // Clone may add several scopes while queued jobs still point at the first ones.
    Scope& NewScope(std::string templateName) {
        Scope& s = scopes_.emplace_back();
        s.templateName = std::move(templateName);
        return s;
    }

    // Makes the object of a validated node and its subtree; keep owns the node.
    SceneObject* Make(const std::shared_ptr<const void>& keep, const Json& node,
                      SceneObject* parent, Scope& scope, const std::string& path) {
        SceneObject* o = NewObject(node.value("name", "Object"), parent, node.contains("rect"));
        // Shares ownership with keep but points at this node, so a single surviving object holds
        // the whole JSON tree in memory.
        o->set_templateSource(std::shared_ptr<const void>(keep, &node));
        ApplyNodeTransform(o, node);
        // The root is left out because it must stay inactive until Finish, which applies its flag.
        if (o != top_ && !node.value("active", true)) o->SetActive(false);
        if (auto comps = node.find("components"); comps != node.end())
            for (const Json& c : *comps)
                AddComponent(o, c, scope, path);
        if (auto kids = node.find("children"); kids != node.end())
            for (std::size_t i = 0; i < kids->size(); ++i)
                Make(keep, (*kids)[i], o, scope, ChildPath(path, (*kids)[i], i));
        return o;
    }

    // An object made from a template is built again from its JSON node, so components, field
    // values and children are those of the template, not later changes. One without a node is
    // copied by hand, without its components. In both cases the original's present name, transform
    // and active flag are then put on the copy.
    SceneObject* Clone(SceneObject* original, SceneObject* parent) {
        SceneObject* copy;
        if (const Json* node = NodeOf(original)) {
            // Climb to the template root the original belongs to, naming the way down.
            const SceneObject* top = original;
            std::string prefix;
            // Climbs while the parent's node directly holds this one. Cloning Icon from
            // Panel/Row/Icon makes the prefix "Icon", then "Row/Icon", and stops at Panel if
            // nothing above it belongs to the same template. An instance merely placed under
            // another object ends the climb there.
            for (SceneObject* p = top->parent();
                 p && NodeOf(p) && IsChildNode(*NodeOf(p), *NodeOf(top)); p = p->parent()) {
                std::string name = NameOf(*NodeOf(top));
                prefix = prefix.empty() ? name : name + "/" + prefix;
                top = p;
            }
            std::string rootName = NameOf(*NodeOf(top));
            Scope& scope = NewScope(rootName);
            scope.prefix = prefix;
            scope.originalRoot = const_cast<SceneObject*>(top);
            copy = Make(original->templateSource(), *node, parent, scope,
                        prefix.empty() ? rootName : rootName + "/" + prefix);
            scope.copyRoot = copy;
            copy->set_name(original->name());
        } else {
            std::vector<SceneObject*> kids;
            for (auto& k : original->children())
                if (!k->destroyed()) kids.push_back(k.get());
            copy = NewObject(original->name(), parent, original->rectTransform() != nullptr);
            // NewObject has already supplied a transform, so that one doesn't count as lost. Other
            // live components set the flag that makes Instantiate warn once.
            for (auto& c : original->components())
                if (c.get() != original->transform() && !c->destroyed()) droppedComponents_ = true;
            for (SceneObject* k : kids)
                Clone(k, copy);
        }
        CopyTransform(original, copy);
        if (copy != top_ && !original->activeSelf()) copy->SetActive(false);
        return copy;
    }

    // Binds every field, then wakes the copy as its root's active flag says.
    void Finish(bool active) {
        // Binding all jobs before activation lets a field refer to an object or component made
        // later in the tree, and keeps Awake from running on half-filled components.
        for (Job& job : jobs_)
            Bind(job);
        top_->SetActive(active);
    }

    bool droppedComponents() const { return droppedComponents_; }

  private:
    // spec and scope are borrowed: the JSON is held through the template source of the objects,
    // the scope by scopes_. The component is a Ref, as it may be gone by the time its job is
    // bound.
    struct Job {
        Ref<Component> component;
        const TypeInfo* type;
        const Json* spec;
        Scope* scope;
        std::string path;
    };

    // The first object made is the copy's root, held inactive until everything is bound.
    SceneObject* NewObject(std::string name, SceneObject* parent, bool ui) {
        SceneObject* o = SceneObject::Create(std::move(name), parent, ui);
        // Later objects are created below this inactive one and take over its inactive hierarchy
        // flag, so components added to them don't wake.
        if (!top_) {
            top_ = o;
            o->SetActive(false);
        }
        return o;
    }

    static std::string Where(const Scope& scope, const std::string& path) {
        return "Template '" + scope.templateName + "', object " + path + ": ";
    }

    void AddComponent(SceneObject* o, const Json& spec, Scope& scope, const std::string& path) {
        const std::string& type = spec["type"].get_ref<const std::string&>();
        const TypeInfo* info = TypeRegistry::Get().Find(type);
        // An unknown type costs only this component; the object and the rest of the tree are still
        // made.
        if (!info || !info->factory) {
            LogError(Where(scope, path) +
                     (info ? "component type '" + type + "' can't be made"
                           : "unknown component type '" + type + "'") +
                     ", skipped");
            return;
        }
        Component* c = o->AddComponent(info->factory());
        if (auto it = spec.find("enabled"); it != spec.end()) {
            // The object is inactive at this point, so set_enabled stores the flag and runs no
            // callback.
            if (it->is_boolean())
                c->set_enabled(it->get<bool>());
            else
                LogWarning(Where(scope, path) + type + ".enabled must be true or false, skipped");
        }
        jobs_.push_back({c, info, &spec, &scope, path});
    }

    static void Bind(Job& job) {
        Component* c = job.component.get();
        if (!c) return;
        for (auto& [key, value] : job.spec->items()) {
            // Both were already used when the component was made.
            if (key == "type" || key == "enabled") continue;
            std::string where = Where(*job.scope, job.path) + job.type->name;
            const FieldInfo* field = job.type->FindField(key);
            if (!field) {
                LogWarning(where + " has no field '" + key + "', skipped");
                continue;
            }
            std::string error;
            bool ok = false;
            // A setter may fail by returning false or by throwing; either way only this field is
            // skipped, with a warning.
            try {
                ok = field->set(*c, value, *job.scope, &error);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (!ok) LogWarning(where + "." + key + ": " + error + ", skipped");
        }
    }

    std::deque<Scope> scopes_;  // jobs point into it
    std::vector<Job> jobs_;
    SceneObject* top_ = nullptr;
    bool droppedComponents_ = false;
};

SceneObject* InstantiateTree(const Json& root, std::shared_ptr<const Json> keep, std::string label,
                             SceneObject* parent, bool worldPositionStays) {
    std::string path = NameOf(root).empty() ? "Object" : NameOf(root);
    if (label.empty()) label = path;
    std::string error;
    // Has to come before Validate and Make, which both recurse once per level.
    if (!WithinDepth(root)) {
        LogError("Template '" + label +
                 "' is malformed, nothing made: objects nested deeper than " +
                 std::to_string(kMaxTemplateDepth) + " levels");
        return nullptr;
    }
    if (!Validate(root, path, &error)) {
        LogError("Template '" + label + "' is malformed, nothing made: " + error);
        return nullptr;
    }
    // Without a shared owner the JSON is copied, because the new objects point into it for as long
    // as they live. Make therefore walks *keep and not root, which may belong to the caller.
    if (!keep) keep = std::make_shared<const Json>(root);
    Session session;
    Scope& scope = session.NewScope(label);
    SceneObject* copy =
        session.Make(keep, *keep, worldPositionStays ? nullptr : parent, scope, path);
    scope.copyRoot = copy;
    copy->set_name(copy->name() + "(Clone)");
    if (worldPositionStays && parent) copy->SetParent(parent, true);
    session.Finish(keep->value("active", true));
    return copy;
}

}  // namespace

void SetAssetResolver(AssetResolver resolver) {
    Resolver() = std::move(resolver);
}

SceneObject* Instantiate(const ObjectTemplate& t, SceneObject* parent, bool worldPositionStays) {
    return InstantiateTree(t.root, nullptr, t.name, parent, worldPositionStays);
}

SceneObject* Instantiate(const std::shared_ptr<const ObjectTemplate>& t, SceneObject* parent,
                         bool worldPositionStays) {
    if (!t) {
        LogError("Instantiate: no template");
        return nullptr;
    }
    // Points at the root inside the shared template while sharing its ownership, so no JSON is
    // copied and the template lives as long as its objects.
    return InstantiateTree(t->root, std::shared_ptr<const Json>(t, &t->root), t->name, parent,
                           worldPositionStays);
}

SceneObject* InstantiateFromJson(const Json& root, SceneObject* parent) {
    return InstantiateTree(root, nullptr, {}, parent, false);
}

SceneObject* Instantiate(SceneObject* original, SceneObject* parent) {
    if (!original || original->destroyed()) {
        LogError("Instantiate: no object to clone");
        return nullptr;
    }
    // Made apart and moved in at the end, so a parent inside the original never sees the
    // copy while the original is walked.
    Session session;
    SceneObject* copy = session.Clone(original, nullptr);
    copy->set_name(original->name() + "(Clone)");
    // Passing false keeps the copied local transform, so the copy sits relative to its new parent
    // as the original does to its own.
    if (parent) copy->SetParent(parent, false);
    if (session.droppedComponents())
        LogWarning("Instantiate: " + original->name() +
                   " was not made from a template; its objects, transforms and active flags "
                   "were copied, not its components");
    // Comes after the move, so the components wake under their final parent and only if that
    // parent is active.
    session.Finish(original->activeSelf());
    return copy;
}

}  // namespace engine
