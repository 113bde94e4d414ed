// The start window: level buttons, pages and the sound switch.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

TEST_F(WindowsTest, LevelButtonsFollowTheUnlockFlags) {
    BootWith({{"Mission2", 1}, {"Mission3", 0}, {"Mission5", 1}, {"Mission40", 1}});
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    ASSERT_EQ(start->m_MissionItems.size(), 40u);
    // Index i is the level with value i. Index 2 is Mission3, whose flag is stored as 0, and index
    // 3 is Mission4, whose flag is not stored at all; both must be locked. Index 0 is pressable
    // with no flag given here.
    struct Case {
        int level;
        bool pressable;
    } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {4, true}, {38, false}, {39, true}};
    for (const Case& c : cases)
        EXPECT_EQ(start->m_MissionItems[static_cast<std::size_t>(c.level)]->interactable,
                  c.pressable)
            << c.level;

    // A locked level's button starts nothing; an unlocked one starts its level.
    start->Btn_MissionClick(2);
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
    EXPECT_TRUE(Shown(WindowName::Window_Start));
    start->Btn_MissionClick(40);  // no such level
    EXPECT_EQ(MissionManager::Instance()->m_MissionNow.get(), nullptr);
}

TEST_F(WindowsTest, UnlockStopsAtTheLastLevel) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    // The argument is the level that was won, and the flag written belongs to the one after it:
    // Mission1 stores "Mission2".
    start->UnLockMission(MissionName::Mission1);
    EXPECT_EQ(Stored("Mission2"), 1);
    EXPECT_TRUE(start->m_MissionItems[1]->interactable);
    start->UnLockMission(MissionName::Mission39);
    EXPECT_EQ(Stored("Mission40"), 1);
    start->UnLockMission(MissionName::Mission40);
    EXPECT_FALSE(engine::StoredSettings::HasKey("41"));
    EXPECT_EQ(Stored("Mission40"), 1);
}

TEST_F(WindowsTest, PageArrowsFollowThePageAndClamp) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    Tap(start->gameObject()->Find("BtnStart"));
    ASSERT_TRUE(Active(start->m_SelectPanelGo.get()));
    const int pages = static_cast<int>(start->m_SelectPagesGo.size());
    ASSERT_EQ(pages, 4);
    // The rows run on one window and build on each other. From page 0 a step of -1 stays at 0,
    // three steps of +1 reach 3, a fourth stays at 3, and -1 leads back to 2.
    struct Case {
        int press;
        int page;
        bool pre, next;
    } cases[] = {{-1, 0, false, true}, {+1, 1, true, true},  {+1, 2, true, true},
                 {+1, 3, true, false}, {+1, 3, true, false}, {-1, 2, true, true}};
    EXPECT_FALSE(Enabled(start->m_PagePreImage.get()));
    for (const Case& c : cases) {
        start->Btn_NextPrePage(c.press);
        EXPECT_EQ(start->m_PageIndex, c.page) << c.press;
        EXPECT_EQ(Enabled(start->m_PagePreImage.get()), c.pre) << c.page;
        EXPECT_EQ(Enabled(start->m_PageNextImage.get()), c.next) << c.page;
        for (int p = 0; p < pages; ++p)
            EXPECT_EQ(Active(start->m_SelectPagesGo[static_cast<std::size_t>(p)].get()),
                      p == c.page);
    }
    // A disabled arrow takes no tap.
    start->Btn_NextPrePage(-1);
    start->Btn_NextPrePage(-1);
    // The table ended on page 2, so two steps back are needed to reach the first page.
    ASSERT_EQ(start->m_PageIndex, 0);
    Tap(start->m_PagePreImage->gameObject());
    EXPECT_EQ(start->m_PageIndex, 0);
    Tap(start->m_PageNextImage->gameObject());
    EXPECT_EQ(start->m_PageIndex, 1);
}

TEST_F(WindowsTest, SoundSwitchPausesAndResumesTheMusic) {
    BootWith();
    auto* start = Window<Window_Start>(WindowName::Window_Start);
    SoundManager* sound = SoundManager::Instance();
    ASSERT_TRUE(sound->m_ASBGM->isPlaying());
    // Sprite 0 stands for sound on and sprite 1 for sound off.
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[0]);

    Tap(start->m_SoundBtnImage->gameObject());
    EXPECT_EQ(Stored("Sound"), 0);
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[1]);
    EXPECT_FALSE(sound->m_ASBGM->isPlaying());
    auto& backend = Audio();
    // Counted after the tap, so that anything the tap itself played is left out and only the
    // PlayEffect call below could raise it.
    const auto playsOff = backend.Plays().size();
    sound->PlayEffect(SoundName::effect_button);
    EXPECT_EQ(backend.Plays().size(), playsOff);

    Tap(start->m_SoundBtnImage->gameObject());
    EXPECT_EQ(Stored("Sound"), 1);
    EXPECT_EQ(start->m_SoundBtnImage->sprite, start->m_SoundBtnSprites[0]);
    EXPECT_TRUE(sound->m_ASBGM->isPlaying());
    sound->PlayEffect(SoundName::effect_button);
    // The earlier count dates from before the second tap, and that tap's own plays may add to it.
    // The check therefore asks for more plays, not for exactly one more.
    EXPECT_GT(backend.Plays().size(), playsOff);
}

}  // namespace
}  // namespace windows_test
