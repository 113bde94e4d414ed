/*
 * Gives the game's windows one place to reach the sound, level, ad, input and time services. The
 * helpers that need a singleton look it up at the moment of the call and treat a missing one as
 * nothing to do or an empty answer, so a window can call them while the game is starting or
 * closing. Ad requests pass the UI root's switch before they reach the ad manager.
 */
#include "game/shell/WindowSupport.h"

#include "ads/AdManager.h"
#include "game/shell/EndWindows.h"
#include "game/shell/GameManager.h"
#include "game/shell/MissionManager.h"
#include "game/shell/SoundManager.h"
#include "game/shell/UIRoot.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace shell_ui {

void PlayButtonEffect() {
    if (SoundManager* sound = SoundManager::Instance()) sound->PlayEffect(SoundName::effect_button);
}

bool OpenStoreLink(const std::string& url) {
    constexpr std::string_view kScheme = "https://";
    bool plain = url.size() > kScheme.size() && url.compare(0, kScheme.size(), kScheme) == 0;
    // The bytes are read as unsigned so that those from 0x80 up count as large values and pass; as
    // negative chars they would fail the test against 0x20.
    for (unsigned char ch : url)
        plain = plain && ch > 0x20 && ch != 0x7F && ch != '"' && ch != '\'' && ch != '\\';
    if (!plain) {
        engine::LogError("商店链接无效：" + url);
        return false;
    }
    engine::Application::OpenURL(url);
    return true;
}

IMission* CurrentMission() {
    MissionManager* missions = MissionManager::Instance();
    return missions ? missions->m_MissionNow.get() : nullptr;
}

std::optional<MissionName> CurrentMissionName() {
    if (IMission* mission = CurrentMission()) return mission->m_MissionName;
    return std::nullopt;
}

std::optional<MissionName> EndingMissionName() {
    if (std::optional<MissionName> ended = IMission::EndedMission()) return ended;
    return CurrentMissionName();
}

bool IsRemoveAllAd() {
    UIRoot* root = UIRoot::Instance();
    return root && root->m_isRemoveAllAd;
}

namespace {

K_SDK::AdManager* Ads() {
    return K_SDK::AdManager::Instance();
}

}  // namespace

void ShowBannerAd() {
    if (IsRemoveAllAd()) return;
    if (auto* ads = Ads()) ads->ShowBannerAd();
}

// Hiding skips the switch that showing obeys, so a banner already up can still be taken down after
// the switch is turned on.
void HideBannerAd() {
    if (auto* ads = Ads()) ads->HideBannerAd();
}

void ShowClueAd() {
    if (IsRemoveAllAd()) return;
    if (auto* ads = Ads()) ads->ShowClueAd();
}

void HideClueAd() {
    if (auto* ads = Ads()) ads->HideClueAd();
}

void ReleaseInputMask() {
    UIRoot* root = UIRoot::Instance();
    if (root && root->m_InputMask) root->m_InputMask->set_raycastTarget(false);
}

void GameTimeScale(float scale) {
    if (GameManager* game = GameManager::Instance())
        game->GameTimeScale(scale);
    else
        engine::LogWarning("GameManager 不存在，无法设置时间缩放");
}

void SetShown(engine::Component* element, bool shown) {
    if (element) SetShown(element->gameObject(), shown);
}

void SetShown(engine::SceneObject* object, bool shown) {
    // An object already in the wanted state is left alone, so repeated calls cause no further
    // activation.
    if (object && object->activeSelf() != shown) object->SetActive(shown);
}

bool IsWindowShown(WindowName name) {
    WindowManager* windows = WindowManager::Instance();
    return windows && windows->IsWindowActive(name);
}

void OpenResult(bool isSuccess, std::optional<MissionName> mission) {
    WindowManager* windows = WindowManager::Instance();
    if (!windows) return;
    if (auto* result = windows->OpenWindow<Window_Result>(WindowName::Window_Result))
        result->OpenFor(isSuccess, mission);
}

}  // namespace shell_ui
