/*
 * Exercises building scene objects from JSON templates and cloning objects already in the scene.
 * The fixture registers the component types, installs an asset resolver and captures the log. A
 * test then hands over a template and compares the resulting tree, the bound fields, the order of
 * waking and the logged lines. Probe is the measuring tool: its Awake copies what it sees, so a
 * test can tell whether binding came before waking. Types must be registered before a template
 * names them, and the resolver must be in place before one asks for an asset.
 */
#include "platform/engine/template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"

namespace engine {
namespace {

// Awake has no route to the fixture, so the list is reached through this pointer. SetUp aims it at
// the fixture's events and TearDown clears it; while it is null, Awake skips the note.
std::vector<std::string>* g_events = nullptr;

// A component with a field of every kind a template binds; it notes what its Awake saw.
class Probe : public Component {
    ENGINE_TYPE(Probe, Component)
  public:
    // The strings are the JSON keys a template uses, and each is tied to the member that receives
    // the value. The three members written by Awake are left out, so a template can't set them and
    // they reflect only what waking did.
    static void Describe(ClassBuilder<Probe>& c) {
        c.field("m_Count", &Probe::count)
            .field("m_Label", &Probe::label)
            .field("m_Tint", &Probe::tint)
            .field("m_Offset", &Probe::offset)
            .field("m_Values", &Probe::values)
            .field("m_Target", &Probe::target)
            .field("m_Peer", &Probe::peer)
            .field("m_Icon", &Probe::icon);
    }
    void Awake() override {
        ++awakeCount;
        // Taken as copies, because the tests look at the component long after waking, when count
        // and peer would be right even if they had been bound too late.
        countAtAwake = count;
        peerAtAwake = static_cast<bool>(peer);
        // The name is read at this moment, so the note also shows whether the object had its final
        // name when it woke.
        if (g_events) g_events->push_back(name() + ".Awake");
    }

    int count = 0;
    std::string label;
    Color tint;
    Vector3 offset;
    std::vector<int> values;
    Ref<SceneObject> target;
    Ref<Probe> peer;
    std::shared_ptr<Sprite> icon;

    int awakeCount = 0;
    // Starts at -1 so that a component that has not woken can be told from one that woke with a
    // count of 0.
    int countAtAwake = -1;
    bool peerAtAwake = false;
};

// Fields of the base are found through the derived type.
class Marker : public Probe {
    // Naming Probe as the base is what lets m_Count be set on a Marker, since the Describe below
    // lists only m_Tag.
    ENGINE_TYPE(Marker, Probe)
  public:
    static void Describe(ClassBuilder<Marker>& c) { c.field("m_Tag", &Marker::tag); }
    std::string tag;
};

class Abstract : public Component {
    ENGINE_TYPE(Abstract, Component)
  public:
    // Being pure virtual, this stops the type from being constructed. It can still be registered
    // and named in a template, which is the situation the "abstract type" case needs.
    virtual void Act() = 0;
};

Json Parse(const char* text) {
    return Json::parse(text);
}

// Shared set-up for the tests here: a fresh engine, log capture and lists per test, plus the
// global hooks that lead back to them.
class TemplateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        auto& r = TypeRegistry::Get();
        r.Register<Probe>();
        r.Register<Marker>();
        r.Register<Abstract>();
        g_events = &events;
        // Serves sprites named after the reference; anything else is missing.
        SetAssetResolver([this](const Json& ref, AssetType type) -> std::shared_ptr<Asset> {
            // Noted before the missing check, so refused requests are counted too. The type name
            // is added to let a test see which kind of asset was asked for.
            requests.push_back(ref.dump() + " " + AssetTypeName(type));
            // The name is looked up first, then the resource, then an empty string, so "gone"
            // marks a missing asset in either form of reference. A null return is how the resolver
            // reports that it has nothing.
            if (type != AssetType::Sprite || ref.value("name", ref.value("resource", "")) == "gone")
                return nullptr;
            auto s = std::make_shared<Sprite>();
            // The sprite's name records which form was used: {"resource": "ui/star"} gives
            // "ui/star", while {"bundle": "textures", "name": "button"} gives "textures:button".
            s->name = ref.contains("resource")
                          ? ref["resource"].get<std::string>()
                          : ref["bundle"].get<std::string>() + ":" + ref["name"].get<std::string>();
            return s;
        });
    }
    void TearDown() override {
        // The resolver holds this fixture's pointer and g_events points at its member. Both are
        // global and would outlive the fixture, so they are dropped before it is destroyed.
        SetAssetResolver(nullptr);
        g_events = nullptr;
    }

    // Declared first, so it is destroyed last, after the lists below it. TearDown has cleared
    // g_events by then, so an Awake during destruction would not write to a dead list.
    Engine engine;
    LogCapture log;
    std::vector<std::string> events;
    std::vector<std::string> requests;
};

TEST_F(TemplateTest, BindsEveryKindOfFieldBeforeAwake) {
    // Both references in the first Probe point at objects that come later in the text, so they can
    // be resolved only after the whole tree exists. Paths start at the template root, and "/Later"
    // with a leading slash finds the same child as "Later" would.
    SceneObject* o = InstantiateFromJson(Parse(R"({
        "name": "Panel",
        "components": [{"type": "Probe", "m_Count": 3, "m_Label": "hi", "m_Tint": "#FF000080",
                        "m_Offset": [1, 2, 3], "m_Values": [4, 5, 6],
                        "m_Target": {"ref": "Box/Inner"}, "m_Peer": {"ref": "/Later"},
                        "m_Icon": {"bundle": "textures", "name": "button"}}],
        "children": [
            {"name": "Box", "children": [{"name": "Inner"}]},
            {"name": "Later", "components": [{"type": "Probe", "m_Target": {"ref": ""},
                                              "m_Icon": {"resource": "ui/star"}}]}
        ]})"));
    ASSERT_NE(o, nullptr);
    auto* p = o->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->count, 3);
    EXPECT_EQ(p->label, "hi");
    // The colour is written as RRGGBBAA: the last pair, 80 in hex, is 128, so alpha is 128/255,
    // about 0.5.
    EXPECT_EQ(p->tint, (Color{1, 0, 0, 128 / 255.0f}));
    EXPECT_EQ(p->offset, (Vector3{1, 2, 3}));
    EXPECT_EQ(p->values, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(p->target.get(), o->Find("Box/Inner"));
    // The peer is a later sibling's component, bound before anything woke.
    auto* later = o->Find("Later")->GetComponent<Probe>();
    EXPECT_EQ(p->peer.get(), later);
    // Checked apart from the line above: that one shows the peer is bound now, this one that it
    // was already bound when Awake ran.
    EXPECT_TRUE(p->peerAtAwake);
    EXPECT_EQ(p->countAtAwake, 3);
    EXPECT_EQ(later->target.get(), o);  // "" is the template root
    ASSERT_TRUE(p->icon);
    EXPECT_EQ(p->icon->name, "textures:button");
    ASSERT_TRUE(later->icon);
    EXPECT_EQ(later->icon->name, "ui/star");
    // Two icons in the template, so two requests: each reference reaches the resolver once.
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].find("sprite"), std::string::npos);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TemplateTest, WakesTopDownOnceEverythingIsBound) {
    InstantiateFromJson(Parse(R"({
        "name": "A", "components": [{"type": "Probe", "m_Peer": {"ref": "B/C"}}],
        "children": [{"name": "B", "components": [{"type": "Probe"}],
                      "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})"));
    // Comparing the whole list checks the order, parent before child, and that each woke just
    // once. Only the root gets the "(Clone)" suffix, and it has it by the time it wakes.
    EXPECT_EQ(events, (std::vector<std::string>{"A(Clone).Awake", "B.Awake", "C.Awake"}));
}

TEST_F(TemplateTest, FieldsOfBaseTypesBind) {
    SceneObject* o = InstantiateFromJson(
        Parse(R"({"name": "M", "components": [{"type": "Marker", "m_Tag": "t", "m_Count": 2}]})"));
    auto* m = o->GetComponent<Marker>();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->tag, "t");
    // m_Count is described by Probe alone, so this value arrives only if the lookup goes on from
    // Marker to its base.
    EXPECT_EQ(m->count, 2);
}

TEST_F(TemplateTest, NamesTheCopyAndPlacesItUnderTheParent) {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    ObjectTemplate t;
    t.name = "DemoWindow";
    // The "rect" key is what gives an object a RectTransform. The root has one and the child Plain
    // doesn't, so the two ways of placing an object are checked side by side.
    t.root = Parse(R"({"name": "DemoWindow",
        "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 1], "pos": [5, 6],
                 "size": [-10, -20], "z": 7},
        "rotation": [0, 0, 30], "scale": [2, 2, 1],
        "children": [{"name": "Plain", "position": [1, 2]}]})");
    SceneObject* o = Instantiate(t, canvas);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(o->name(), "DemoWindow(Clone)");
    EXPECT_EQ(o->parent(), canvas);
    RectTransform* rt = o->rectTransform();
    ASSERT_NE(rt, nullptr);
    EXPECT_EQ(rt->anchorMin(), (Vector2{0, 0}));
    EXPECT_EQ(rt->anchorMax(), (Vector2{1, 1}));
    EXPECT_EQ(rt->pivot(), (Vector2{0, 1}));
    EXPECT_EQ(rt->anchoredPosition(), (Vector2{5, 6}));
    EXPECT_EQ(rt->sizeDelta(), (Vector2{-10, -20}));
    // Depth has no counterpart among the anchored values, so the rect's "z" ends up in the local
    // position.
    EXPECT_EQ(rt->localPosition().z, 7);
    EXPECT_EQ(rt->localEulerAngles(), (Vector3{0, 0, 30}));
    EXPECT_EQ(rt->localScale(), (Vector3{2, 2, 1}));
    SceneObject* plain = o->Find("Plain");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->rectTransform(), nullptr);
    // A position of two numbers is accepted, and z is then 0.
    EXPECT_EQ(plain->transform()->localPosition(), (Vector3{1, 2, 0}));
}

TEST_F(TemplateTest, WorldPositionStaysTakesTheTemplateValuesAsWorld) {
    SceneObject* parent = SceneObject::Create("P");
    // The parent is moved away from the origin so that local and world readings of the same
    // numbers differ.
    parent->transform()->set_localPosition({10, 0, 0});
    ObjectTemplate t;
    t.root = Parse(R"({"name": "X", "position": [3, 4, 0]})");
    SceneObject* local = Instantiate(t, parent);
    // With the flag set, [3, 4, 0] is the world position, so under a parent at x = 10 the local x
    // has to be -7. Without it the same numbers are local and give 10 + 3 = 13.
    SceneObject* world = Instantiate(t, parent, true);
    EXPECT_EQ(local->transform()->position(), (Vector3{13, 4, 0}));
    EXPECT_EQ(world->transform()->position(), (Vector3{3, 4, 0}));
    EXPECT_EQ(world->parent(), parent);
}

// Each case spoils one part of an otherwise good template; the rest must still bind.
TEST_F(TemplateTest, BadPartsAreLoggedAndSkipped) {
    // The components text goes onto the child Kid, and logged is a piece of the message that must
    // appear. Each text also holds a good m_Count of 7, either beside the spoiled field or in a
    // second component after the spoiled one.
    struct Case {
        const char* what;
        const char* components;
        const char* logged;
    };
    const Case cases[] = {
        {"unknown type", R"([{"type": "Nope"}, {"type": "Probe", "m_Count": 7}])",
         "unknown component type 'Nope'"},
        {"abstract type", R"([{"type": "Abstract"}, {"type": "Probe", "m_Count": 7}])",
         "'Abstract' can't be made"},
        {"unknown field", R"([{"type": "Probe", "m_Nope": 1, "m_Count": 7}])",
         "Probe has no field 'm_Nope'"},
        {"ill-typed value", R"([{"type": "Probe", "m_Label": 5, "m_Count": 7}])",
         "Probe.m_Label: expected a string"},
        {"bad list item", R"([{"type": "Probe", "m_Values": [1, "x"], "m_Count": 7}])",
         "m_Values: item 1"},
        {"missing object", R"([{"type": "Probe", "m_Target": {"ref": "Nobody"}, "m_Count": 7}])",
         "no object at"},
        {"object without the component",
         R"([{"type": "Probe", "m_Peer": {"ref": ""}, "m_Count": 7}])", "has no such component"},
        {"missing asset",
         R"([{"type": "Probe", "m_Icon": {"bundle": "b", "name": "gone"}, "m_Count": 7}])",
         "no sprite asset"},
        {"not an asset reference", R"([{"type": "Probe", "m_Icon": "button", "m_Count": 7}])",
         "no sprite asset"},
        {"bad enabled flag", R"([{"type": "Probe", "enabled": "no", "m_Count": 7}])",
         "enabled must be true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Lines from the case before are dropped, so they can't satisfy this one's checks.
        log.Clear();
        Json t = Parse(R"({"name": "Win", "children": [{"name": "Kid"}]})");
        // Kid has no components yet; indexing a JSON object that isn't const adds the missing key.
        t["children"][0]["components"] = Json::parse(c.components);
        SceneObject* o = InstantiateFromJson(t);
        ASSERT_NE(o, nullptr);
        auto* p = o->Find("Kid")->GetComponent<Probe>();
        ASSERT_NE(p, nullptr);
        // The value 7 shows that the sound part was bound, and the single Awake that the component
        // came alive normally despite its bad neighbour.
        EXPECT_EQ(p->count, 7);
        EXPECT_EQ(p->awakeCount, 1);
        EXPECT_TRUE(log.Contains(c.logged)) << (log.lines().empty() ? "" : log.lines()[0].text);
        // The line names the template and the object.
        EXPECT_TRUE(log.Contains("Template 'Win', object Win/Kid"));
    }
}

// Objects nested 100,000 deep used to overflow the stack while the copy was checked and made.
TEST_F(TemplateTest, ATreeNestedTooDeepIsRefusedWithAClearError) {
    // Wraps a leaf in the given number of objects, so the tree has depth + 1 levels: nested(255)
    // has 256. Both halves are built in loops, so the helper itself doesn't recurse.
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i)
            text += R"({"name": "n", "children": [)";
        text += R"({"name": "leaf"})";
        for (int i = 0; i < depth; ++i)
            text += "]}";
        return Json::parse(text);
    };
    const Json deep = nested(100'000);
    EXPECT_EQ(InstantiateFromJson(deep), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "nested deeper than 256 levels"));

    // As deep as allowed still builds.
    SceneObject* o = InstantiateFromJson(nested(255));
    ASSERT_NE(o, nullptr);
    // Begins at 1 for the root and adds one per step down the first child, the only child each
    // wrapper has. For 255 wrappers and a leaf that makes 256.
    int depth = 1;
    for (SceneObject* s = o; !s->children().empty(); s = s->children().front().get())
        ++depth;
    EXPECT_EQ(depth, 256);
}

TEST_F(TemplateTest, MissingAssetResolverLeavesAssetsMissing) {
    // Undoes what SetUp installed, leaving nothing to ask for assets.
    SetAssetResolver(nullptr);
    SceneObject* o = InstantiateFromJson(
        Parse(R"({"name": "W", "components": [{"type": "Probe", "m_Icon": {"resource": "a"}}]})"));
    // A missing asset leaves the field empty but the object is still made, which is why a warning
    // is expected and not an error.
    EXPECT_FALSE(o->GetComponent<Probe>()->icon);
    EXPECT_TRUE(log.Contains(LogType::Warning, "no sprite asset"));
}

// Unlike the bad component parts above, which are skipped, a fault in the structure of an object
// turns down the whole template, even when it sits several levels down.
TEST_F(TemplateTest, MalformedTemplatesMakeNothing) {
    struct Case {
        const char* json;
        const char* logged;
    };
    // The nested case shows how the place is given: names joined by slashes, and an index in
    // brackets for a child that is not an object and so has no name, as in "W/K/[0]".
    const Case cases[] = {
        {R"([1, 2])", "must be a JSON object"},
        {R"({"name": 5})", "name must be a string"},
        {R"({"name": "W", "active": "yes"})", "active must be true or false"},
        {R"({"name": "W", "children": {"name": "K"}})", "children must be a list"},
        {R"({"name": "W", "children": [{"name": "K", "children": [3]}]})",
         "W/K/[0]: an object must be a JSON object"},
        {R"({"name": "W", "components": {"type": "Probe"}})", "components must be a list"},
        {R"({"name": "W", "components": [{"m_Count": 1}]})", "with a type name"},
        {R"({"name": "W", "components": ["Probe"]})", "with a type name"},
        {R"({"name": "W", "rect": [0, 0]})", "rect must be an object"},
        {R"({"name": "W", "rect": {"size": [1]}})", "rect.size must be 2 numbers"},
        {R"({"name": "W", "rect": {"z": "far"}})", "rect.z must be a number"},
        {R"({"name": "W", "scale": [1, "x", 1]})", "scale must be 3 numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        log.Clear();
        // Counted before and compared after, so an object that was begun and then left behind
        // would show even though the call returned null.
        std::size_t live = Object::LiveCount();
        EXPECT_EQ(InstantiateFromJson(Json::parse(c.json)), nullptr);
        EXPECT_EQ(Object::LiveCount(), live);
        EXPECT_TRUE(log.Contains(LogType::Error, "is malformed"));
        EXPECT_TRUE(log.Contains(LogType::Error, c.logged));
    }
}

TEST_F(TemplateTest, UnknownObjectKeysAreWarnedAbout) {
    // The key is misspelt on purpose. Unlike a known key with a bad value, an unknown one doesn't
    // stop the object from being made.
    SceneObject* o = InstantiateFromJson(Parse(R"({"name": "W", "postion": [1, 2, 3]})"));
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "unknown key 'postion'"));
}

TEST_F(TemplateTest, InactiveRootWakesOnlyWhenActivated) {
    SceneObject* o = InstantiateFromJson(Parse(R"({
        "name": "W", "active": false, "components": [{"type": "Probe", "m_Count": 4}],
        "children": [{"name": "Off", "active": false, "components": [{"type": "Probe"}]},
                     {"name": "Quiet", "components": [{"type": "Probe", "enabled": false}]}]})"));
    auto* p = o->GetComponent<Probe>();
    // Running a frame first shows that time passing doesn't wake an inactive object.
    engine.Step(0.01f);
    EXPECT_FALSE(o->activeSelf());
    EXPECT_EQ(p->awakeCount, 0);
    o->SetActive(true);
    // No step lies between activating and checking, so waking happens within SetActive itself.
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_EQ(p->countAtAwake, 4);
    // Off has its own inactive flag, so activating the root above it is not enough to wake it.
    EXPECT_EQ(o->Find("Off")->GetComponent<Probe>()->awakeCount, 0);
    auto* quiet = o->Find("Quiet")->GetComponent<Probe>();
    EXPECT_FALSE(quiet->enabled());
    EXPECT_EQ(quiet->awakeCount, 1);  // a disabled component still wakes with its object
}

TEST_F(TemplateTest, InactiveParentHoldsTheCopyAsleep) {
    SceneObject* parent = SceneObject::Create("P");
    parent->SetActive(false);
    SceneObject* o =
        InstantiateFromJson(Parse(R"({"name": "W", "components": [{"type": "Probe"}]})"), parent);
    // The copy's own flag is on, since the template doesn't turn it off; it sleeps only because of
    // its parent. That is why activating the parent alone wakes it below.
    EXPECT_TRUE(o->activeSelf());
    EXPECT_EQ(o->GetComponent<Probe>()->awakeCount, 0);
    parent->SetActive(true);
    EXPECT_EQ(o->GetComponent<Probe>()->awakeCount, 1);
}

// Used by the clone tests. All paths start at Win, including those on Item: "List/Item/Label" lies
// under Item, while "" is Win itself. Cloning Item alone therefore has one reference inside the
// copied part and one outside.
const char* kWindow = R"({
    "name": "Win", "components": [{"type": "Probe", "m_Peer": {"ref": "List/Item"},
                                   "m_Target": {"ref": "Title"}}],
    "children": [
        {"name": "Title"},
        {"name": "List", "rect": {}, "children": [
            {"name": "Item", "rect": {"pos": [1, 2]},
             "components": [{"type": "Probe", "m_Count": 9, "m_Target": {"ref": "List/Item/Label"},
                             "m_Peer": {"ref": ""}}],
             "children": [{"name": "Label"}]}]}]})";

TEST_F(TemplateTest, CloneOfATemplateMadeObjectBindsInsideTheNewCopy) {
    auto t = std::make_shared<ObjectTemplate>();
    t->root = Parse(kWindow);
    SceneObject* original = Instantiate(t);
    t.reset();  // the copies keep what they were made from
    // The changes are made after building, so the checks below can tell the original's present
    // state from the values in the template.
    original->set_name("Renamed");
    original->transform()->set_localPosition({4, 5, 6});
    original->SetActive(false);

    SceneObject* copy = Instantiate(original);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Renamed(Clone)");
    EXPECT_EQ(copy->transform()->localPosition(), (Vector3{4, 5, 6}));
    // Being inactive is copied as well, and so the copy's Probe stays asleep until it is activated
    // further down.
    EXPECT_FALSE(copy->activeSelf());
    auto* p = copy->GetComponent<Probe>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->awakeCount, 0);
    // Looked up in the copy: a peer still pointing at the original's Item would fail here.
    EXPECT_EQ(p->peer.get(), copy->Find("List/Item")->GetComponent<Probe>());
    EXPECT_EQ(p->target.get(), copy->Find("Title"));
    copy->SetActive(true);
    EXPECT_EQ(p->awakeCount, 1);
    EXPECT_TRUE(p->peerAtAwake);
}

TEST_F(TemplateTest, CloneOfAPartKeepsOutsideReferencesOnTheOriginal) {
    SceneObject* win = InstantiateFromJson(Parse(kWindow));
    SceneObject* item = win->Find("List/Item");
    // The template says [1, 2]; moving the item shows that the clone takes the current placement.
    item->rectTransform()->set_anchoredPosition({30, 40});

    SceneObject* list = win->Find("List");
    // Given a component, the call copies the whole object that holds it and returns the matching
    // component of the copy.
    auto* copy = Instantiate(item->GetComponent<Probe>(), list);
    ASSERT_NE(copy, nullptr);
    SceneObject* o = copy->gameObject();
    EXPECT_EQ(o->name(), "Item(Clone)");
    EXPECT_EQ(o->parent(), list);
    EXPECT_EQ(o->rectTransform()->anchoredPosition(), (Vector2{30, 40}));
    EXPECT_EQ(copy->count, 9);
    EXPECT_EQ(copy->target.get(), o->Find("Label"));          // inside the part: the copy's own
    EXPECT_EQ(copy->peer.get(), win->GetComponent<Probe>());  // outside it: the original's
    EXPECT_EQ(copy->awakeCount, 1);
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(TemplateTest, CloneOfAPlainObjectCopiesTransformsAndWarns) {
    SceneObject* root = SceneObject::Create("Root");
    root->transform()->set_localPosition({1, 2, 3});
    root->transform()->set_localEulerAngles({0, 0, 45});
    // Added by hand, so no template describes how to make it again. The copy goes without it, and
    // the warning checked below says so.
    root->AddComponent<Probe>();
    SceneObject* ui = SceneObject::Create("Ui", root, true);
    ui->rectTransform()->set_sizeDelta({50, 60});
    ui->rectTransform()->set_anchoredPosition({7, 8});
    ui->SetActive(false);
    // A template-made object inside a plain one is made again from its template.
    SceneObject* made = InstantiateFromJson(
        Parse(R"({"name": "Made", "components": [{"type": "Probe", "m_Count": 5}]})"), root);

    SceneObject* copy = Instantiate(root);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name(), "Root(Clone)");
    EXPECT_EQ(copy->transform()->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(copy->transform()->localEulerAngles(), (Vector3{0, 0, 45}));
    EXPECT_EQ(copy->GetComponent<Probe>(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "Root was not made from a template"));
    ASSERT_EQ(copy->childCount(), 2u);
    SceneObject* uiCopy = copy->Find("Ui");
    ASSERT_NE(uiCopy, nullptr);
    ASSERT_NE(uiCopy->rectTransform(), nullptr);
    EXPECT_EQ(uiCopy->rectTransform()->sizeDelta(), (Vector2{50, 60}));
    EXPECT_EQ(uiCopy->rectTransform()->anchoredPosition(), (Vector2{7, 8}));
    EXPECT_FALSE(uiCopy->activeSelf());
    // Searched by the present name, "Made(Clone)": a child keeps its name as it is, and only the
    // top of the copy gets a new suffix.
    SceneObject* madeCopy = copy->Find(made->name());
    ASSERT_NE(madeCopy, nullptr);
    ASSERT_NE(madeCopy->GetComponent<Probe>(), nullptr);
    // The count can only have come from the template that made the original, as nothing in this
    // test sets it directly.
    EXPECT_EQ(madeCopy->GetComponent<Probe>()->count, 5);
}

TEST_F(TemplateTest, CloneIntoItselfCopiesOnlyWhatWasThere) {
    SceneObject* root = SceneObject::Create("Root");
    SceneObject::Create("Kid", root);
    // The source is also the parent, so the copy becomes a child of what is being copied. The
    // children must be settled beforehand, or the copy would contain itself.
    SceneObject* copy = Instantiate(root, root);
    EXPECT_EQ(copy->parent(), root);
    // The copy holds Kid alone, while the root now holds Kid and the copy.
    EXPECT_EQ(copy->childCount(), 1u);
    EXPECT_EQ(root->childCount(), 2u);
    EXPECT_FALSE(log.Contains("not made from a template"));  // nothing was left behind
}

TEST_F(TemplateTest, EachCloneOfATemplateIsIndependent) {
    ObjectTemplate t;
    t.root = Parse(kWindow);
    SceneObject* a = Instantiate(t);
    SceneObject* b = Instantiate(t);
    // Building from a template leaves it usable, so a second object can be made from it, with
    // references that stay within its own tree.
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetComponent<Probe>()->peer.get(), a->Find("List/Item")->GetComponent<Probe>());
    EXPECT_EQ(b->GetComponent<Probe>()->peer.get(), b->Find("List/Item")->GetComponent<Probe>());
    // An empty template pointer gives a null object.
    EXPECT_EQ(Instantiate(std::shared_ptr<const ObjectTemplate>()), nullptr);
}

}  // namespace
}  // namespace engine
