/*
 * Gives the bag window items, taps its slots through simulated mouse input and steps the engine in
 * fixed frames, then reads the window's fields and scene objects. SetUp loads the packed bundles,
 * builds the window under a canvas and calls Init; the tests work on that one window through
 * helpers that find slots, count flying images or read the strip's position. Animations and
 * delayed calls advance as a test steps the engine, so a value read straight after a call shows
 * what the call did at once. The last test leaves play aside and holds the packed item table
 * against the window's rules and the pictures.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_commands.h"
#include "app/start_scene.h"
#include "assets/ABMgr.h"
#include "core/hooks.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"
#include "tests/support/engine_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::Ref;
using engine::SceneObject;

// Fixed frame time, so a stretch of game time is the same number of steps on a slow machine as on
// a fast one.
constexpr float kFrame = 1.0f / 60.0f;

// Empty component that gives the loading routine an owner, since StartRoutine takes a component to
// run it on.
class LoadHost : public engine::Component {};

// Init is awaited to its end before the bundles are asked for, so the two steps never overlap.
engine::Routine LoadBundles() {
    co_await ABMgr::Init();
    // As a local of the coroutine the list lives in its frame, so it outlasts the suspension while
    // the bundles load.
    std::vector<std::string> names = {"gamedatas", "prefabs", "textures"};
    co_await ABMgr::ILoadAb(names);
}

// The bag window made from its packed template on a screen canvas, with the game's bundles
// loaded and a game manager object hosting the delayed calls.
class BagTest : public test_support::EngineTest {
  protected:
    // The order counts: component types are registered before the template that uses them is
    // instantiated, and the paths and the resolver are set before the bundles load. A failed
    // ASSERT leaves SetUp at once; gtest then skips the test body but still runs TearDown.
    void SetUp() override {
        engine::RegisterUiTypes();
        game::RegisterGameTypes();
        const char* content = std::getenv("GAME_TEST_CONTENT");
        ASSERT_NE(content, nullptr) << "GAME_TEST_CONTENT is not set";
        engine::Application::set_persistentDataPath((dir / "data").string());
        engine::Application::set_streamingAssetsPath(
            (fs::path(content) / "StreamingAssets").string());
        engine::SetAssetResolver(engine::ResolveContentAsset);

        home = SceneObject::Create("GameManager");
        // The lambda holds a Ref and resolves it at each call instead of keeping the raw pointer.
        // The hook outlives the fixture, which is why TearDown clears it.
        Korvane::Core::CoreHooks::Get().gameManagerObject = [h = Ref<SceneObject>(home)] {
            return h.get();
        };
        // The routine advances with the engine's frames, so it has to be stepped. The limit of 30
        // frames, half a second of game time, turns a load that never ends into a failed ASSERT
        // instead of a hanging test.
        auto loading = engine::StartRoutine(home->AddComponent<LoadHost>(), LoadBundles());
        for (int i = 0; i < 30 && loading.running(); ++i)
            engine.Step(kFrame);
        ASSERT_FALSE(loading.running());

        SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::CanvasScaler>();
        SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        auto made = ABMgr::LoadAsset<engine::ObjectTemplate>("prefabs", "Window_Bag");
        ASSERT_TRUE(made);
        SceneObject* window =
            engine::Instantiate(std::shared_ptr<const engine::ObjectTemplate>(made), canvas);
        ASSERT_TRUE(window);
        bag = window->GetComponent<Window_Bag>();
        ASSERT_TRUE(bag);
        // The window is instantiated directly, so Init has to be called by hand. The four slots
        // checked next are what the later counts of 4, 5 and 6 build on.
        bag->Init(WindowName::Window_Bag);
        ASSERT_EQ(bag->m_ItemList.size(), 4u);
        // Lets the new window settle for six frames before a test reads positions or taps.
        Run(0.1f);
    }
    // Takes back the settings that are shared by the whole process, so the next test starts from
    // its own SetUp and not from this one's hook, bundles or resolver.
    void TearDown() override {
        Korvane::Core::CoreHooks::Get().gameManagerObject = nullptr;
        engine::AssetBundle::UnloadAllAssetBundles(true);
        engine::SetAssetResolver(nullptr);
    }

    // Steps whole frames until the time is reached. The 1e-4 keeps rounding in the running sum
    // from adding a frame: Run(0.1f) steps at t = 0, 1/60 and so on to 5/60, and stops at 6/60
    // after six frames.
    void Run(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += kFrame)
            engine.Step(kFrame);
    }
    // An empty result counts as a missing picture in the content test at the end.
    static std::shared_ptr<engine::Sprite> Picture(const std::string& name) {
        return ABMgr::LoadAsset<engine::Sprite>("textures", name);
    }
    // A test item with a slot picture and, when asked, a big picture of its own.
    static ItemInfo Item(const std::string& name, ItemType type, bool big = false) {
        // Without the big picture the item carries a null one, which changes what a tap does:
        // compare CombiA with CombiNoBig in the selection test.
        return ItemInfo(name, Picture("bag_Slot"), type,
                        big ? Picture("item_M31Stick_big") : nullptr);
    }
    // A finger's tap on the slot, through the event system, once the strip is laid out.
    void Tap(BagItem* slot) {
        // On a null slot this leaves the helper only, with a fatal failure recorded; the calling
        // test goes on.
        ASSERT_TRUE(slot);
        engine.Step(kFrame);
        TapAt(runner::SceneScriptWorld::ScreenCentre(*slot->m_Trigger->gameObject()));
    }
    // Press and release get a frame each. Setting and clearing the flag between two steps would
    // leave the event system no press to see.
    void TapAt(engine::Vector2 at) {
        auto& input = engine.input().manual().state;
        input.mouseHeld = true;
        input.mousePosition = at;
        engine.Step(kFrame);
        input.mouseHeld = false;
        engine.Step(kFrame);
    }
    // Gives the first slot holding that name, or null when none does. Slots are emptied and filled
    // again, so a pointer found earlier may later stand for another item.
    BagItem* SlotOf(const std::string& name) const {
        for (auto& s : bag->m_ItemList)
            if (s && s->m_Info && s->m_Info->m_ItemName == name) return s.get();
        return nullptr;
    }
    // A multiset, so an item held twice shows up twice and a comparison catches a wrong duplicate
    // as well as a missing item.
    std::multiset<std::string> Held() const {
        std::multiset<std::string> names;
        for (auto& s : bag->m_ItemList)
            if (s && s->m_Info) names.insert(s->m_Info->m_ItemName);
        return names;
    }
    // Falls below zero as the strip moves left to bring later slots into view.
    float StripX() const { return bag->m_VerticalTrans->anchoredPosition().x; }
    // Goes by each slot's own active flag and not by its content, so an empty bag still counts 4.
    int ActiveSlots() const {
        int n = 0;
        for (auto& s : bag->m_ItemList)
            n += s && s->gameObject()->activeSelf();
        return n;
    }
    // Includes the idle images: an image that has landed stays a child of the window, disabled,
    // until the next flight takes it from the stack.
    std::vector<engine::Image*> FloatingImages() const {
        std::vector<engine::Image*> out;
        for (auto& child : bag->gameObject()->children())
            if (child->name() == "Floating") out.push_back(child->GetComponent<engine::Image>());
        return out;
    }
    // An enabled floating image is one in flight.
    int FlyingNow() const {
        int n = 0;
        for (engine::Image* i : FloatingImages())
            n += i->enabled();
        return n;
    }
    // Compares sprites, so items need different big pictures wherever a test has to tell whose is
    // shown.
    bool BigShows(const BagItem* slot) const {
        return bag->IsBigShown() && slot && slot->m_Info &&
               bag->m_CSIcon->sprite == slot->m_Info->m_BigSprite;
    }

    test_support::TempDir dir{"bag-test"};
    // The fixture frees neither object. Both pointers stay null when SetUp stops before it reaches
    // them.
    SceneObject* home = nullptr;
    Window_Bag* bag = nullptr;
};

// Four slots fit the view, and each item past the fourth moves the strip by one spacing: five
// items give (5 - 4) * -130 = -130. Deleting one of the five brings it back to 0, and from there
// on deletions no longer move it.
TEST_F(BagTest, FifthItemShiftsTheStripOneSlotAndRemovingItShiftsItBack) {
    ASSERT_EQ(bag->m_ItemSpacing, 130);
    for (const char* name : {"A", "B", "C", "D"})
        bag->GetItem(Item(name, ItemType::Normal), false);
    Run(0.2f);
    EXPECT_FLOAT_EQ(StripX(), 0);
    EXPECT_EQ(ActiveSlots(), 4);

    bag->GetItem(Item("E", ItemType::Normal), false);
    EXPECT_EQ(bag->m_ItemCount, 5);
    EXPECT_EQ(ActiveSlots(), 5);
    // Three of the six frames the shift takes, so the strip must lie strictly between its start
    // and its end.
    Run(0.05f);
    EXPECT_LT(StripX(), 0);
    EXPECT_GT(StripX(), -130) << "the shift takes 0.1 s";
    Run(0.1f);
    EXPECT_FLOAT_EQ(StripX(), -130);
    // An elastic scroll view pulls its content back when it lies beyond the bounds. The extra half
    // second gives such a pull time to show, and the view has to be elastic at the end of it.
    Run(0.5f);
    EXPECT_FLOAT_EQ(StripX(), -130) << "the view must not spring the strip back";
    EXPECT_EQ(bag->m_ScroolRect->movementType, engine::ScrollRect::MovementType::Elastic);

    bag->DeleteItem("A");
    EXPECT_FALSE(SlotOf("A"));
    EXPECT_EQ(ActiveSlots(), 4) << "the emptied fifth slot leaves the strip";
    Run(0.2f);
    EXPECT_FLOAT_EQ(StripX(), 0);

    // Four or fewer: the strip stays put and the emptied slot stays, empty, at the end.
    bag->DeleteItem("C");
    Run(0.2f);
    EXPECT_FLOAT_EQ(StripX(), 0);
    EXPECT_EQ(ActiveSlots(), 4);
    EXPECT_EQ(bag->m_ItemCount, 3);
    // The order on screen is that of the content's children and not of m_ItemList, so the last
    // child is matched to its slot by object. It must be a slot that is still shown, not the one
    // hidden when the fifth item went.
    SceneObject* content = bag->m_VerticalTrans->gameObject();
    const SceneObject* last = content->GetChild(content->childCount() - 1);
    bool lastIsEmptyAndShown = false;
    for (auto& s : bag->m_ItemList)
        if (s->gameObject() == last) lastIsEmptyAndShown = !s->m_Info && last->activeSelf();
    EXPECT_TRUE(lastIsEmptyAndShown);
    EXPECT_EQ(Held(), (std::multiset<std::string>{"B", "D", "E"}));
}

// The whole path of a combination: two taps choose the partners, a tap on the big picture applies
// the rule, and the result flies into its slot.
TEST_F(BagTest, CombineKeepsTheFirstPartnersPictureAndAppliesTheDestroyFlags) {
    // The destroy flags belong to the rule's first and second part, Stick and Feather, whichever
    // of them is tapped first.
    struct Case {
        bool destroy1, destroy2;
        bool firstTappedIsPart1;
        std::multiset<std::string> left;  // besides the result
    };
    // In the fourth row Feather is tapped first but is still part 2, so destroy2 removes it and
    // Stick stays: the bag ends with Stick and M31Arrow.
    const Case cases[] = {
        {true, true, true, {}},
        {true, true, false, {}},
        {true, false, true, {"Feather"}},
        {false, true, false, {"Stick"}},
        {false, false, true, {"Stick", "Feather"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.destroy1 << c.destroy2 << c.firstTappedIsPart1);
        // One window serves every row, so the result and kept parts of the row before have to go
        // first.
        bag->Clear();
        bag->m_CombiInfos = {{"Stick", c.destroy1, "Feather", c.destroy2, {"M31Arrow"}}};
        bag->GetItem(Item("Stick", ItemType::Combi, true), false);
        bag->GetItem(Item("Feather", ItemType::Combi, true), false);
        BagItem* first = SlotOf(c.firstTappedIsPart1 ? "Stick" : "Feather");
        BagItem* second = SlotOf(c.firstTappedIsPart1 ? "Feather" : "Stick");

        Tap(first);
        EXPECT_TRUE(BigShows(first));
        Tap(second);
        EXPECT_TRUE(BigShows(first)) << "a known pair keeps the first partner's picture";
        // With a known pair the first partner waits in m_LastItemSelect while the second becomes
        // the selected item. Both have to be empty again once the pair is combined.
        EXPECT_EQ(bag->m_LastItemSelect.get(), first);
        EXPECT_EQ(bag->m_SelectedItem.get(), second);

        // A real tap on the middle of the picture, so the click also has to reach the button
        // through the event system.
        TapAt(runner::SceneScriptWorld::ScreenCentre(*bag->m_CSIcon->gameObject()));
        std::multiset<std::string> expected = c.left;
        expected.insert("M31Arrow");
        EXPECT_EQ(Held(), expected);
        EXPECT_FALSE(bag->IsBigShown());
        EXPECT_FALSE(bag->m_SelectedItem);
        EXPECT_FALSE(bag->m_LastItemSelect);

        BagItem* result = SlotOf("M31Arrow");
        ASSERT_TRUE(result);
        // The item is in its slot at once, as Held has just shown, but its icon stays off until
        // the flying image lands. The 1.5 s cover the wait and the flight.
        EXPECT_FALSE(result->m_Icon->enabled()) << "the result flies in";
        Run(1.5f);
        EXPECT_TRUE(result->m_Icon->enabled());
        EXPECT_EQ(FlyingNow(), 0);
    }
}

// Uses the split rule packed with the window's template, as the test sets none. The count goes
// from 2 to 3: the toolbox leaves and its two parts come in, while Keep is untouched.
TEST_F(BagTest, SplitWithoutSecondPartTurnsTheItemIntoItsParts) {
    auto toolbox = GameDataManager::GetItemInfo("M27Toolbox");
    ASSERT_TRUE(toolbox);
    ASSERT_EQ(toolbox->m_ItemType, ItemType::Split);
    bag->GetItem(Item("Keep", ItemType::Normal), false);
    bag->GetItem(*toolbox, false);

    Tap(SlotOf("M27Toolbox"));
    ASSERT_TRUE(BigShows(SlotOf("M27Toolbox")));
    TapAt(runner::SceneScriptWorld::ScreenCentre(*bag->m_CSIcon->gameObject()));
    EXPECT_EQ(Held(), (std::multiset<std::string>{"Keep", "M27Saw", "M27Boom"}));
    EXPECT_EQ(bag->m_ItemCount, 3);
    EXPECT_FALSE(bag->IsBigShown());
    EXPECT_FALSE(bag->m_SelectedItem);
    Run(1.5f);
    EXPECT_TRUE(SlotOf("M27Saw")->m_Icon->enabled());
    EXPECT_TRUE(SlotOf("M27Boom")->m_Icon->enabled());
}

// Stone has no rule with Stick, so tapping it drops Stick as pending partner and Stone takes that
// place itself. The click must then warn and leave items, count, picture and selection as they
// were.
TEST_F(BagTest, UnknownPairLogsAndChangesNothing) {
    bag->m_CombiInfos = {{"Stick", true, "Feather", true, {"M31Arrow"}}};
    bag->GetItem(Item("Stick", ItemType::Combi, true), false);
    bag->GetItem(Item("Stone", ItemType::Combi, true), false);
    Tap(SlotOf("Stick"));
    Tap(SlotOf("Stone"));
    ASSERT_TRUE(BigShows(SlotOf("Stone"))) << "no pair: the second item's own picture";
    // Cleared just before the click, so the warning found next can only come from it.
    log.Clear();
    bag->Btn_BigIconClick();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "不存在组合／拆解道具：Stone"));
    EXPECT_EQ(Held(), (std::multiset<std::string>{"Stick", "Stone"}));
    EXPECT_EQ(bag->m_ItemCount, 2);
    EXPECT_TRUE(BigShows(SlotOf("Stone")));
    EXPECT_TRUE(bag->IsSelect("Stone"));

    // One partner alone never combines with itself, even under a rule naming it twice.
    bag->m_CombiInfos = {{"Stone", true, "Stone", true, {"M31Arrow"}}};
    // The bag was not touched since the first click: Stone is both the selected item and the
    // pending partner, which is what a rule naming it twice would match if the two were not told
    // apart.
    log.Clear();
    bag->Btn_BigIconClick();
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "不存在组合／拆解道具：Stone"));
    EXPECT_EQ(bag->m_ItemCount, 2);
}

// A name the bag does not hold must leave even the selection alone. The second UseItem guards the
// count, which has to stop at 0 and not fall to -1.
TEST_F(BagTest, DeletingAnAbsentItemChangesNothing) {
    bag->GetItem(Item("A", ItemType::Normal), false);
    Tap(SlotOf("A"));
    ASSERT_TRUE(bag->IsSelect("A"));
    bag->DeleteItem("Nothing");
    EXPECT_EQ(Held(), (std::multiset<std::string>{"A"}));
    EXPECT_EQ(bag->m_ItemCount, 1);
    EXPECT_TRUE(bag->IsSelect("A"));

    bag->UseItem(true);
    bag->UseItem(true);  // nothing selected any more: nothing happens
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(bag->m_ItemCount, 0);
}

// Each quick give keeps its own one-second delay, so B, given 0.2 s after A, also takes off and
// lands about 0.2 s later. The checks sample both before, during and after their flights.
TEST_F(BagTest, QuickGivesEachFlyInOneSecondAfterTheirCall) {
    bag->GetItem(Item("A", ItemType::Normal), true);
    Run(0.2f);
    bag->GetItem(Item("B", ItemType::Normal), true);
    BagItem* a = SlotOf("A");
    BagItem* b = SlotOf("B");
    Run(0.75f);  // 0.95 s after A
    EXPECT_EQ(FlyingNow(), 0);
    EXPECT_FALSE(a->m_Icon->enabled());
    Run(0.15f);  // 1.1 s after A
    EXPECT_EQ(FlyingNow(), 1);
    Run(0.2f);  // 1.3 s: A still flying, B on its way
    EXPECT_EQ(FlyingNow(), 2);
    EXPECT_FALSE(a->m_Icon->enabled());
    EXPECT_FALSE(b->m_Icon->enabled());
    Run(0.15f);  // 1.45 s: A landed
    EXPECT_TRUE(a->m_Icon->enabled());
    EXPECT_FALSE(b->m_Icon->enabled());
    Run(0.3f);
    EXPECT_TRUE(b->m_Icon->enabled());
    EXPECT_EQ(FlyingNow(), 0);
    // The flights overlapped between 1.2 s and 1.3 s, so two images had to be made. C flies alone
    // later and must take one of these instead of adding a third.
    EXPECT_EQ(bag->m_FloatingImageStack.size(), 2u) << "every image goes back on the stack";
    EXPECT_EQ(FloatingImages().size(), 2u);

    bag->GetItem(Item("C", ItemType::Normal), true);
    Run(1.1f);
    EXPECT_EQ(FlyingNow(), 1);
    EXPECT_EQ(FloatingImages().size(), 2u) << "a stacked image is used again";
    Run(0.5f);
    EXPECT_EQ(bag->m_FloatingImageStack.size(), 2u);
}

// Three ways for an item to vanish between its quick give and its landing. A delayed call that
// outlived its item would act on a slot that is empty or holds something else.
TEST_F(BagTest, PendingFlyInsDieWithTheirItem) {
    // Cleared before it flies: the slot's next item shows at once and nothing flies.
    bag->GetItem(Item("A", ItemType::Normal), true);
    // Half of A's delay. The wait after B's arrival runs to 1.5 s after A was given, past the
    // moment A's call was due.
    Run(0.5f);
    bag->Clear();
    BagItem* b = bag->GetItem(Item("B", ItemType::Normal), false);
    Run(1.0f);
    EXPECT_EQ(FlyingNow(), 0);
    EXPECT_TRUE(b->m_Icon->enabled());

    // Cleared mid-flight: the image goes back on the stack, the icon stays hidden.
    bag->Clear();
    BagItem* c = bag->GetItem(Item("C", ItemType::Normal), true);
    Run(1.1f);
    ASSERT_EQ(FlyingNow(), 1);
    bag->Clear();
    // Read with no frame in between: Clear itself has to stop the flight.
    EXPECT_EQ(FlyingNow(), 0);
    Run(0.5f);
    EXPECT_FALSE(c->m_Icon->enabled());
    // Just one image exists, made for C, as A never took off.
    EXPECT_EQ(bag->m_FloatingImageStack.size(), 1u);

    // Used up before it flies: nothing flies to the emptied slot.
    bag->GetItem(Item("D", ItemType::Normal), true);
    // Removes D within its one-second delay; the 1.6 s that follow would be enough for the wait
    // and the flight.
    bag->DeleteItem("D");
    Run(1.6f);
    EXPECT_EQ(FlyingNow(), 0);
}

// Six items put the strip at (6 - 4) * -130 = -260. Clear must empty the slots, hide the two extra
// ones and drop the selection, yet keep all six slot objects for later items.
TEST_F(BagTest, ClearEmptiesTheBagAndResetsTheStrip) {
    for (const char* name : {"A", "B", "C", "D", "E", "F"})
        bag->GetItem(Item(name, ItemType::Normal), false);
    Tap(SlotOf("F"));
    Run(0.2f);
    ASSERT_FLOAT_EQ(StripX(), -260);
    bag->Clear();
    EXPECT_TRUE(Held().empty());
    EXPECT_EQ(bag->m_ItemCount, 0);
    EXPECT_FALSE(bag->m_SelectedItem);
    EXPECT_EQ(ActiveSlots(), 4);
    EXPECT_EQ(bag->m_ItemList.size(), 6u) << "slots are never destroyed";
    // The strip is back without a frame being stepped, so Clear sets it and does not slide it. The
    // check after 0.3 s makes sure no earlier shift is still pulling at it.
    EXPECT_FLOAT_EQ(StripX(), 0);
    Run(0.3f);
    EXPECT_FLOAT_EQ(StripX(), 0);
    bag->GetItem(Item("G", ItemType::Normal), false);
    EXPECT_EQ(bag->m_ItemList.front()->m_Info->m_ItemName, "G");
}

// What a tap selects, by the kind of the tapped item and what was selected before.
TEST_F(BagTest, SelectionFollowsTheKindOfTheTappedItem) {
    enum class Big { Hidden, First, Second };
    struct Case {
        const char* first;   // tapped before, or none
        const char* second;  // tapped now
        Big big;
        bool selected;      // the second is selected afterwards
        bool lastIsSecond;  // the pending partner is the second
    };
    // In the row CombiA then CombiB the rule names CombiB first, so the pair has to be found in
    // either order. Tapping the selected item again unselects it. A Split becomes the pending
    // partner when nothing was tapped before, but not after a Normal item.
    const Case cases[] = {
        {nullptr, "Normal", Big::Hidden, true, false},
        {nullptr, "Tip", Big::Second, true, false},
        {nullptr, "CombiA", Big::Second, true, true},
        {nullptr, "CombiNoBig", Big::Hidden, true, false},
        {nullptr, "Split", Big::Second, true, true},
        {nullptr, "Pop", Big::Hidden, true, false},
        {"Tip", "Tip", Big::Hidden, false, false},
        {"Normal", "Normal", Big::Hidden, false, false},
        {"CombiA", "CombiA", Big::Hidden, false, false},
        {"Tip", "Normal", Big::Hidden, true, false},
        {"CombiA", "CombiB", Big::First, true, false},
        {"CombiA", "CombiC", Big::Second, true, true},
        {"CombiA", "CombiNoBig", Big::First, true, false},
        {"Normal", "Split", Big::Second, true, false},
        {"Normal", "Tip", Big::Second, true, false},
        {"Tip", "Pop", Big::Hidden, true, false},
        {"Pop", "Tip", Big::Second, true, false},
    };
    const std::map<std::string, std::pair<ItemType, bool>> items = {
        {"Normal", {ItemType::Normal, false}}, {"Tip", {ItemType::Tip, true}},
        {"CombiA", {ItemType::Combi, true}},   {"CombiB", {ItemType::Combi, true}},
        {"CombiC", {ItemType::Combi, true}},   {"CombiNoBig", {ItemType::Combi, false}},
        {"Split", {ItemType::Split, true}},    {"Pop", {ItemType::BagPop, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.first ? c.first : "none") << " then " << c.second);
        bag->Clear();
        bag->m_CombiInfos = {{"CombiB", true, "CombiA", true, {"M31Arrow"}}};
        // Only the two items, so both are in view.
        std::set<std::string> names = {c.second};
        // The set folds a row such as Tip then Tip into one item, so the second tap lands on the
        // same slot.
        if (c.first) names.insert(c.first);
        for (const std::string& name : names) {
            const auto& [kind, big] = items.at(name);
            ItemInfo info = Item(name, kind, big);
            // Different big pictures, to tell whose is shown.
            if (name == "CombiA" || name == "Tip")
                info.m_BigSprite = Picture("item_M31Feather_big");
            if (name == "Split") info.m_BigSprite = Picture("item_M27Toolbox_big");
            bag->GetItem(info, false);
        }
        BagItem* first = c.first ? SlotOf(c.first) : nullptr;
        BagItem* second = SlotOf(c.second);
        if (first) Tap(first);
        Tap(second);
        switch (c.big) {
            case Big::Hidden:
                EXPECT_FALSE(bag->IsBigShown());
                break;
            case Big::First:
                EXPECT_TRUE(BigShows(first));
                break;
            case Big::Second:
                EXPECT_TRUE(BigShows(second));
                break;
        }
        // Where the row expects no selection, nothing at all may be selected, not merely something
        // other than the second item.
        EXPECT_EQ(bag->m_SelectedItem.get(), c.selected ? second : nullptr);
        EXPECT_EQ(bag->IsSelect(c.second), c.selected);
        EXPECT_EQ(bag->m_LastItemSelect.get() == second, c.lastIsSecond);
        // Only the selected slot is highlighted.
        for (auto& s : bag->m_ItemList)
            EXPECT_EQ(s->m_OutLine->enabled(), s.get() == bag->m_SelectedItem.get())
                << (s->m_Info ? s->m_Info->m_ItemName : "empty");
    }
}

// For a Tip a click on the big picture does nothing; the CloseBig child is the way out, and it
// also drops the selection and the highlight.
TEST_F(BagTest, BigPictureClosesFromItsButtonAndATipDoesNothingWhenTapped) {
    bag->GetItem(Item("Tip", ItemType::Tip, true), false);
    Tap(SlotOf("Tip"));
    ASSERT_TRUE(bag->IsBigShown());
    bag->Btn_BigIconClick();
    EXPECT_TRUE(bag->IsBigShown());
    EXPECT_EQ(Held(), (std::multiset<std::string>{"Tip"}));
    SceneObject* close = bag->m_CSIcon->gameObject()->Find("CloseBig");
    ASSERT_TRUE(close);
    TapAt(runner::SceneScriptWorld::ScreenCentre(*close));
    EXPECT_FALSE(bag->IsBigShown());
    EXPECT_FALSE(bag->m_SelectedItem);
    EXPECT_FALSE(SlotOf("Tip")->m_OutLine->enabled());
}

// Runs the script command against the live window. Five items leave the strip one slot to the
// left, so E can be tapped where it is while A lies out of view.
TEST_F(BagTest, TapItemTapsTheSlotHoldingTheItemOrFindsNone) {
    for (const char* name : {"A", "B", "C", "D", "E"})
        bag->GetItem(Item(name, ItemType::Normal), false);
    Run(0.2f);
    runner::CommandTable commands = runner::CommandTable::Defaults();
    game::RegisterGameCommands(commands);
    runner::SceneScriptWorld world;
    struct Case {
        const char* script;
        int status;
        const char* selected;  // afterwards, or none
    };
    const Case cases[] = {
        {"tapitem E\n", runner::kScriptPassed, "E"},
        // Scrolled out of view on the left: the strip is dragged to it first.
        {"tapitem A\n", runner::kScriptPassed, "A"},
        {"tapitem \"No Such\"\n", runner::kScriptFailed, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        bag->CloseBig();
        std::ostringstream err;
        EXPECT_EQ(runner::RunScriptText(c.script, "bag", world, {}, err, commands), c.status)
            << err.str();
        if (c.selected) {
            EXPECT_TRUE(bag->IsSelect(c.selected));
        } else {
            // The quotes in the script keep the two words together as one name, which the message
            // has to repeat in full.
            EXPECT_NE(err.str().find("no bag slot holds No Such"), std::string::npos) << err.str();
        }
    }
}

// The item table against the levels' item names, the bag template's rules and the pictures.
TEST_F(BagTest, EveryItemRuleAndPictureOfTheContentExists) {
    auto table = ABMgr::LoadAsset<engine::TextAsset>("gamedatas", "BagItems");
    ASSERT_TRUE(table);
    // With exceptions turned off a broken text gives a discarded value, which is no object, so the
    // ASSERT reports it.
    const nlohmann::json parsed = nlohmann::json::parse(table->text(), nullptr, false);
    ASSERT_TRUE(parsed.is_object() && parsed["Infos"].is_array());
    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& info : parsed["Infos"]) {
        auto texts = info["Texts"].get<std::vector<std::string>>();
        // A row is name, slot picture, kind and big picture, the last one empty when the item has
        // none. The indexes below count on all four.
        ASSERT_EQ(texts.size(), 4u);
        SCOPED_TRACE(texts[0]);
        EXPECT_TRUE(rows.emplace(texts[0], texts).second) << "a name appears twice";
        const int kind = std::stoi(texts[2]);
        EXPECT_TRUE(kind >= 0 && kind <= 4);
        EXPECT_TRUE(Picture(texts[1])) << texts[1];
        if (!texts[3].empty()) {
            EXPECT_TRUE(Picture(texts[3])) << texts[3];
        }
        // These kinds act through a click on the big picture, so without one the player could
        // never combine or split them.
        if (kind == static_cast<int>(ItemType::Combi) ||
            kind == static_cast<int>(ItemType::Split)) {
            EXPECT_FALSE(texts[3].empty()) << "combined or split through its big picture";
        }
    }

    // Written out by hand: an item a level gives is checked here only if its name is in this list.
    const char* levelItems[] = {
        "Eraser",    "Pen",      "Egg",         "Flower",    "M4Bible",    "M4Hummer",  "Brike",
        "Bird",      "AirPlane", "GameConsolo", "Ball",      "Man",        "Axe",       "Ring",
        "Board",     "Rope",     "Box",         "Banana",    "Magazine",   "Stairs",    "PoketDoor",
        "Wrench",    "Phone",    "BasketBall",  "BaseBall",  "SoccerBall", "Saw",       "Boom",
        "Kite",      "Bear",     "M21Rope",     "M21Hummer", "M24Brick",   "M24Flower", "M24Rope",
        "M24Soccer", "M27Saw",   "M27Boom",     "M27Switch", "M31Arrow",   "M34Hummer", "M35Hummer",
        "M37Spring",
    };
    for (const char* name : levelItems)
        EXPECT_TRUE(rows.count(name)) << name;
    EXPECT_EQ(rows.at("M4Bible")[2], "1") << "the bible opens as a bag pop-up";

    // Returns -1 for an unknown name, which lies outside the kinds 0 to 4, so one comparison
    // covers both a missing item and a wrong kind.
    auto kindOf = [&rows](const std::string& name) {
        auto it = rows.find(name);
        return it == rows.end() ? -1 : std::stoi(it->second[2]);
    };
    // Refers to the window's own lists without copying them, so a set must not outlive the window.
    struct RuleSet {
        const std::vector<CSInfo>& rules;
        ItemType kind;
    };
    ASSERT_FALSE(bag->m_CombiInfos.empty());
    ASSERT_FALSE(bag->m_SplitInfos.empty());
    for (const RuleSet& set : {RuleSet{bag->m_CombiInfos, ItemType::Combi},
                               RuleSet{bag->m_SplitInfos, ItemType::Split}}) {
        for (const CSInfo& rule : set.rules) {
            SCOPED_TRACE(rule.m_Part1Name + " + " + rule.m_Part2Name);
            EXPECT_EQ(kindOf(rule.m_Part1Name), static_cast<int>(set.kind));
            // Both parts of a combination must be Combi items. A split may leave its second part
            // empty, and one that is named only has to exist.
            if (set.kind == ItemType::Combi) {
                EXPECT_EQ(kindOf(rule.m_Part2Name), static_cast<int>(ItemType::Combi));
            } else if (!rule.m_Part2Name.empty()) {
                EXPECT_NE(kindOf(rule.m_Part2Name), -1);
            }
            // A rule without a result would use up its parts for nothing.
            EXPECT_FALSE(rule.m_CombiName.empty());
            for (const std::string& result : rule.m_CombiName)
                EXPECT_NE(kindOf(result), -1) << result;
        }
    }
}

}  // namespace
