// Tables, texts, languages and sound: what the stored settings choose and what a bad table
// or a missing key gives.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/hooks.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/LanguageManager.h"
#include "game/shell/SoundManager.h"
#include "platform/engine/application.h"
#include "platform/engine/audio.h"
#include "platform/engine/prefs.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::LogType;
using engine::StoredSettings;
using engine::SystemLanguage;

// Boots the shell with chosen settings and table files, then checks what the language, item, hint
// and sound managers give back. The tests go through the managers' singletons and static methods,
// so what must exist at start is put in place before Boot(), by SetFile or the beforeBoot
// callback. A setting changed later is followed by the call that reads it, such as
// LanguageManager::Init() or PlayBGM(). Bad input should show as an empty result, mostly with a
// log line beside it.
TEST_F(ShellTest, LanguageComesFromTheSystemOnceAndIsKept) {
    struct Case {
        SystemLanguage system;
        int stored;  // before start; -1 none
        int chosen;
        const char* buildText;
    } cases[] = {
        {SystemLanguage::French, -1, 5, "Version fr"},
        {SystemLanguage::ChineseTraditional, -1, 1, "版本"},
        {SystemLanguage::German, -1, 3, "Version"},
        {SystemLanguage::Russian, -1, 4, "Сборка"},
        {SystemLanguage::Japanese, -1, 6, "バージョン"},
        {SystemLanguage::Korean, -1, 7, "버전"},
        {SystemLanguage::Spanish, -1, 2, "Build"},
        {SystemLanguage::English, 5, 5, "Version fr"},  // kept across a system change
        {SystemLanguage::German, 0, 3, "Version"},      // no such column: chosen again
        {SystemLanguage::German, 9, 3, "Version"},
    };
    Boot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<int>(c.system)) + " stored " +
                     std::to_string(c.stored));
        engine::Application::set_systemLanguage(c.system);
        // The row before has left its chosen language in the settings, so a row without a stored
        // value must delete the key, or it would start from that earlier choice.
        if (c.stored == -1)
            StoredSettings::DeleteKey("Language");
        else
            StoredSettings::SetInt("Language", c.stored);
        LanguageManager& lm = *LanguageManager::Instance();
        // Init() chooses again on the same manager. With 5 stored, an English system still gives
        // 5; with 0 or 9 stored, a German system gives 3, and that 3 replaces the stored number.
        lm.Init();
        EXPECT_EQ(lm.m_LanguageNow, c.chosen);
        EXPECT_EQ(StoredSettings::GetInt("Language"), c.chosen);
        EXPECT_EQ(lm.GetText(TextID::Build), c.buildText);
    }
}

TEST_F(ShellTest, TextLookUps) {
    beforeBoot = [] { StoredSettings::SetInt("Language", 2); };
    Boot();
    LanguageManager& lm = *LanguageManager::Instance();
    // Title keys count from 0, so key 11 is the twelfth title, as key 0 is the first one further
    // down.
    EXPECT_EQ(lm.GetText("11"), "Level twelve");  // level 12's title
    EXPECT_EQ(lm.GetText("nope"), "");
    EXPECT_TRUE(log.Contains(LogType::Error, "ID = nope Language Not Found"));
    // A repeated key keeps its first row, which here lacks nothing of column 2.
    EXPECT_EQ(lm.GetText(TextID::BtnYes), "OK");
    EXPECT_TRUE(log.Contains(LogType::Warning, "重复的 ID = 202"));
    // The same button text is now read in another language. Its row reaches column 2 but ends
    // before column 7, and the answer is then empty, not the text of another column.
    StoredSettings::SetInt("Language", 7);
    lm.Init();
    EXPECT_EQ(lm.GetText(TextID::BtnYes), "");  // the short row has no column 7
    // The UI's text hook answers through the manager.
    EXPECT_EQ(Korvane::Core::LanguageText("0"), "하나");
    // Hints: a row without Chinese text is not entered.
    ASSERT_NE(LanguageManager::tipData.GetTipInfoByID(1000), nullptr);
    EXPECT_EQ(LanguageManager::tipData.GetTipInfoByID(1000)->TextCN, "提示一");
    EXPECT_EQ(LanguageManager::tipData.GetTipInfoByID(1001), nullptr);
}

TEST_F(ShellTest, CorruptTablesGiveEmptyMapsNotCrashes) {
    // The three tables are broken in different ways: JSON cut off inside the array, a number where
    // the array belongs, and a file without content. They are set before Boot() because the tables
    // are loaded during start-up.
    SetFile("gamedatas/BagItems.json", "{\"Infos\": [");
    SetFile("gamedatas/LanguageText.json", "{\"Infos\": 3}");
    SetFile("gamedatas/Tipsword.json", "");
    Boot();
    EXPECT_TRUE(GameDataManager::m_BagItemDic().empty());
    EXPECT_TRUE(LanguageManager::Instance()->m_TextDic.empty());
    // Hint 1000 exists in the fixture's usual table, as TextLookUps shows, so null here means that
    // the broken file added nothing.
    EXPECT_EQ(LanguageManager::tipData.GetTipInfoByID(1000), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "Tipsword"));
    EXPECT_FALSE(GameDataManager::GetItemInfo("Key"));
}

TEST_F(ShellTest, ItemsFromTheTable) {
    Boot();
    // The result can be empty, hence the ASSERT before it is dereferenced.
    auto bible = GameDataManager::GetItemInfo("Bible");
    ASSERT_TRUE(bible);
    EXPECT_EQ(bible->m_ItemType, ItemType::BagPop);
    EXPECT_TRUE(bible->m_Sprite);
    EXPECT_TRUE(bible->m_BigSprite);
    auto key = GameDataManager::GetItemInfo("Key");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->m_ItemType, ItemType::Normal);
    EXPECT_FALSE(key->m_BigSprite);  // empty big picture name
    auto odd = GameDataManager::GetItemInfo("Odd");
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->m_ItemType, ItemType::Normal);
    // A type text that names no type does not drop the item: it falls back to Normal, and the
    // error names both the item and the bad text.
    EXPECT_TRUE(log.Contains(LogType::Error, "道具:Odd的类型无效:seven"));
    EXPECT_FALSE(GameDataManager::GetItemInfo("Nothing"));
    EXPECT_TRUE(log.Contains(LogType::Error, "没有道具:Nothing的信息"));
}

TEST_F(ShellTest, HintFlagsBelongToTheOpenLevel) {
    Boot();
    GameDataManager::SetIsGetTip(true);  // no level: nothing stored
    EXPECT_FALSE(GameDataManager::IsGetTip());
    GameManager::Instance()->StartMission(MissionName::Mission2, true);
    Steps(1);
    GameDataManager::SetIsGetTip(true);
    GameDataManager::SetIsGetTipFull(true);
    // The key is the level's name followed by Tip or TipFull, which gives the two hints of a level
    // separate flags.
    EXPECT_EQ(StoredSettings::GetInt("Mission2Tip"), 1);
    EXPECT_EQ(StoredSettings::GetInt("Mission2TipFull"), 1);
    GameManager::Instance()->GoTo(MissionName::Mission1);
    Steps(1);
    // Mission2's flag is still stored as 1, but the question now goes to Mission1's own key, which
    // was not set.
    EXPECT_FALSE(GameDataManager::IsGetTip());
}

// One start-up state of the sound switch and the result expected from it. An unset key counts as
// on, just like 1.
struct SoundCase {
    int stored;  // "Sound" before start; -1 none
    bool on;
};

// GoogleTest finds this through the argument's namespace, so it must stay beside SoundCase;
// without it a failing case is printed as raw bytes.
void PrintTo(const SoundCase& c, std::ostream* os) {
    *os << (c.stored < 0 ? std::string("Unset") : "Stored" + std::to_string(c.stored));
}

class SoundTest : public ShellTest, public ::testing::WithParamInterface<SoundCase> {
  protected:
    // A cast to a reference throws when the engine runs another backend, so the test fails there
    // instead of counting in the wrong place.
    engine::NullAudioBackend& backend() {
        return dynamic_cast<engine::NullAudioBackend&>(engine.audio().backend());
    }
    // Counts over everything recorded so far, so the expected numbers below are running totals,
    // not counts since the last check. The oneShot flag tells effects from the looping music.
    int Count(engine::NullAudioBackend::Kind kind, const std::string& clip, bool oneShot) {
        int n = 0;
        for (auto& e : backend().events)
            if (e.kind == kind && e.clip == clip && e.oneShot == oneShot) ++n;
        return n;
    }
};

TEST_P(SoundTest, StoredSwitchDecidesMusicAndEffects) {
    using Kind = engine::NullAudioBackend::Kind;
    const SoundCase c = GetParam();
    beforeBoot = [c] {
        if (c.stored >= 0) StoredSettings::SetInt("Sound", c.stored);
    };
    Boot();
    SoundManager& sound = *SoundManager::Instance();
    // With the switch off the source still gets its clip and loop flag and merely does not play,
    // which lets PlayBGM() start it later.
    EXPECT_EQ(sound.m_ASBGM->isPlaying(), c.on);
    EXPECT_TRUE(sound.m_ASBGM->loop());
    ASSERT_TRUE(sound.m_ASBGM->clip());
    EXPECT_EQ(sound.m_ASBGM->clip()->name, "bgm_");
    sound.PlayEffect(SoundName::effect_button);
    EXPECT_EQ(Count(Kind::Play, "effect_button", true), c.on ? 1 : 0);
    // Asking for the music that plays does not restart it.
    sound.PlayBGM(SoundName::bgm_);
    EXPECT_EQ(Count(Kind::Play, "bgm_", false), c.on ? 1 : 0);
    // A clip missing from the bundle is reported once and skipped.
    sound.PlayEffect(SoundName::effect_wakeup);
    sound.PlayEffect(SoundName::effect_wakeup);
    // The two calls above must leave one warning between them. With sound off nothing is expected
    // of the log, so the count is skipped.
    if (c.on) {
        int warnings = 0;
        for (auto& line : log.lines())
            if (line.text == "没有音效:effect_wakeup") ++warnings;
        EXPECT_EQ(warnings, 1);
    }

    // The start window's switch: off pauses the music, on resumes it (or starts it).
    GameDataManager::SetIsOpenSound(false);
    sound.PauseBGM();
    EXPECT_FALSE(sound.m_ASBGM->isPlaying());
    sound.PlayEffect(SoundName::effect_button);
    EXPECT_EQ(Count(Kind::Play, "effect_button", true), c.on ? 1 : 0);
    GameDataManager::SetIsOpenSound(true);
    sound.PlayBGM();
    EXPECT_TRUE(sound.m_ASBGM->isPlaying());
    // Both ways lead to one Play event: with sound on it came at start and resuming adds none,
    // with sound off this PlayBGM() is the first to start the music.
    EXPECT_EQ(Count(Kind::Play, "bgm_", false), 1);
    sound.PlayEffect(SoundName::effect_button);
    EXPECT_EQ(Count(Kind::Play, "effect_button", true), c.on ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Shell, SoundTest,
                         ::testing::Values(SoundCase{-1, true}, SoundCase{1, true},
                                           SoundCase{0, false}),
                         [](const ::testing::TestParamInfo<SoundCase>& p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so -1 becomes Unset because a minus sign would be refused.
                             return p.param.stored < 0 ? std::string("Unset")
                                                       : "Stored" + std::to_string(p.param.stored);
                         });

}  // namespace
}  // namespace shell_test
