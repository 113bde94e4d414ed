// The pieces level templates attach to pictures: the item giver inside a running level with
// the real bag, frame animations driven by Engine::Step, the polygon tap area and the drags.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_commands.h"
#include "game/levels/DragBase.h"
#include "game/levels/MissionBase.h"
#include "game/levels/OperationGetItem.h"
#include "game/levels/PlayFrameBySprites.h"
#include "game/levels/PolygonImage.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/Window_Bag.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

// Puts the components of level pictures into a booted shell and checks what taps, drags and
// passing time make of them. Objects are built inactive under the level panel, get their fields as
// a template would set them, and wake with those values when activated. Most taps and drags call
// the handlers directly, while the script test goes through the event path. The item tests read
// the real bag, so they call Boot() and then OpenLevel(). Effects that take time are checked after
// stepping the engine, and loops that build objects for a row destroy them before the next one.
class LevelComponentsTest : public ShellTest {
  protected:
    // Runs ahead of the test body and so ahead of Boot(), which means the bag window and its slots
    // can be built from these templates.
    LevelComponentsTest() {
        SetFile("prefabs/Window_Bag.template.json", SourceFile("prefabs/Window_Bag.template.json"));
        SetFile("prefabs/BagItem.template.json", SourceFile("prefabs/BagItem.template.json"));
    }
    // A UI object under the level panel, made inactive so fields can be set before it wakes.
    engine::SceneObject* Make(const std::string& name, engine::SceneObject* parent = nullptr) {
        // The default parent comes from UIRoot, so a call without a parent has to wait until
        // Boot() has run.
        if (!parent) parent = UIRoot::Instance()->m_MissionPanel->gameObject();
        engine::SceneObject* o = engine::SceneObject::Create(name, parent, true);
        o->SetActive(false);
        return o;
    }
    // Alpha and raycast target are set apart from the object's active state: a hidden picture here
    // is an active object with alpha 0. The givers change the same two values.
    engine::Image* MakeImage(const std::string& name, float alpha, bool raycast) {
        engine::SceneObject* o = Make(name);
        auto* image = o->AddComponent<engine::Image>();
        image->set_alpha(alpha);
        image->set_raycastTarget(raycast);
        o->SetActive(true);
        return image;
    }
    // Opening the level is what brings up the bag. The result is null if the window is not there,
    // so callers assert it before use.
    Window_Bag* OpenLevel() {
        MissionManager::Instance()->OpenMission(MissionName::Mission1);
        Steps(1);
        return windows().GetWindow<Window_Bag>(WindowName::Window_Bag);
    }
    // Counts slots, not kinds, so two Keys give 2. A slot may be null or hold no item, and both
    // are passed over.
    static int Held(const Window_Bag& bag, const std::string& name) {
        int n = 0;
        for (auto& slot : bag.m_ItemList)
            if (slot && slot->m_Info && slot->m_Info->m_ItemName == name) ++n;
        return n;
    }
    // Calls the handler without a raycast, so the tapped object needs neither size nor picture.
    // The component must implement IPointerClickHandler, because the result of the cast is used
    // unchecked.
    static void Tap(engine::Component* c) {
        engine::PointerEventData data;
        dynamic_cast<engine::IPointerClickHandler*>(c)->OnPointerClick(data);
    }
};

// ---- OperationGetItem ----

TEST_F(LevelComponentsTest, ItemGiverActsOnlyWithTheNeededItemSelected) {
    // The rows cover a giver that needs nothing, one whose needed item is selected, one whose item
    // is held but not selected, and one with the wrong item selected.
    struct Case {
        const char* need;
        const char* selected;  // "" none
        bool acts;
    };
    const Case cases[] = {
        {"", "", true},
        {"Key", "Key", true},
        {"Key", "", false},
        {"Bible", "Key", false},
    };
    Boot();
    Window_Bag* bag = OpenLevel();
    ASSERT_TRUE(bag);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("need ") + c.need + ", selected " + c.selected);
        // Emptying the bag keeps the rows apart: a Bible given in the first row would otherwise be
        // counted in those after it.
        bag->Clear();
        bag->GetItem(*GameDataManager::GetItemInfo("Key"), false);
        Steps(1);
        if (*c.selected) {
            for (auto& slot : bag->m_ItemList)
                if (slot->m_Info && slot->m_Info->m_ItemName == c.selected)
                    bag->SelectItem(slot.get());
            // Makes sure the selection took hold; without it a row could see the giver refuse for
            // the wrong reason.
            ASSERT_TRUE(bag->IsSelect(c.selected));
        }
        // The pictures start opposite to the state the giver should bring, so a tap that acts
        // changes them and a refused tap leaves visible proof that nothing ran.
        engine::Image* hide = MakeImage("Hide", 1, true);
        engine::Image* show = MakeImage("Show", 0, false);
        engine::Image* on = MakeImage("On", 0, false);
        engine::Image* off = MakeImage("Off", 1, true);

        engine::SceneObject* o = Make("Giver");
        auto* giver = o->AddComponent<OperationGetItem>();
        giver->m_NeedItemName = c.need;
        giver->m_GetItemName = {"Bible"};
        // Alpha and raycast have separate lists, so a picture that should both vanish and stop
        // taking taps has to be named in two of them.
        giver->m_HideImages = {hide};
        giver->m_RayCastFalseImages = {hide};
        giver->m_ShowImages = {show};
        giver->m_RayCastTrueImages = {show};
        giver->m_VisiableImages = {on};
        giver->m_InVisiableImages = {off};
        o->SetActive(true);
        Tap(giver);
        // The results are read after 1.2 s of engine time, which leaves room for changes that do
        // not finish within the tap.
        StepSeconds(1.2f);

        EXPECT_EQ(Held(*bag, "Bible"), c.acts ? 1 : 0);
        // The needed item is not spent.
        EXPECT_EQ(Held(*bag, "Key"), 1);
        if (*c.selected) {
            EXPECT_TRUE(bag->IsSelect(c.selected));
        }
        EXPECT_FLOAT_EQ(hide->color().a, c.acts ? 0.0f : 1.0f);
        EXPECT_EQ(hide->raycastTarget(), !c.acts);
        EXPECT_FLOAT_EQ(show->color().a, c.acts ? 1.0f : 0.0f);
        EXPECT_EQ(show->raycastTarget(), c.acts);
        EXPECT_FLOAT_EQ(on->color().a, c.acts ? 1.0f : 0.0f);
        EXPECT_FLOAT_EQ(off->color().a, c.acts ? 0.0f : 1.0f);
        // The next row makes objects with the same names under the same panel, so these go first,
        // and the step below lets the destruction take place.
        for (engine::Image* image : {hide, show, on, off})
            engine::Destroy(image->gameObject());
        engine::Destroy(o);
        Steps(1);
    }
}

// The input script's tapgiver reaches the giver through the event path, as a finger would.
TEST_F(LevelComponentsTest, TapGiverTapsTheGiverOfTheItemOrFindsNone) {
    Boot();
    Window_Bag* bag = OpenLevel();
    ASSERT_TRUE(bag);
    engine::SceneObject* o = Make("Giver");
    // Unlike with Tap(), the giver needs a size, a place and a raycast target here, since the
    // script's tap has to hit it on the screen.
    o->rectTransform()->set_sizeDelta({120, 120});
    o->rectTransform()->set_anchoredPosition({0, 200});
    o->AddComponent<engine::Image>()->set_raycastTarget(true);
    o->AddComponent<OperationGetItem>()->m_GetItemName = {"Bible"};
    o->SetActive(true);
    Steps(1);

    runner::CommandTable commands = runner::CommandTable::Defaults();
    game::RegisterGameCommands(commands);
    runner::SceneScriptWorld world;
    struct Case {
        const char* script;
        int status;
        int bibles;
    };
    // The rows share one level and one bag. The second expects 1 Bible because the first has given
    // it and a failed script must add nothing.
    const Case cases[] = {
        {"tapgiver Bible\nwait 1.5\n", runner::kScriptPassed, 1},
        {"tapgiver Key\n", runner::kScriptFailed, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::ostringstream err;
        EXPECT_EQ(runner::RunScriptText(c.script, "giver", world, {}, err, commands), c.status)
            << err.str();
        EXPECT_EQ(Held(*bag, "Bible"), c.bibles);
        if (c.status == runner::kScriptFailed) {
            EXPECT_NE(err.str().find("no active item giver gives Key"), std::string::npos)
                << err.str();
        }
    }
}

// A name without a table row is logged and skipped while the rest of the list goes on: of Nope and
// Key, Key still arrives. The giver keeps no record of having given, so two taps make two Keys.
TEST_F(LevelComponentsTest, ItemGiverSkipsItemsMissingFromTheTableAndGivesAgainOnEachTap) {
    Boot();
    Window_Bag* bag = OpenLevel();
    ASSERT_TRUE(bag);
    // Puts in the item to be deleted, so that a count of 0 after the tap proves a removal.
    bag->GetItem(*GameDataManager::GetItemInfo("Bible"), false);
    Steps(1);
    engine::SceneObject* o = Make("Giver");
    auto* giver = o->AddComponent<OperationGetItem>();
    giver->m_GetItemName = {"Nope", "Key"};
    giver->m_DeleteItemName = {"Bible"};
    o->SetActive(true);

    Tap(giver);
    StepSeconds(1.5f);
    EXPECT_TRUE(log.Contains("没有道具:Nope的信息"));
    EXPECT_EQ(Held(*bag, "Key"), 1);
    EXPECT_EQ(Held(*bag, "Bible"), 0);

    // The Bible is gone by now, so this tap also shows that deleting an item that is not held does
    // not stop the giving.
    Tap(giver);
    StepSeconds(1.5f);
    EXPECT_EQ(Held(*bag, "Key"), 2);
}

TEST_F(LevelComponentsTest, ItemGiverMarksItsBagPopUpForDeletion) {
    Boot();
    ASSERT_TRUE(OpenLevel());
    engine::SceneObject* popObject = Make("Pop");
    auto* pop = popObject->AddComponent<BagPopBase>();
    engine::SceneObject* o = Make("Giver");
    auto* giver = o->AddComponent<OperationGetItem>();
    giver->m_DeleteBagPop = pop;
    o->SetActive(true);
    Tap(giver);
    // Checked without a step in between: the mark is set within the tap itself. The pop-up was not
    // activated and need not be awake for it.
    EXPECT_TRUE(pop->m_IsDelete);
}

// ---- PlayFrameBySprites ----

TEST_F(LevelComponentsTest, FrameAnimationShowsItsFramesAndEnds) {
    struct Case {
        const char* label;
        PlayFrameType type;
        int repeat;
        int frames;
        std::string shown;  // frame names in the order they appear
    };
    // A repeat is one pass over the frames. Ping-pong turns round without showing the end frame
    // again, so three frames in two passes give 0 1 2 and then 1 0. With no frames, or with zero
    // repeats, nothing is shown but the end action still runs, even when -1 asks for an endless
    // run.
    const Case cases[] = {
        {"forward twice", PlayFrameType::Forward, 2, 3, "012012"},
        {"ping-pong twice", PlayFrameType::PingPong, 2, 3, "01210"},
        {"one-frame ping-pong", PlayFrameType::PingPong, 3, 1, "0"},
        {"no frames, endless", PlayFrameType::Forward, -1, 0, ""},
        {"no frames, endless ping-pong", PlayFrameType::PingPong, -1, 0, ""},
        {"zero repeats", PlayFrameType::Forward, 0, 3, ""},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        engine::SceneObject* o = Make("Anim");
        auto* image = o->AddComponent<engine::Image>();
        auto* anim = o->AddComponent<PlayFrameBySprites>();
        for (int i = 0; i < c.frames; ++i) {
            auto sprite = std::make_shared<engine::Sprite>();
            sprite->name = std::to_string(i);
            // Widths of 10, 11 and 12 differ from frame to frame, so the width check below proves
            // that the object is resized to the picture it shows.
            sprite->rect = {0, 0, 10.0f + i, 20};
            anim->m_SpriteList.push_back(sprite);
        }
        anim->m_PlayType = c.type;
        anim->m_RepeatTime = c.repeat;
        anim->m_PlaySpd = 0.1f;
        anim->m_EndType = PlayFrameEndType::Disable;
        o->SetActive(true);

        std::string shown;
        const engine::Sprite* last = nullptr;
        // Disable as the end type makes the animation's end visible as an inactive object. The 120
        // steps of 0.025 s stop the loop after 3 s if that end does not come.
        for (int i = 0; i < 120 && o->activeSelf(); ++i) {
            // Notes changes of the picture, starting from null, so a run that shows nothing leaves
            // the text empty. A single frame played three times is noted once, hence 0 and not
            // 000.
            if (image->overrideSprite.get() != last) {
                last = image->overrideSprite.get();
                shown += last->name;
                EXPECT_FLOAT_EQ(o->rectTransform()->rect().width, last->rect.width);
            }
            Steps(1, 0.025f);
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_FALSE(o->activeSelf());
        engine::Destroy(o);
        Steps(1);
    }
}

TEST_F(LevelComponentsTest, FrameAnimationWithNoRepeatsDestroysAtOnceAndStopKeepsTheFrame) {
    Boot();
    engine::SceneObject* gone = Make("Gone");
    gone->AddComponent<engine::Image>();
    auto* once = gone->AddComponent<PlayFrameBySprites>();
    once->m_RepeatTime = 0;
    once->m_EndType = PlayFrameEndType::Destroy;
    // The Ref turns false when its object is destroyed, while the plain pointer would dangle after
    // the step and could not be tested.
    engine::Ref<engine::SceneObject> goneRef = gone;
    gone->SetActive(true);
    Steps(1);
    EXPECT_FALSE(goneRef);

    engine::SceneObject* o = Make("Anim");
    auto* image = o->AddComponent<engine::Image>();
    auto* anim = o->AddComponent<PlayFrameBySprites>();
    for (const char* n : {"a", "b"}) {
        auto sprite = std::make_shared<engine::Sprite>();
        sprite->name = n;
        anim->m_SpriteList.push_back(sprite);
    }
    anim->m_PlaySpd = 0.1f;
    // During the delay the image is switched off. It is checked at 0.1 s, still inside the 0.5 s,
    // and again at 0.6 s, when the delay is over.
    anim->m_Delay = 0.5f;
    o->SetActive(true);
    Steps(1, 0.1f);
    EXPECT_FALSE(image->enabled());
    StepSeconds(0.5f, 0.05f);
    EXPECT_TRUE(image->enabled());
    StepSeconds(0.1f, 0.05f);
    ASSERT_TRUE(image->overrideSprite);
    // Stopping freezes the animation on the picture of that moment; another second of steps must
    // neither advance nor clear it.
    anim->Stop();
    const std::string held = image->overrideSprite->name;
    StepSeconds(1.0f, 0.05f);
    EXPECT_EQ(image->overrideSprite->name, held);
}

// ---- PolygonImage ----

TEST_F(LevelComponentsTest, PolygonImageHitsByTheEvenOddRule) {
    struct Case {
        engine::Vector2 point;
        bool hit;
    };
    // Points on the border fall to one side or the other: on the right and top edges of the unit
    // square they hit, on the left and bottom edges they miss. A change to the comparisons in the
    // hit test would show here first.
    const Case cases[] = {
        {{0.5f, 0.5f}, true}, {{1, 0.5f}, true},  {{0.5f, 1}, true},
        {{0, 0.5f}, false},   {{0.5f, 0}, false}, {{1.5f, 0.5f}, false},
    };
    Boot();
    engine::SceneObject* o = Make("Polygon");
    auto& image = *o->AddComponent<PolygonImage>();
    o->SetActive(true);
    EXPECT_FALSE(image.IsRaycastLocationValid({0.5f, 0.5f}));  // no points, no hit
    // The corners go round the square in order, and the first one is not repeated at the end.
    image.m_Poligon = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(image.IsRaycastLocationValid(c.point), c.hit) << c.point.x << ", " << c.point.y;
    EXPECT_EQ(image.raycastFilter(), &image);
}

// ---- DragBase and DragToPoint ----

class DropLevel : public MissionBase, public DropTargetLevel {
  public:
    // Gives DragToPoint the picture to show after a successful drop; the test sets it before any
    // drag ends.
    engine::Image* DropMark() const override { return mark.get(); }
    engine::Ref<engine::Image> mark;
};

// The piece keeps its distance from the press point. It rests at (10, 20) and is pressed from (0,
// 0), so a pointer at (30, 0) asks for (40, 20). The y limits are 50 at least and 0 at most, and
// the lower limit wins, which gives (40, 50). Pointers at 500 and -500 ask for x 510 and -490 and
// end at 100 and -100.
TEST_F(LevelComponentsTest, DragFollowsThePointerInsideItsBoundsAndMinWinsWhereTheyCross) {
    Boot();
    engine::SceneObject* area = Make("Area");
    area->rectTransform()->set_sizeDelta({600, 600});
    area->SetActive(true);
    engine::SceneObject* o = Make("Piece", area);
    o->rectTransform()->set_anchoredPosition({10, 20});
    auto* drag = o->AddComponent<DragBase>();
    drag->m_Min = {-100, 50};
    drag->m_Max = {100, 0};  // y bounds cross: y is pinned to 50
    o->SetActive(true);
    Steps(1);
    ASSERT_EQ(drag->m_parent.get(), area->rectTransform());

    // Turns a point of the area into the screen position a pointer event would carry, so the cases
    // can be written in the same space as the limits.
    auto screen = [&](float x, float y) {
        engine::Vector3 w = area->transform()->TransformPoint({x, y, 0});
        return engine::Vector2{w.x, w.y};
    };
    engine::PointerEventData data;
    data.pressPosition = screen(0, 0);
    drag->OnBeginDrag(data);
    struct Case {
        engine::Vector2 pointer;  // in the area's local space
        engine::Vector2 expected;
    };
    const Case cases[] = {
        {{30, 0}, {40, 50}},
        {{500, 0}, {100, 50}},
        {{-500, 0}, {-100, 50}},
    };
    for (const Case& c : cases) {
        data.position = screen(c.pointer.x, c.pointer.y);
        drag->OnDrag(data);
        engine::Vector2 p = o->rectTransform()->anchoredPosition();
        // The position has gone through the area's transform and back, so a small rounding error
        // is allowed.
        EXPECT_NEAR(p.x, c.expected.x, 1e-3f) << c.pointer.x;
        EXPECT_NEAR(p.y, c.expected.y, 1e-3f) << c.pointer.x;
    }
}

// The target box is the target position plus and minus half the piece's size. For a 40 by 20 piece
// and a target of (100, 100) that is x from 80 to 120 and y from 90 to 110.
TEST_F(LevelComponentsTest, DropOnTheTargetBoxEdgeCountsAsInside) {
    Boot();
    engine::SceneObject* levelObject = Make("Level");
    auto* level = levelObject->AddComponent<DropLevel>();
    level->mark = MakeImage("Mark", 0, false);
    levelObject->SetActive(true);
    engine::SceneObject* area = Make("Area");
    area->SetActive(true);
    engine::SceneObject* o = Make("Piece", area);
    // Size and target have to be set before the object is activated, since the box is worked out
    // from them when the component starts.
    o->rectTransform()->set_sizeDelta({40, 20});
    auto* image = o->AddComponent<engine::Image>();
    auto* drop = o->AddComponent<DragToPoint>();
    drop->m_Mission = level;
    drop->m_TargetPos = {100, 100};
    o->SetActive(true);
    Steps(1);
    EXPECT_NEAR(drop->m_MaxTargetPos.x, 120, 1e-3f);
    EXPECT_NEAR(drop->m_MinTargetPos.y, 90, 1e-3f);

    engine::PointerEventData data;
    o->rectTransform()->set_anchoredPosition({121, 100});  // just outside
    // The event data is left empty: the drop is judged by where the piece lies, not by the
    // pointer.
    drop->OnEndDrag(data);
    EXPECT_FLOAT_EQ(image->color().a, 1);
    EXPECT_FLOAT_EQ(level->mark->color().a, 0);

    // This point has the largest x and the smallest y of the box, so both comparisons must include
    // equality. The drop then hides the piece, stops its taps and shows the mark within the same
    // call.
    o->rectTransform()->set_anchoredPosition({120, 90});  // on the corner
    drop->OnEndDrag(data);
    EXPECT_FLOAT_EQ(image->color().a, 0);
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_FLOAT_EQ(level->mark->color().a, 1);
}

}  // namespace
}  // namespace shell_test
