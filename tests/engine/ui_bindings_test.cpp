// Buttons, toggles and input fields calling the handlers bound to them.
#include "tests/engine/ui_fixture.h"

namespace engine::ui_test {
namespace {

// Checks that events from UI controls reach the right handlers with the right values, using the
// fixture's simulated mouse or direct calls. Button bindings are parsed from JSON through the
// reflected onClick field or added in code, while toggles and input fields get theirs in code.
// Handlers append to lists held by a Menu, the fixture's log or the test itself, and the checks
// compare those lists. The lists keep growing, so a test clears or takes them before a step whose
// calls it wants to see alone.
TEST_F(UiTest, ButtonCallsHandlersBoundByName) {
    SceneObject* root = Box("Root", canvas, {0, 0, 640, 1136});
    SceneObject* logic = SceneObject::Create("Logic", Box("Panel", root, {0, 0, 640, 1136}), true);
    logic->AddComponent<Bystander>();
    auto* menu = logic->AddComponent<Menu>();
    // The third binding has an empty target path, which PathContext resolves to the root, so this
    // menu gets that call and the one under Panel gets the other two.
    auto* rootMenu = root->AddComponent<Menu>();
    SceneObject* start = Box("Start", root->Find("Panel"), {100, 100, 200, 80});
    start->AddComponent<Image>();
    auto* button = start->AddComponent<Button>();

    PathContext ctx(root);
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    ASSERT_NE(field, nullptr);
    std::string error;
    ASSERT_TRUE(field->set(*button, Json::parse(R"([
        {"target": "Panel/Logic", "handler": "Btn_Start"},
        {"target": "Panel/Logic", "handler": "Btn_Level", "arg": 3},
        {"target": "", "handler": "Btn_Level"}
    ])"),
                           ctx, &error))
        << error;
    ASSERT_EQ(button->onClick.persistentCalls().size(), 3u);
    const PersistentCall& second = button->onClick.persistentCalls()[1];
    EXPECT_EQ(second.target.get(), logic);
    EXPECT_EQ(second.handler, "Btn_Level");
    EXPECT_EQ(std::get<int>(second.arg), 3);

    button->onClick.AddListener([&] { menu->calls.push_back("listener"); });
    Tap({150, 120});
    // Persistent calls run in the order listed, then the listener added in code.
    EXPECT_EQ(menu->calls, (Names{"start", "level 3", "listener"}));
    EXPECT_EQ(rootMenu->calls, Names{"level 0"});  // no argument bound, none passed

    // Nothing is called while the button or a group above it can't be interacted with.
    menu->calls.clear();
    button->interactable = false;
    Tap({150, 120});
    button->interactable = true;
    auto* group = root->AddComponent<CanvasGroup>();
    // The button itself is interactable again by now, so it is the group on its ancestor that has
    // to stop the next tap.
    group->interactable = false;
    Tap({150, 120});
    EXPECT_EQ(menu->calls, Names{});
    group->interactable = true;
    Tap({150, 120});
    // These are start, level 3 and listener. The third binding's call goes to the root's menu and
    // isn't counted here.
    EXPECT_EQ(menu->calls.size(), 3u);

    // A handler nobody has is logged, and the other calls still run.
    LogCapture capture;
    button->onClick.AddPersistentCall({logic, "Btn_Missing", {}});
    // Drops the listener added in code but keeps the persistent calls, which is why the check
    // below still sees start and level 3 and no longer sees listener.
    button->onClick.RemoveAllListeners();
    menu->calls.clear();
    button->onClick.Invoke();
    EXPECT_EQ(menu->calls, (Names{"start", "level 3"}));
    EXPECT_TRUE(capture.Contains(LogType::Error, "Btn_Missing"));
}

// Each row breaks one rule of the binding format. The setter must return false and leave a message
// that contains the row's reason.
TEST_F(UiTest, BadBindingsAreRefusedWithAReason) {
    SceneObject* root = Box("Root", canvas, {0, 0, 10, 10});
    auto* button = root->AddComponent<Button>();
    PathContext ctx(root);
    const FieldInfo* field = TypeRegistry::Get().Find("Button")->FindField("onClick");
    struct Row {
        const char* json;
        const char* reason;
    };
    // In order: an object where a list is due, a path that finds nothing under Root, no handler,
    // no target, and a fractional argument. A missing target is an error, while an empty one is
    // valid and means the root.
    const std::vector<Row> rows = {
        {R"({"target": "", "handler": "Btn_Start"})", "list"},
        {R"([{"target": "Nowhere", "handler": "Btn_Start"}])", "Nowhere"},
        {R"([{"target": ""}])", "handler"},
        {R"([{"handler": "Btn_Start"}])", "target"},
        {R"([{"target": "", "handler": "Btn_Start", "arg": 1.5}])", "arg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.json);
        std::string error;
        EXPECT_FALSE(field->set(*button, Json::parse(row.json), ctx, &error));
        EXPECT_NE(error.find(row.reason), std::string::npos) << error;
    }
}

TEST_F(UiTest, TogglesPassTheirValueAndKeepOneOnInAGroup) {
    SceneObject* holder = SceneObject::Create("Holder", canvas, true);
    auto* group = holder->AddComponent<ToggleGroup>();
    auto* menu = holder->AddComponent<Menu>();
    // The listener outlives this call, so it copies name. It reaches the fixture's log through an
    // init-capture, because a member can't be captured by its plain name.
    auto makeToggle = [&](const std::string& name, float x) {
        SceneObject* o = Box(name, canvas, {x, 0, 100, 100});
        o->AddComponent<Image>();
        auto* t = o->AddComponent<Toggle>();
        t->set_group(group);
        t->onValueChanged.AddListener(
            [&log = log, name](bool on) { log.push_back(name + (on ? " on" : " off")); });
        return t;
    };
    Toggle* first = makeToggle("First", 0);
    Toggle* second = makeToggle("Second", 200);
    first->set_isOn(true);
    // Bound without an argument, the handler gets the toggle's value.
    second->onValueChanged.AddPersistentCall({holder, "Btn_Level", {}});
    // Drops anything logged during setup, so the next check sees the tap's events alone.
    Take();

    Tap({250, 50});
    // Switching Second on turns First off, and First reports its change before Second does.
    EXPECT_EQ(Take(), (Names{"First off", "Second on"}));
    // The toggle's true reaches the int parameter as 1.
    EXPECT_EQ(menu->calls, Names{"level 1"});
    Tap({250, 50});  // the last one on stays on
    EXPECT_TRUE(second->isOn());
    EXPECT_EQ(Take(), Names{});
    group->allowSwitchOff = true;
    Tap({250, 50});
    EXPECT_EQ(Take(), Names{"Second off"});
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(UiTest, InputFieldCutsToItsLimitAndReportsTheEdit) {
    SceneObject* o = Box("Name", canvas, {0, 0, 300, 60});
    auto* field = o->AddComponent<InputField>();
    Text* shown = Box("Text", o, {0, 0, 300, 60})->AddComponent<Text>();
    Text* placeholder = Box("Placeholder", o, {0, 0, 300, 60})->AddComponent<Text>();
    field->textComponent = shown;
    field->placeholder = placeholder;
    field->characterLimit = 5;
    Names changed, ended;
    field->onValueChanged.AddListener([&](const std::string& t) { changed.push_back(t); });
    field->onEndEdit.AddListener([&](const std::string& t) { ended.push_back(t); });
    Frame();
    EXPECT_TRUE(placeholder->enabled());

    // The accented letter takes two bytes in UTF-8, so the five characters kept are six bytes
    // long; a limit on bytes would have lost the o as well. Both callbacks get the text after the
    // cut.
    EXPECT_TRUE(field->SetTextAndSubmit("h\xC3\xA9llo world"));  // the limit counts characters
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(shown->text(), "h\xC3\xA9llo");
    EXPECT_FALSE(placeholder->enabled());
    EXPECT_EQ(changed, Names{"h\xC3\xA9llo"});
    EXPECT_EQ(ended, Names{"h\xC3\xA9llo"});

    // Submitting the same text again changes nothing but still ends the edit.
    EXPECT_TRUE(field->SetTextAndSubmit("h\xC3\xA9llo"));
    EXPECT_EQ(changed.size(), 1u);
    EXPECT_EQ(ended.size(), 2u);

    // A read-only field refuses the whole call: it returns false, keeps its text and reports no
    // end of edit, so the count stays at 2.
    field->readOnly = true;
    EXPECT_FALSE(field->SetTextAndSubmit("other"));
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(ended.size(), 2u);
}

}  // namespace
}  // namespace engine::ui_test
