// The real bag window inside the shell: opened with a level, a bag pop-up item opened and
// closed from its slot through the input script, and the bag emptied when the level closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/game_commands.h"
#include "game/shell/MissionManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/runner/script_runner.h"
#include "platform/runner/script_world.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

class BagLevelTest : public ShellTest {
  protected:
    BagLevelTest() {
        SetFile("prefabs/Window_Bag.template.json", SourceFile("prefabs/Window_Bag.template.json"));
        SetFile("prefabs/BagItem.template.json", SourceFile("prefabs/BagItem.template.json"));
        // The fixture table's "Bible" opens this pop-up; closing it uses the bible up.
        SetFile("prefabs/Bible.template.json",
                R"({"name": "Bible", "active": false, "rect": {"size": [300, 300]},
                    "components": [{"type": "BagPopBase", "m_IsDelete": true}]})");
    }
    int Run(const std::string& script) {
        runner::CommandTable commands = runner::CommandTable::Defaults();
        game::RegisterGameCommands(commands);
        runner::SceneScriptWorld world;
        std::ostringstream err;
        int status = runner::RunScriptText(script, "bag", world, {}, err, commands);
        EXPECT_TRUE(err.str().empty() || status != runner::kScriptPassed) << err.str();
        return status;
    }
};

TEST_F(BagLevelTest, BagPopUpItemOpensFromItsSlotAndIsUsedUpWhenItCloses) {
    Boot();
    MissionManager& missions = *MissionManager::Instance();
    missions.OpenMission(MissionName::Mission1);
    Steps(1);
    auto* bag = windows().GetWindow<Window_Bag>(WindowName::Window_Bag);
    ASSERT_TRUE(bag);
    EXPECT_EQ(bag->m_ItemList.size(), 4u);
    auto bible = GameDataManager::GetItemInfo("Bible");
    ASSERT_TRUE(bible);
    bag->GetItem(*bible, false);
    bag->GetItem(*GameDataManager::GetItemInfo("Key"), false);
    Steps(2);

    EXPECT_EQ(Run("tapitem Bible\n"), runner::kScriptPassed);
    ASSERT_EQ(missions.m_BagPopDic.count("Bible"), 1u);
    BagPopBase* pop = missions.m_BagPopDic["Bible"].get();
    EXPECT_TRUE(pop->gameObject()->activeSelf());
    EXPECT_TRUE(bag->IsSelect("Bible"));

    // The same slot again closes the pop-up, which uses the bible up.
    EXPECT_EQ(Run("tapitem Bible\n"), runner::kScriptPassed);
    Steps(1);
    EXPECT_FALSE(bag->IsSelect("Bible"));
    EXPECT_EQ(bag->m_ItemCount, 1);
    EXPECT_EQ(missions.m_BagPopDic.count("Bible"), 0u);
    EXPECT_EQ(Run("tapitem Bible\n"), runner::kScriptFailed);

    missions.CloseMissionNow();
    EXPECT_EQ(bag->m_ItemCount, 0);
    for (auto& slot : bag->m_ItemList)
        EXPECT_FALSE(slot->m_Info);
}

// A slot of the first four used up while a fifth item is in the bag leaves the strip for the
// rest of that level; the next level starts again with the four slots the window was made with.
TEST_F(BagLevelTest, UsingOneOfFiveItemsLeavesFourSlotFramesForTheNextLevel) {
    Boot();
    MissionManager& missions = *MissionManager::Instance();
    missions.OpenMission(MissionName::Mission1);
    Steps(1);
    auto* bag = windows().GetWindow<Window_Bag>(WindowName::Window_Bag);
    ASSERT_TRUE(bag);
    auto key = GameDataManager::GetItemInfo("Key");
    ASSERT_TRUE(key);
    for (int i = 0; i < 4; ++i)
        bag->GetItem(*key, false);
    BagItem* used = bag->m_ItemList.front().get();
    bag->GetItem(*GameDataManager::GetItemInfo("Bible"), false);
    StepSeconds(0.2f);
    auto shownSlots = [bag] {
        int n = 0;
        for (auto& slot : bag->m_ItemList)
            n += slot->gameObject()->activeInHierarchy();
        return n;
    };
    ASSERT_EQ(shownSlots(), 5);

    // The level takes the key of the first slot, as a level uses a selected item.
    EXPECT_EQ(Run("tapitem Key\n"), runner::kScriptPassed);
    ASSERT_EQ(bag->m_SelectedItem.get(), used);
    bag->UseItem(true);
    StepSeconds(0.2f);
    EXPECT_EQ(shownSlots(), 4);

    missions.CloseMissionNow();
    missions.OpenMission(MissionName::Mission2);
    StepSeconds(0.2f);
    EXPECT_EQ(bag->m_ItemCount, 0);
    EXPECT_EQ(shownSlots(), 4) << "the first four slot frames show in every level";
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_TRUE(bag->m_ItemList[i]->gameObject()->activeSelf()) << "slot " << i;
    EXPECT_EQ(bag->GetItem(*key, false), used) << "the first slot takes the first item";
}

}  // namespace
}  // namespace shell_test
