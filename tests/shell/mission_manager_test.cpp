// The level manager: levels made fresh from their cached template, pop-ups over the shared
// mask, panels behind the veil, and the level's ending.
#include <gtest/gtest.h>

#include "game/levels/MissionBase.h"
#include "game/shell/MissionManager.h"
#include "game/shell/UIRoot.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

// Opens levels through the mission manager of a booted shell and follows what happens to the
// level, its pop-ups, its panels and its ending. The tests press the level's own buttons by
// calling their methods, then compare the manager's lists with the mask and the veil that UIRoot
// shares among levels. Replaced objects go at the end of a frame and fades run on engine time, so
// steps stand between an action and its check. Boot() has to come first, because the managers are
// reached as singletons.
class MissionTest : public ShellTest {
  protected:
    MissionManager& missions() { return *MissionManager::Instance(); }
    // Returns whatever level is current after the step. A level that cannot be opened would
    // therefore give the one before it, not null, which is why the missing-level test calls
    // OpenMission itself.
    MissionBase* Open(MissionName name) {
        missions().OpenMission(name);
        Steps(1);
        return dynamic_cast<MissionBase*>(missions().m_MissionNow.get());
    }
    template <class T>
    T* Child(MissionBase* level, const char* name) {
        // Null means either no child of that name or a child without the component.
        engine::SceneObject* o = level->gameObject()->Find(name);
        return o ? o->GetComponent<T>() : nullptr;
    }
};

TEST_F(MissionTest, RestartBuildsAFreshLevelFromTheCachedTemplate) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    MissionBase* first = Open(MissionName::Mission1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->gameObject()->parent(), root.m_MissionPanel->gameObject());
    EXPECT_TRUE(Window(WindowName::Window_Bag)->gameObject()->activeSelf());
    EXPECT_TRUE(Window(WindowName::Window_Common)->gameObject()->activeSelf());
    // The id is kept because the first level's memory may be used again, which would make a
    // comparison of addresses meaningless.
    const std::uint64_t firstId = first->gameObject()->instanceId();
    first->m_PanelNums = 7;  // play state the restart must not keep
    engine::Ref<MissionBase> old = first;

    MissionBase* second = Open(MissionName::Mission1);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second->gameObject()->instanceId(), firstId);
    EXPECT_FALSE(old);  // destroyed at the end of the frame
    EXPECT_EQ(second->m_PanelNums, 0);
    // Opening the same level twice leaves one live level and one cached template. The shared
    // window below is likewise set up once and opened twice.
    EXPECT_EQ(missions().m_MissionDic.size(), 1u);
    EXPECT_EQ(missions().m_MissionPrefabDic.count("Mission1"), 1u);
    EXPECT_EQ(Window(WindowName::Window_Common)->inits, 1);
    EXPECT_EQ(Window(WindowName::Window_Common)->opens, 2);
}

// The template has to be found before the current level is given up, or a failed request would
// leave the player with no level.
TEST_F(MissionTest, AMissingLevelLeavesTheCurrentOneInPlace) {
    Boot();
    MissionBase* level = Open(MissionName::Mission2);
    ASSERT_NE(level, nullptr);
    missions().OpenMission(MissionName::Mission3);
    Steps(1);
    EXPECT_EQ(missions().m_MissionNow.get(), level);
    EXPECT_TRUE(level->gameObject()->activeSelf());
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "关卡模板不存在：Mission3"));
}

TEST_F(MissionTest, PopUpsStackOverTheMaskWithAndWithoutCutOut) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    MissionBase* level = Open(MissionName::Mission1);
    auto* a = Child<PopBase>(level, "PopA");
    auto* b = Child<PopBase>(level, "PopB");
    ASSERT_TRUE(a && b);
    auto maskOn = [&] { return root.m_PopCloseMask->enabled(); };
    auto cutOut = [&] { return root.m_PopCutOutMask->enabled(); };
    auto panelSize = [&] { return root.m_PopPanel->sizeDelta(); };

    // One step per row: what is done, then what shows.
    struct Row {
        const char* action;
        bool mask, cut;
        engine::Vector2 size;  // of the pop-up panel, when cut out
        std::vector<PopBase*> open;
    };
    // The list runs from bottom to top. A alone has the plain mask; the cut-out comes with B and
    // follows the top pop-up, 300 by 200 for B and 400 by 300 once A is on top. It stays when
    // closing A leaves B alone, and the mask goes with the last pop-up.
    const Row rows[] = {
        {"open A", true, false, {}, {a}},
        {"open B", true, true, {300, 200}, {a, b}},
        {"open A", true, true, {400, 300}, {b, a}},  // moved to the top, the mask takes its size
        {"close", true, true, {300, 200}, {b}},
        {"close", false, false, {}, {}},
        {"close", false, false, {}, {}},  // nothing open: nothing happens
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.action);
        std::string act = row.action;
        if (act == "open A") a->Btn_Open();
        if (act == "open B") b->Btn_Open();
        if (act == "close") root.Btn_ClosePop();
        EXPECT_EQ(maskOn(), row.mask);
        // The cut-out has no expected state while the mask is off, so it is compared only when the
        // mask shows.
        if (row.mask) {
            EXPECT_EQ(cutOut(), row.cut);
        }
        if (row.cut) {
            EXPECT_EQ(panelSize(), row.size);
        }
        ASSERT_EQ(missions().m_OpenedPops.size(), row.open.size());
        for (std::size_t i = 0; i < row.open.size(); ++i) {
            EXPECT_EQ(missions().m_OpenedPops[i].get(), row.open[i]);
            EXPECT_TRUE(row.open[i]->gameObject()->activeSelf());
        }
    }
    // Closing hides a pop-up but leaves it under the shared panel, outside the level it came from,
    // ready to be opened again.
    EXPECT_FALSE(a->gameObject()->activeSelf());
    EXPECT_EQ(a->gameObject()->parent(), root.m_PopPanel->gameObject());

    // The mask's scale-in plays from the start for the next first pop-up.
    const engine::Vector3 rest = root.m_PopScaleTrans->localScale();
    a->Btn_Open();
    StepSeconds(0.4f);
    EXPECT_EQ(root.m_PopScaleTrans->localScale(), (engine::Vector3{1, 1, 1}));
    // Closing must put the scale back to its resting value, or the next scale-in would begin at
    // full size and show no movement.
    missions().CloseAllPop();
    EXPECT_FALSE(maskOn());
    EXPECT_EQ(root.m_PopScaleTrans->localScale(), rest);
}

// An opened pop-up hangs under UIRoot's panel and would outlive its level's object, so leaving the
// level has to destroy it separately and clear both lists and the mask.
TEST_F(MissionTest, LeavingALevelDestroysItsPopUps) {
    Boot();
    MissionBase* level = Open(MissionName::Mission1);
    engine::Ref<PopBase> a = Child<PopBase>(level, "PopA");
    a->Btn_Open();
    GameManager::Instance()->BackToStart();
    Steps(1);
    EXPECT_FALSE(a);
    EXPECT_TRUE(missions().m_PopDic.empty());
    EXPECT_TRUE(missions().m_OpenedPops.empty());
    EXPECT_FALSE(UIRoot::Instance()->m_PopCloseMask->enabled());
}

TEST_F(MissionTest, DarkPanelsOpenBehindTheVeilAndNoneIsLost) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    MissionBase* level = Open(MissionName::Mission1);
    auto* panel = Child<PanelBase>(level, "Panel");
    auto* panel2 = Child<PanelBase>(level, "Panel2");
    panel->Btn_Open();
    // The button merely starts the veil; the panel appears later, while the screen is covered.
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    StepSeconds(0.2f);
    // A second change within the veil's fade.
    panel2->Btn_Open();
    // At 0.6 s both panels must be open: the second request may not replace the one still waiting
    // for the veil.
    StepSeconds(0.4f);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel2->gameObject()->activeSelf());
    StepSeconds(0.6f);
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
    EXPECT_FALSE(root.m_LoadingBg->raycastTarget());
    // Closes the panel opened last, again behind the veil, so panel2 goes and the first panel
    // stays.
    missions().ClosePanel();
    StepSeconds(1.1f);
    EXPECT_FALSE(panel2->gameObject()->activeSelf());
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    // This one works without the veil, so the result is checked at once, with no steps.
    missions().CloseAllPanel();
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(missions().m_PanelCloseStacks.empty());
    // None open: nothing closes and the veil stays down.
    missions().ClosePanel();
    StepSeconds(1.1f);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_FALSE(panel2->gameObject()->activeSelf());
    EXPECT_EQ(root.m_LoadingBg->color().a, 0);
    EXPECT_FALSE(root.m_LoadingBg->raycastTarget());
}

TEST_F(MissionTest, EndingOutlivesTheLevelCountsGameTimeAndHappensOnce) {
    Boot();
    MissionBase* level = Open(MissionName::Mission1);
    // Even a delay of 0 does not open the window within the call, so the steps below are needed
    // before it can be found.
    level->OpenWakeWindow(false, false, 0);
    EXPECT_EQ(windows().FindWindow(WindowName::Window_Dance), nullptr);  // not within the call
    // The first ending holds: this call asks for the other window, but it leaves a warning and
    // Window_WakeUp stays unopened.
    level->OpenWakeWindow(true, true, 0);                                // a second ending
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "已经结束"));
    Steps(2);
    ASSERT_NE(Window(WindowName::Window_Dance), nullptr);
    EXPECT_EQ(Window(WindowName::Window_Dance)->opens, 1);
    EXPECT_EQ(windows().FindWindow(WindowName::Window_WakeUp), nullptr);
    EXPECT_EQ(MissionBase::EndedMission(), MissionName::Mission1);

    // A win whose level is left during the delay, with the game paused for a while.
    level = Open(MissionName::Mission2);
    EXPECT_FALSE(level->IsEnded());
    level->OpenWakeWindow(true, true, 1);
    // The level is left while its 1 s delay still runs, so the countdown cannot depend on the
    // level object, which is destroyed.
    GameManager::Instance()->BackToStart();
    GameManager::Instance()->GameTimeScale(0);
    // At a time scale of 0 these 2 s do not count towards the delay. The window comes after a
    // further 1.1 s at normal speed, and the ended mission is still Mission2.
    StepSeconds(2);
    EXPECT_EQ(windows().FindWindow(WindowName::Window_WakeUp), nullptr);
    GameManager::Instance()->GameTimeScale(1);
    StepSeconds(1.1f);
    EXPECT_NE(windows().FindWindow(WindowName::Window_WakeUp), nullptr);
    EXPECT_EQ(MissionBase::EndedMission(), MissionName::Mission2);
}

}  // namespace
}  // namespace shell_test
