/*
 * Drives the title screen from stored settings: Init reads the unlocked levels, the sound switch
 * and the ad purchase and sets buttons and pictures to match. Level progress lives in the store,
 * one key per level name, and the level buttons mirror it. A tap on a level goes back to the store
 * before GameManager starts the level. Winning a level writes the next level's key first and then
 * updates its button, while paging goes through ShowPage, which keeps m_PageIndex in range.
 */
#include "game/shell/Window_Start.h"

#include <algorithm>

#include "core/build_setting.h"
#include "core/extension.h"
#include "game/shell/AppConst.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/GameManager.h"
#include "game/shell/HintWindows.h"
#include "game/shell/SoundManager.h"
#include "game/shell/WindowSupport.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace {

// The developer buttons' group in the template; shown in debug builds only.
constexpr std::string_view kDevButtons = "DevButtons";

// The game's own stored keys besides the per-level ones; the developer reset deletes these and
// nothing of the service layer. "r17_remove_ad" is left too: it records a purchase, and a reset
// of the progress must not take back what the player paid for.
constexpr const char* kGameKeys[] = {"IsApprise", "Sound", "Language"};

// A key that was never written reads as 0, so a level is locked until something stores a value for
// it.
bool IsUnlocked(const std::string& missionName) {
    return engine::StoredSettings::GetInt(missionName, 0) != 0;
}

}  // namespace

// m_MissionNames and m_PageIndex are not registered: they are run-time state, filled by Init and
// ShowPage.
void Window_Start::Describe(engine::ClassBuilder<Window_Start>& c) {
    c.field("m_PageNextImage", &Window_Start::m_PageNextImage)
        .field("m_PagePreImage", &Window_Start::m_PagePreImage)
        .field("m_BuildText", &Window_Start::m_BuildText)
        .field("m_MoreGameText", &Window_Start::m_MoreGameText)
        .field("m_TipText", &Window_Start::m_TipText)
        .field("m_MissionImage", &Window_Start::m_MissionImage)
        .field("m_BgTrans", &Window_Start::m_BgTrans)
        .field("m_SoundBtnImage", &Window_Start::m_SoundBtnImage)
        .field("m_SoundBtnSprites", &Window_Start::m_SoundBtnSprites)
        .field("m_MissionItems", &Window_Start::m_MissionItems)
        .field("m_TipBtnGo", &Window_Start::m_TipBtnGo)
        .field("m_RemoveAdBtnGo", &Window_Start::m_RemoveAdBtnGo)
        .field("m_SelectPanelGo", &Window_Start::m_SelectPanelGo)
        .field("m_SelectPagesGo", &Window_Start::m_SelectPagesGo)
        .handler("Btn_OpenMission", &Window_Start::Btn_OpenMission)
        .handler("Btn_CloseMission", &Window_Start::Btn_CloseMission)
        .handler("Btn_MissionClick", &Window_Start::Btn_MissionClick)
        .handler("Btn_NextPrePage", &Window_Start::Btn_NextPrePage)
        .handler("Btn_Like", &Window_Start::Btn_Like)
        .handler("Btn_MoreGame", &Window_Start::Btn_MoreGame)
        .handler("Btn_RemoveAd", &Window_Start::Btn_RemoveAd)
        .handler("Btn_SoundClick", &Window_Start::Btn_SoundClick)
        .handler("Btn_UnLockMission", &Window_Start::Btn_UnLockMission)
        .handler("Btn_LockMission", &Window_Start::Btn_LockMission)
        .handler("Btn_Exit", &Window_Start::Btn_Exit);
}

void Window_Start::Init(WindowName Name) {
    WindowBase::Init(Name);
    Korvane::Core::Extension::SetText(m_BuildText.get(), static_cast<int>(TextID::Build));
    Korvane::Core::Extension::SetText(m_MoreGameText.get(), static_cast<int>(TextID::BtnMoreGame));
    Korvane::Core::Extension::SetText(m_TipText.get(), static_cast<int>(TextID::BtnTip));
    m_MissionNames = MissionNames();
    // A mismatch is logged and not fatal: the loop below stops at the shorter list, so surplus
    // buttons keep the state they came with.
    if (m_MissionItems.size() != m_MissionNames.size())
        engine::LogWarning("Window_Start: 关卡按钮数量 " + std::to_string(m_MissionItems.size()));
    // Button i belongs to name i, while UnLockMission picks the button by MissionName value. Both
    // agree only as long as MissionNames() lists the levels in value order, starting at 0.
    for (std::size_t i = 0; i < m_MissionItems.size() && i < m_MissionNames.size(); ++i)
        if (engine::Button* item = m_MissionItems[i].get())
            item->interactable = engine::StoredSettings::GetInt(m_MissionNames[i], 0) == 1;
    ShowSoundState(GameDataManager::IsOpenSound());
    if (GameDataManager::IsBuyAd()) HideRemoveAd();
    // The handlers behind these buttons check for a debug build again, so hiding the group is not
    // what protects the stored progress.
    if (!K_SDK::BuildSetting::IsDB()) shell_ui::SetShown(gameObject()->Find(kDevButtons), false);
    // m_PageIndex is still 0 here, so this hides and shows the first page and sets the arrows; it
    // does not hide the other pages.
    ShowPage(0);
}

// The back key is the service facade's; this window leaves it alone.
void Window_Start::Update() {}

void Window_Start::Btn_OpenMission() {
    shell_ui::PlayButtonEffect();
    shell_ui::SetShown(m_SelectPanelGo.get(), true);
}

void Window_Start::Btn_CloseMission() {
    shell_ui::PlayButtonEffect();
    shell_ui::SetShown(m_SelectPanelGo.get(), false);
}

// The index arrives as a plain number from the button, so it is turned into a MissionName first; a
// number without a level is logged and ignored.
void Window_Start::Btn_MissionClick(int missionIndex) {
    shell_ui::PlayButtonEffect();
    std::optional<MissionName> mission = MissionFromValue(missionIndex);
    if (!mission) {
        engine::LogError("Window_Start: 没有关卡 " + std::to_string(missionIndex));
        return;
    }
    // The store decides, not the button: Btn_LockMission deletes the keys but leaves the buttons
    // on screen interactable.
    if (!IsUnlocked(MemberName(*mission))) return;
    if (GameManager* game = GameManager::Instance()) game->StartMission(*mission, true);
}

// The sum may lie outside the pages; ShowPage clamps it.
void Window_Start::Btn_NextPrePage(int value) {
    shell_ui::PlayButtonEffect();
    ShowPage(m_PageIndex + value);
}

void Window_Start::ShowPage(int index) {
    const int pages = static_cast<int>(m_SelectPagesGo.size());
    // Without pages the upper bound of the clamp would be -1, below the lower one, which
    // std::clamp does not allow.
    if (pages == 0) return;
    // The result window pages on by code, past the last page as well.
    const int v = std::clamp(index, 0, pages - 1);
    // With 3 pages, a step of 1 from page 2 asks for 3 and is clamped to 2: the next arrow goes
    // off and the previous arrow stays on. With a single page both are off.
    if (m_PageNextImage) m_PageNextImage->set_enabled(v < pages - 1);
    if (m_PagePreImage) m_PagePreImage->set_enabled(v > 0);
    // Hiding comes before showing because both may be the same page, as on the first call or at
    // either end; the other way round that page would end up hidden.
    if (m_PageIndex >= 0 && m_PageIndex < pages)
        shell_ui::SetShown(m_SelectPagesGo[static_cast<std::size_t>(m_PageIndex)].get(), false);
    shell_ui::SetShown(m_SelectPagesGo[static_cast<std::size_t>(v)].get(), true);
    m_PageIndex = v;
}

void Window_Start::Btn_Like() {
    shell_ui::OpenStoreLink(AppConst::LikeUrl);
    shell_ui::PlayButtonEffect();
}

void Window_Start::Btn_MoreGame() {
    shell_ui::OpenStoreLink(AppConst::MoreGameUrl);
    shell_ui::PlayButtonEffect();
}

void Window_Start::Btn_RemoveAd() {
    if (WindowManager* windows = WindowManager::Instance())
        windows->OpenWindow<Window_AdRemove>(WindowName::Window_AdRemove);
    shell_ui::PlayButtonEffect();
}

// The flipped setting is stored and drawn before the SoundManager is looked up, so the switch
// still works when there is none; in that case no music is started or paused.
void Window_Start::Btn_SoundClick() {
    shell_ui::PlayButtonEffect();
    const bool soundOn = !GameDataManager::IsOpenSound();
    GameDataManager::SetIsOpenSound(soundOn);
    ShowSoundState(soundOn);
    SoundManager* sound = SoundManager::Instance();
    if (!sound) return;
    if (soundOn)
        sound->PlayBGM();
    else
        sound->PauseBGM();
}

void Window_Start::ShowSoundState(bool soundOn) {
    const std::size_t picture = soundOn ? 0 : 1;
    // If the sprite list is too short, the button keeps its current picture.
    if (m_SoundBtnImage && picture < m_SoundBtnSprites.size())
        m_SoundBtnImage->sprite = m_SoundBtnSprites[picture];
}

// Works on the store alone and touches no button, so it needs nothing of the window's state.
// Winning the level of value 4 stores 1 under the name of value 5; when no level has the next
// value, nothing is written and the result is empty.
std::optional<MissionName> Window_Start::StoreUnlockAfter(MissionName won) {
    std::optional<MissionName> next = MissionFromValue(ValueOf(won) + 1);
    if (next) engine::StoredSettings::SetInt(MemberName(*next), 1);
    return next;
}

void Window_Start::UnLockMission() {
    if (std::optional<MissionName> now = shell_ui::CurrentMissionName())
        UnLockMission(*now);
    else
        engine::LogWarning("Window_Start: 没有当前关卡，不解锁");
}

// The store is written first, so the unlock holds even if the button is missing from the list; the
// button change just spares a new Init.
void Window_Start::UnLockMission(MissionName won) {
    std::optional<MissionName> next = StoreUnlockAfter(won);
    if (!next) return;
    const auto i = static_cast<std::size_t>(ValueOf(*next));
    if (i < m_MissionItems.size() && m_MissionItems[i]) m_MissionItems[i]->interactable = true;
}

void Window_Start::Btn_UnLockMission() {
    shell_ui::PlayButtonEffect();
    if (!K_SDK::BuildSetting::IsDB()) return;
    for (const std::string& name : MissionNames())
        engine::StoredSettings::SetInt(name, 1);
}

void Window_Start::Btn_LockMission() {
    shell_ui::PlayButtonEffect();
    if (!K_SDK::BuildSetting::IsDB()) return;
    // Deleting a key makes it read as its default again, which for a level name means locked. Each
    // level also has two tip keys, built from its name, that must go with it.
    for (const std::string& name : MissionNames()) {
        engine::StoredSettings::DeleteKey(name);
        engine::StoredSettings::DeleteKey(name + "Tip");
        engine::StoredSettings::DeleteKey(name + "TipFull");
    }
    for (const char* key : kGameKeys)
        engine::StoredSettings::DeleteKey(key);
}

void Window_Start::Btn_Exit() {
    shell_ui::PlayButtonEffect();
}

// Init calls this when the purchase is already recorded. The tip button is hidden together with
// the ad button.
void Window_Start::HideRemoveAd() {
    shell_ui::SetShown(m_RemoveAdBtnGo.get(), false);
    shell_ui::SetShown(m_TipBtnGo.get(), false);
}
