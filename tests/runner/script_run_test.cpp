/*
 * Runs whole scripts against a live engine and checks what the game would have seen. Each test
 * builds a scene, passes text to RunScriptText, and compares the exit code, the error text and the
 * input that a recorder component copied in its Update, one entry per frame. Derived fixtures add
 * UI rects for addressed points and a canvas for finding uncovered ones. Within a test the engine,
 * the scene and the recording carry over from one run to the next, so tests that run several
 * scripts clear the recording or compare frame counts with an earlier value.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/input.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"

namespace runner {
namespace {

using engine::InputSnapshot;
using engine::KeyCode;
using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;

// What the input source held in one frame, as Update saw it.
struct Seen {
    long frame;
    InputSnapshot input;
};

// Update runs once a frame, so the number of entries equals the number of frames run since the
// last clear. Tests rely on this to show that a command took no frame.
class InputRecorder : public engine::Component {
  public:
    void Update() override {
        seen.push_back({static_cast<long>(engine::Time::frameCount()),
                        engine::Engine::Get().input().manual().state});
    }
    std::vector<Seen> seen;
};

// Has no behaviour: drag finds its target by type name, so a type that is registered and can be
// attached is all the tests need.
class DragTarget : public engine::Component {
    ENGINE_TYPE(DragTarget, engine::Component)
};

// Buttons are the UI's to find; here a table of where each handler's button sits.
class FakeWorld : public SceneScriptWorld {
  public:
    std::optional<Vector2> FindButton(std::string_view handler,
                                      const engine::HandlerArg& arg) override {
        // Builds the same text a script would use: handler Btn_Level with the int 2 looks up
        // "Btn_Level(2)", and without an int the bare name is the key. Returning nullopt is what
        // makes tap fail with "no active button calls".
        std::string key(handler);
        if (const int* i = std::get_if<int>(&arg)) key += "(" + std::to_string(*i) + ")";
        auto it = buttons.find(key);
        if (it == buttons.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, Vector2> buttons;
};

// The engine is the first member because the others work with it and SetUp creates scene objects.
// The recorder belongs to the scene, so this class holds a plain pointer and does not delete it.
class ScriptRunTest : public ::testing::Test {
  protected:
    void SetUp() override {
        engine::TypeRegistry::Get().Register<DragTarget>();
        recorder = SceneObject::Create("Recorder")->AddComponent<InputRecorder>();
    }
    int Run(const std::string& text, const std::function<void()>& boot = {}) {
        // Cleared so that err holds the messages of this run alone; the engine, the world and the
        // recording keep their state.
        err.str("");
        return RunScriptText(text, "replay.txt", world, boot, err);
    }
    // The recorded frames, each as "held@x,y" or "up@x,y".
    std::vector<std::string> Pointer() const {
        // Covers the mouse only; tests of touches, tilt and keys read recorder->seen directly.
        // Whole coordinates print without decimals, so (100, 200) gives "100,200".
        std::vector<std::string> out;
        for (const Seen& s : recorder->seen) {
            std::ostringstream o;
            o << (s.input.mouseHeld ? "held@" : "up@") << s.input.mousePosition.x << ","
              << s.input.mousePosition.y;
            out.push_back(o.str());
        }
        return out;
    }

    engine::Engine engine;
    FakeWorld world;
    std::ostringstream err;
    InputRecorder* recorder = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(ScriptRunTest, PrefLinesRunBeforeTheBootAndTheFirstFrame) {
    std::vector<std::string> order;
    auto boot = [&] {
        auto coins = world.GetPref("Coins");
        // Noting the pref and the frame count inside the boot proves the order: the pref lines
        // have already run and no frame has.
        order.push_back("boot coins=" + (coins ? FormatPrefValue(*coins) : "none") +
                        " frame=" + std::to_string(engine.time().frameCount));
    };
    EXPECT_EQ(Run("pref Coins 250\npref Name \"Ann\"\nwait 0.1\nexpect pref Coins 250\n"
                  "expect pref Name \"Ann\"",
                  boot),
              kScriptPassed)
        << err.str();
    EXPECT_EQ(order, (Strings{"boot coins=250 frame=0"}));
    EXPECT_EQ(engine.time().frameCount, 6);
}

TEST_F(ScriptRunTest, ExpectPrefFailsWithTheLineAndBothValues) {
    world.SetPref("Level", 4);
    struct Case {
        const char* line;
        const char* message;
    };
    // A quoted value is text and an unquoted one a number, so "4" does not equal the stored 4. The
    // message keeps the quotes to show that difference.
    const Case cases[] = {
        {"expect pref Level 5", "replay.txt:2: pref Level is 4, expected 5\n"},
        {"expect pref Level \"4\"", "replay.txt:2: pref Level is 4, expected \"4\"\n"},
        {"expect pref Missing 1", "replay.txt:2: pref Missing is not set, expected 1\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("expect pref Level 4\n") + c.line), kScriptFailed) << c.line;
        EXPECT_EQ(err.str(), c.message);
    }
}

TEST_F(ScriptRunTest, TapPressesThisFrameAndReleasesTheNext) {
    world.buttons["Btn_Start"] = {100, 200};
    world.buttons["Btn_Level(2)"] = {300, 400};
    // Each tap takes two frames, so three taps give six entries. The pointer stays where it was on
    // release.
    EXPECT_EQ(Run("tap Btn_Start\ntap Btn_Level(2)\ntapat 5 6"), kScriptPassed) << err.str();
    EXPECT_EQ(Pointer(), (Strings{"held@100,200", "up@100,200", "held@300,400", "up@300,400",
                                  "held@5,6", "up@5,6"}));
}

TEST_F(ScriptRunTest, TapWithoutSuchButtonFailsAtItsLine) {
    world.buttons["Btn_Start(1)"] = {1, 1};
    EXPECT_EQ(Run("wait 0.05\n\ntap Btn_Start(2)\nwait 1"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:3: no active button calls Btn_Start(2)\n");
    EXPECT_EQ(engine.time().frameCount, 3);  // the wait after it never ran
    EXPECT_EQ(Run("tap Btn_Close"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:1: no active button calls Btn_Close\n");
}

TEST_F(ScriptRunTest, PressMoveReleaseTakeAFrameEach) {
    // Four commands take one frame each and 0.02 s adds one more (1.2 frames gives 1). That fifth
    // entry shows that the button stays up and the pointer stays in place.
    EXPECT_EQ(Run("press 10 20\nmove 30 40\nmove 50 60\nrelease\nwait 0.02"), kScriptPassed);
    EXPECT_EQ(Pointer(),
              (Strings{"held@10,20", "held@30,40", "held@50,60", "up@50,60", "up@50,60"}));
}

TEST_F(ScriptRunTest, TouchesHoldForOneFrame) {
    // Six numbers make three fingers, numbered from 0 in the order written. One frame holds them,
    // one lifts them, and the wait adds the third entry.
    EXPECT_EQ(Run("touch 10 20 30 40 50 60\nwait 0.02"), kScriptPassed);
    ASSERT_EQ(recorder->seen.size(), 3u);
    const auto& held = recorder->seen[0].input.fingers;
    ASSERT_EQ(held.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(held[i].id, i);
        // Finger i was written at (10 + 20i, 20 + 20i), so the last one is at (50, 60).
        EXPECT_EQ(held[i].position, Vector2(10.0f + 20 * i, 20.0f + 20 * i));
    }
    EXPECT_TRUE(recorder->seen[1].input.fingers.empty());
    EXPECT_FALSE(recorder->seen[0].input.mouseHeld);
}

TEST_F(ScriptRunTest, TiltHoldsUntilChangedAndTakesNoFrame) {
    // Tilt only sets the state that later frames see: three frames from the first wait and one
    // from the second make four entries. When Z is left out it is -1, as the first three entries
    // show.
    EXPECT_EQ(Run("tilt 0.5 -0.25\nwait 0.05\ntilt 0 1 0.5\nwait 0.02"), kScriptPassed);
    ASSERT_EQ(recorder->seen.size(), 4u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(recorder->seen[i].input.acceleration, Vector3(0.5f, -0.25f, -1));
    EXPECT_EQ(recorder->seen[3].input.acceleration, Vector3(0, 1, 0.5f));
}

TEST_F(ScriptRunTest, KeyIsHeldForOneFrame) {
    // Each key takes a frame held and a frame released, so a second key starts from an empty list.
    EXPECT_EQ(Run("key Escape\nkey F1"), kScriptPassed);
    ASSERT_EQ(recorder->seen.size(), 4u);
    using Keys = std::vector<KeyCode>;
    EXPECT_EQ(recorder->seen[0].input.keysHeld, Keys{KeyCode::Escape});
    EXPECT_EQ(recorder->seen[1].input.keysHeld, Keys{});
    EXPECT_EQ(recorder->seen[2].input.keysHeld, Keys{KeyCode::F1});
    EXPECT_EQ(recorder->seen[3].input.keysHeld, Keys{});
}

TEST_F(ScriptRunTest, DragPressesOnTheTargetsRectCentreAndMovesOverTheFrames) {
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    // With its centre at (320, 568), a canvas of 640 by 1136 has its lower left corner at screen
    // (0, 0), which makes the pixel numbers below easy to derive.
    canvas->rectTransform()->SetRootSize({640, 1136});
    canvas->rectTransform()->set_localPosition(Vector3(320, 568));
    SceneObject* hidden = SceneObject::Create("Hidden", canvas, true);
    hidden->AddComponent<DragTarget>();
    hidden->SetActive(false);  // an inactive carrier is passed over
    SceneObject* piece = SceneObject::Create("Piece", canvas, true);
    // With the pivot in the lower left corner, pressing at the pivot and pressing at the centre
    // give different points, so the test can tell them apart.
    piece->rectTransform()->set_pivot({0, 0});
    piece->rectTransform()->set_sizeDelta({50, 50});
    piece->rectTransform()->set_anchoredPosition({100, -200});
    piece->AddComponent<DragTarget>();
    // The rect spans (420, 368) to (470, 418) on screen.
    EXPECT_EQ(Run("drag DragTarget 40 -20 4"), kScriptPassed) << err.str();
    // The centre is (445, 393). Four moves split (40, -20) into steps of (10, -5), the press comes
    // before the first move, and the release stays at the last point.
    EXPECT_EQ(Pointer(), (Strings{"held@445,393", "held@455,388", "held@465,383", "held@475,378",
                                  "held@485,373", "up@485,373"}));

    recorder->seen.clear();
    EXPECT_EQ(Run("drag DragTarget 10 0"), kScriptPassed);
    EXPECT_EQ(recorder->seen.size(), 12u);  // press, ten moves, release
    // Entry 0 is the press, so entry 10 is the last of the ten moves: 445 + 10 = 455.
    EXPECT_EQ(Pointer()[10], "held@455,393");
}

TEST_F(ScriptRunTest, DragWithoutTargetFails) {
    EXPECT_EQ(Run("drag DragTarget 1 1"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:1: no active object carries DragTarget\n");
    EXPECT_EQ(Run("wait 0\ndrag NoSuchType 1 1"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:2: NoSuchType is not a registered type\n");
    EXPECT_TRUE(recorder->seen.empty());
}

TEST_F(ScriptRunTest, ExpectActiveMatchesNameOrCloneAndFollowsTheHierarchy) {
    SceneObject* menu = SceneObject::Create("Menu");
    SceneObject::Create("Popup(Clone)", menu);
    // "Popup" finds "Popup(Clone)", the name given to instantiated objects. Shop does not exist at
    // all, and that counts as inactive.
    EXPECT_EQ(Run("expect active Menu\nexpect active Popup\nexpect inactive Shop"), kScriptPassed)
        << err.str();
    // Switching off the parent leaves the child's own flag alone, yet Popup must now count as not
    // active.
    menu->SetActive(false);
    EXPECT_EQ(Run("expect inactive Menu\nexpect active Popup"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:2: Popup is not active\n");
    menu->SetActive(true);
    EXPECT_EQ(Run("expect inactive Menu"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:1: Menu is active\n");
}

class Board : public engine::Component {
    ENGINE_TYPE(Board, engine::Component)
};
class Slot : public engine::Component {
    ENGINE_TYPE(Slot, engine::Component)
};
class Spare : public engine::Component {
    ENGINE_TYPE(Spare, engine::Component)
};

// Its fields cover the outcomes of a TYPE.FIELD address: a reference to an object, one to a
// component, one to an inactive object, one left unset, and a plain number that can't be
// addressed.
class Piece : public engine::Component {
    ENGINE_TYPE(Piece, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Piece>& c) {
        // Addresses find fields by these names, so a field missing here is reported as not
        // existing.
        c.field("m_Board", &Piece::m_Board)
            .field("m_Slot", &Piece::m_Slot)
            .field("m_Hidden", &Piece::m_Hidden)
            .field("m_None", &Piece::m_None)
            .field("m_Count", &Piece::m_Count);
    }
    engine::Ref<SceneObject> m_Board;
    engine::Ref<Slot> m_Slot;
    engine::Ref<SceneObject> m_Hidden;
    engine::Ref<SceneObject> m_None;
    int m_Count = 0;
};

// The scene carries this derived type only. "Piece" must therefore also match a subclass,
// "BigPiece.m_Board" must reach an inherited field, and "Piece.m_Extra" a field that only the
// actual object has.
class BigPiece : public Piece {
    ENGINE_TYPE(BigPiece, Piece)
  public:
    static void Describe(engine::ClassBuilder<BigPiece>& c) {
        c.field("m_Extra", &BigPiece::m_Extra);
    }
    engine::Ref<engine::Transform> m_Extra;
};

// A board whose local point (x, y) is at (420 + x, 368 + y) on screen, a slot scaled twice
// whose (x, y) is at (320 + 2x, 668 + 2y), and a piece centred on (220, 568).
class AddressTest : public ScriptRunTest {
  protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        // Registration is what lets a script name a type. Spare is registered too, so that its
        // errors are about having no active carrier rather than about an unknown type.
        auto& registry = engine::TypeRegistry::Get();
        registry.Register<Board>();
        registry.Register<Slot>();
        registry.Register<Spare>();
        registry.Register<Piece>();
        registry.Register<BigPiece>();

        SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->rectTransform()->SetRootSize({640, 1136});
        canvas->rectTransform()->set_localPosition(Vector3(320, 568));
        // The pivot is the lower left corner, at (320 + 100, 568 - 200) = (420, 368), and local
        // points are measured from there.
        SceneObject* board = SceneObject::Create("BoardRect", canvas, true);
        board->rectTransform()->set_pivot({0, 0});
        board->rectTransform()->set_sizeDelta({200, 100});
        board->rectTransform()->set_anchoredPosition({100, -200});
        board->AddComponent<Board>();
        SceneObject* slot = SceneObject::Create("SlotRect", canvas, true);
        slot->rectTransform()->set_anchoredPosition({0, 100});
        // The scale makes local and screen distances differ: point (3, 4) lands at (320 + 6, 668 +
        // 8) = (326, 676), which a plain offset would miss.
        slot->rectTransform()->set_localScale({2, 2, 1});
        SceneObject* hidden = SceneObject::Create("Hidden", canvas, true);
        // The only Spare sits on an inactive object, which serves both the "no active object
        // carries" cases and the m_Hidden reference.
        hidden->AddComponent<Spare>();
        hidden->SetActive(false);
        SceneObject* piece = SceneObject::Create("PieceRect", canvas, true);
        piece->rectTransform()->set_sizeDelta({20, 20});
        piece->rectTransform()->set_anchoredPosition({-100, 0});

        // m_None keeps its unset state for the "refers to nothing" case.
        auto* p = piece->AddComponent<BigPiece>();
        p->m_Board = board;
        p->m_Slot = slot->AddComponent<Slot>();
        p->m_Hidden = hidden;
        p->m_Extra = slot->rectTransform();
    }
};

TEST_F(AddressTest, LocalPointsOfAddressedRects) {
    struct Case {
        const char* line;
        Strings pointer;
        const char* error = "";
    };
    // Points outside the rect are allowed: -20 on the board gives x = 400, left of its edge. The
    // dragto with two moves goes from (220, 568) to (470, 418), so its middle stop is (345, 493).
    // Failing lines expect no pointer entries, because addresses must be resolved before any frame
    // runs, including the second one of a dragto.
    const Case cases[] = {
        {"tapat Board 10 20", {"held@430,388", "up@430,388"}},
        {"tapat Piece.m_Board 10 20", {"held@430,388", "up@430,388"}},
        {"tapat BigPiece.m_Board -20 0", {"held@400,368", "up@400,368"}},
        {"tapat Piece.m_Slot 3 4", {"held@326,676", "up@326,676"}},
        {"tapat Piece.m_Extra 3 4", {"held@326,676", "up@326,676"}},
        {"tapat Piece 0 0", {"held@220,568", "up@220,568"}},
        {"tapat 5 6", {"held@5,6", "up@5,6"}},
        {"pressat Slot 3 4", {"held@326,676"}},
        {"dragto Piece Board 50 50 2",
         {"held@220,568", "held@345,493", "held@470,418", "up@470,418"}},
        {"dragto Piece Piece.m_Slot 3 4 1", {"held@220,568", "held@326,676", "up@326,676"}},
        {"tapat Piece.m_Count 1 1", {}, "replay.txt:1: Piece.m_Count is not a reference\n"},
        {"tapat Piece.m_None 1 1", {}, "replay.txt:1: Piece.m_None refers to nothing\n"},
        {"tapat Piece.m_Hidden 1 1",
         {},
         "replay.txt:1: Piece.m_Hidden refers to inactive Hidden\n"},
        {"pressat Piece.m_Missing 1 1", {}, "replay.txt:1: Piece has no field m_Missing\n"},
        {"touchat Spare 1 1", {}, "replay.txt:1: no active object carries Spare\n"},
        {"tapat Nope.m_Board 1 1", {}, "replay.txt:1: Nope is not a registered type\n"},
        {"dragto Piece Nope 1 1", {}, "replay.txt:1: Nope is not a registered type\n"},
        {"dragto Spare Board 1 1", {}, "replay.txt:1: no active object carries Spare\n"},
        {"dragto Piece Spare 1 1", {}, "replay.txt:1: no active object carries Spare\n"},
        {"hold Spare 1", {}, "replay.txt:1: no active object carries Spare\n"},
        {"hold Nope 1", {}, "replay.txt:1: Nope is not a registered type\n"},
    };
    for (const Case& c : cases) {
        recorder->seen.clear();
        const bool passes = std::string(c.error).empty();
        EXPECT_EQ(Run(c.line), passes ? kScriptPassed : kScriptFailed) << c.line;
        EXPECT_EQ(err.str(), c.error) << c.line;
        EXPECT_EQ(Pointer(), c.pointer) << c.line;
    }
}

TEST_F(AddressTest, TouchAtPutsEveryFingerInTheAddressedRect) {
    // Each pair is converted by itself, scale included: (-10, 5) becomes (320 - 20, 668 + 10) =
    // (300, 678).
    EXPECT_EQ(Run("touchat Piece.m_Slot 0 0 -10 5\nwait 0.02"), kScriptPassed) << err.str();
    ASSERT_EQ(recorder->seen.size(), 3u);
    const auto& held = recorder->seen[0].input.fingers;
    ASSERT_EQ(held.size(), 2u);
    EXPECT_EQ(held[0].id, 0);
    EXPECT_EQ(held[0].position, Vector2(320, 668));
    EXPECT_EQ(held[1].id, 1);
    EXPECT_EQ(held[1].position, Vector2(300, 678));
    EXPECT_TRUE(recorder->seen[1].input.fingers.empty());
}

TEST_F(AddressTest, DragToTakesTenMovesByDefault) {
    EXPECT_EQ(Run("dragto Piece Board 0 0"), kScriptPassed) << err.str();
    ASSERT_EQ(recorder->seen.size(), 12u);  // press, ten moves, release
    // From (220, 568) to (420, 368) each of the ten moves is (20, -20), so entry 5 is halfway and
    // entry 10 at the end.
    EXPECT_EQ(Pointer()[5], "held@320,468");
    EXPECT_EQ(Pointer()[10], "held@420,368");
}

// The press is seen SECONDS of frame time before the release; no time at all is a tap.
TEST_F(AddressTest, HoldPressesTheCarrierForItsSeconds) {
    // The press frame counts as part of the time: 0.5 s gives 30 held entries, not 31. 0.004 s is
    // less than half a frame and rounds to none, but the press itself still takes one.
    const std::pair<const char*, std::size_t> cases[] = {
        {"hold Piece 0", 1}, {"hold Piece 0.004", 1}, {"hold Piece 0.5", 30}, {"hold Piece 1", 60}};
    for (const auto& [line, held] : cases) {
        recorder->seen.clear();
        EXPECT_EQ(Run(line), kScriptPassed) << line << err.str();
        Strings expected(held, "held@220,568");
        expected.push_back("up@220,568");
        EXPECT_EQ(Pointer(), expected) << line;
    }
}

// Uses a real canvas with graphics, since the search for an empty point depends on what UI
// raycasts hit.
class EmptyPointTest : public ScriptRunTest {
  protected:
    void SetUp() override {
        ScriptRunTest::SetUp();
        engine::RegisterUiTypes();
        canvas = SceneObject::Create("Canvas", nullptr, true);
        canvas->AddComponent<engine::Canvas>()->Refresh();
    }
    // A raycast target over screen pixels x0 <= x < x1, full height.
    engine::Image* Column(float x0, float x1) {
        SceneObject* o = SceneObject::Create("Column", canvas, true);
        engine::RectTransform* rt = o->rectTransform();
        // Anchored to the left edge and stretched from bottom to top, so a height delta of 0 means
        // the full canvas height. With the pivot at the left, x0 is the left edge and x1 - x0 the
        // width.
        rt->set_anchorMin({0, 0});
        rt->set_anchorMax({0, 1});
        rt->set_pivot({0, 0});
        rt->set_anchoredPosition({x0, 0});
        rt->set_sizeDelta({x1 - x0, 0});
        return o->AddComponent<engine::Image>();
    }
    // at() throws when no frame was recorded, so a press that never happened fails the test
    // instead of reading past the end.
    Vector2 PressedAt() const { return recorder->seen.at(0).input.mousePosition; }

    SceneObject* canvas = nullptr;
};

TEST_F(EmptyPointTest, FindsAGapOrFailsWhenTheScreenIsCovered) {
    // With nothing on the canvas the search settles on (32, 32), which the later steps use as the
    // point to cover and uncover.
    EXPECT_EQ(Run("tapempty"), kScriptPassed) << err.str();
    EXPECT_EQ(Pointer(), (Strings{"held@32,32", "up@32,32"}));

    // A gap narrower than the coarse search steps.
    engine::Image* left = Column(0, 300);
    engine::Image* right = Column(306, 640);
    // Makes sure that the earlier answer is now covered; otherwise the next run could return it
    // without searching for the gap.
    ASSERT_FALSE(engine::RaycastAll({32, 32}).empty());
    recorder->seen.clear();
    EXPECT_EQ(Run("pressempty\nrelease"), kScriptPassed) << err.str();
    ASSERT_EQ(recorder->seen.size(), 2u);
    EXPECT_TRUE(recorder->seen[0].input.mouseHeld);
    // Columns include their left edge but not their right one, so x = 300 is free and x = 306
    // already belongs to the right column.
    EXPECT_GE(PressedAt().x, 300);
    EXPECT_LT(PressedAt().x, 306);
    EXPECT_TRUE(engine::RaycastAll(PressedAt()).empty());

    // A graphic that takes no raycasts leaves its area free.
    left->set_raycastTarget(false);
    recorder->seen.clear();
    EXPECT_EQ(Run("tapempty"), kScriptPassed) << err.str();
    EXPECT_EQ(Pointer(), (Strings{"held@32,32", "up@32,32"}));

    left->set_raycastTarget(true);
    // Fills the gap exactly, leaving no uncovered column from 0 to 640. The failure must come
    // without a press, so no frame may be recorded.
    Column(300, 306);
    recorder->seen.clear();
    EXPECT_EQ(Run("wait 0\ntapempty"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:2: no screen point is free of raycast targets\n");
    EXPECT_TRUE(recorder->seen.empty());
    (void)right;
}

// Shows its object once enough frames have passed.
class ShowLater : public engine::Component {
  public:
    void Update() override {
        // True only on the one frame where the count reaches 0; after that it goes negative. The
        // object can thus be hidden again later and stays hidden, which the timeout check relies
        // on. Set frames and target before the first frame.
        if (--frames == 0) target->SetActive(true);
    }
    int frames = 0;
    SceneObject* target = nullptr;
};

TEST_F(ScriptRunTest, UntilActiveRunsFramesUntilItShowsOrTimesOut) {
    SceneObject* dialog = SceneObject::Create("Dialog");
    dialog->SetActive(false);
    auto* later = SceneObject::Create("Timer")->AddComponent<ShowLater>();
    later->frames = 30;
    later->target = dialog;
    // The limit is 60 frames, but the dialog shows during the 30th and the wait ends there.
    EXPECT_EQ(Run("until active Dialog 1\nexpect active Dialog"), kScriptPassed) << err.str();
    EXPECT_EQ(engine.time().frameCount, 30);
    EXPECT_EQ(Run("until active Dialog 5"), kScriptPassed);  // already there: no frame
    EXPECT_EQ(engine.time().frameCount, 30);

    dialog->SetActive(false);
    EXPECT_EQ(Run("\nuntil active Dialog 0.5"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:2: Dialog not active after 0.5 s\n");
    EXPECT_EQ(engine.time().frameCount, 60);
}

TEST_F(ScriptRunTest, WaitRunsWholeFramesOfASixtieth) {
    const std::pair<const char*, long> cases[] = {
        {"wait 0", 0}, {"wait 0.1", 6}, {"wait 1", 60}, {"wait 2.5", 150}, {"wait 0.004", 0}};
    for (const auto& [line, frames] : cases) {
        // Frames add up over the cases, so each one is measured from its own start. 0.004 s is
        // about a quarter of a frame and runs none.
        long before = engine.time().frameCount;
        EXPECT_EQ(Run(line), kScriptPassed);
        EXPECT_EQ(engine.time().frameCount - before, frames) << line;
    }
    // The cases run 0 + 6 + 60 + 150 + 0 = 216 frames, and 216 / 60 = 3.6 s.
    EXPECT_NEAR(engine.time().time, 3.6, 1e-3);
}

// Quits the game from its Update once it has run a few frames.
class Quitter : public engine::Component {
  public:
    void Update() override {
        // Equality makes it ask only once, in its third Update; that frame is still finished and
        // counted.
        if (++frames == 3) engine::Application::Quit();
    }
    int frames = 0;
};

TEST_F(ScriptRunTest, QuittingStopsTheRunAndLinesLeftFail) {
    SceneObject::Create("Q")->AddComponent<Quitter>();
    // The wait would take 600 frames but ends after 3. Being cut short is no failure of the wait
    // itself: the error belongs to the first line that can no longer run.
    EXPECT_EQ(Run("wait 10\nexpect active Q"), kScriptFailed);
    EXPECT_EQ(err.str(), "replay.txt:2: the game quit before this line\n");
    EXPECT_EQ(engine.time().frameCount, 3);
}

TEST(ScriptRunEndToEnd, QuitOnTheLastLinePasses) {
    engine::Engine engine;
    SceneObject::Create("Q")->AddComponent<Quitter>();
    SceneScriptWorld world;
    std::ostringstream err;
    // No line is left when the game quits, so a script may end by quitting, even though only 3 of
    // the 60 frames ran.
    EXPECT_EQ(RunScriptText("wait 1", "r", world, {}, err), kScriptPassed);
    EXPECT_EQ(engine.time().frameCount, 3);
}

// A small developer page drawn with the immediate-mode GUI.
class GuiPage : public engine::Component {
  public:
    void OnGUI() override {
        using engine::Gui;
        if (Gui::Button({10, 10, 200, 50}, "Root button")) presses.push_back("root");
        Gui::Window(4, {0, 300, 640, 400}, "Tools", [this](int) {
            Gui::PushPath("Ads");
            if (Gui::Button({10, 40, 200, 50}, "Show")) presses.push_back("ads show");
            Gui::PopPath();
            Gui::PushPath("Store");
            if (Gui::Button({10, 100, 200, 50}, "Show")) presses.push_back("store show");
            // An immediate-mode field keeps no text of its own: it returns the edited text, which
            // must be stored and passed in again on the next draw. Without the assignment typed
            // text would be lost.
            name = Gui::TextField({10, 160, 300, 40}, name);
            Gui::PopPath();
        });
    }
    std::vector<std::string> presses;
    std::string name;
};

TEST_F(ScriptRunTest, GuiCommandsPressTypeAndCheckControlsByCaptionOrPath) {
    auto* page = SceneObject::Create("Page")->AddComponent<GuiPage>();
    // The first wait runs a frame so that the page has been drawn before anything is pressed.
    // "Store/Show" leaves out the window title and still matches, and "Store/TextField" reaches
    // the field, which has no caption. Backspace must remove the last character whole, although it
    // takes three bytes in UTF-8, leaving "Ann " with its space.
    EXPECT_EQ(Run("wait 0.02\nguipress \"Root button\"\nguipress Store/Show\n"
                  "guipress \"Tools/Ads/Show\"\nguitype Store/TextField \"Ann 汉\"\n"
                  "guikey Backspace\nexpect gui \"Root button\"\nexpect nogui Hidden\n"
                  "until gui Tools 1"),
              kScriptPassed)
        << err.str();
    EXPECT_EQ(page->presses, (Strings{"root", "store show", "ads show"}));
    EXPECT_EQ(page->name, "Ann ");
}

TEST_F(ScriptRunTest, GuiCommandsFailOnAControlThatIsNotShown) {
    SceneObject::Create("Page")->AddComponent<GuiPage>();
    struct Case {
        const char* line;
        const char* message;
    };
    // "Tools/Show" fails because it skips the part between the window and the button; a path may
    // leave out leading parts but not middle ones. The "Tools" case shows that a window title
    // counts as a caption.
    const Case cases[] = {
        {"guipress Missing", "replay.txt:2: no GUI control 'Missing' is shown\n"},
        {"guipress Tools/Show", "replay.txt:2: no GUI control 'Tools/Show' is shown\n"},
        {"guitype Tools/Ads/Show text",
         "replay.txt:2: GUI control 'Tools/Ads/Show' takes no text\n"},
        {"expect gui Open", "replay.txt:2: GUI caption 'Open' is not shown\n"},
        {"expect nogui Tools", "replay.txt:2: GUI caption 'Tools' is shown\n"},
        {"until gui Open 0.05", "replay.txt:2: Open not shown after 0.05 s\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(std::string("wait 0.02\n") + c.line), kScriptFailed) << c.line;
        EXPECT_EQ(err.str(), c.message);
    }
}

}  // namespace
}  // namespace runner
