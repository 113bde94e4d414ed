// Small helpers the game's windows share: the button sound, the store links, the current level
// and the ad and veil calls that every window makes the same way.
#pragma once

#include <optional>
#include <string>

#include "game/shell/MissionName.h"
#include "game/shell/WindowManager.h"
#include "platform/engine/scene_object.h"

class IMission;

namespace shell_ui {

// effect_button, when the sound manager is there.
void PlayButtonEffect();
// Opens a store page in the system browser; anything but a plain https address is refused
// with an error line, so no build setting can reach a shell or another scheme.
bool OpenStoreLink(const std::string& url);

// The open level, or none.
IMission* CurrentMission();
std::optional<MissionName> CurrentMissionName();
// The level whose ending the end windows show: the one whose ending began last, else the open
// one. It may be gone already.
std::optional<MissionName> EndingMissionName();

// The UI root's switch that keeps the windows from asking for ads.
bool IsRemoveAllAd();
void ShowBannerAd();
void HideBannerAd();
void ShowClueAd();
void HideClueAd();
// The level's input mask stops swallowing taps.
void ReleaseInputMask();
// Game time and both sources' pitch.
void GameTimeScale(float scale);

// Shows or hides an element's object; nothing for a missing one.
void SetShown(engine::Component* element, bool shown);
void SetShown(engine::SceneObject* object, bool shown);

// The window made and active in the hierarchy.
bool IsWindowShown(WindowName name);

// The result window, made or reused, opened for the level that ended.
void OpenResult(bool isSuccess, std::optional<MissionName> mission);

}  // namespace shell_ui
