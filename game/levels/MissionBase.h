// Base of the forty levels: the fields the shell reads, the open/close protocol and the
// ending through which a level reports a win or a loss.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/shell/GameDataManager.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/asset.h"

class MissionBase : public IMission {
    ENGINE_TYPE(MissionBase, IMission)
  public:
    // Draws the level on top, shows it, and opens the bag and the level window.
    void Open() override;
    // Hides the level, destroys its pop-ups, empties the bag and hides the banner.
    void Close() override;

    // Ends the level: after `time` seconds of game time (held on the routine host, so it
    // outlives the level) a win opens the wake-up window, a loss the dance window. A level
    // ends once: later calls are logged and ignored.
    void OpenWakeWindow(bool wakeUp, bool success, float time);
    // Claims the one ending of this play; false (logged) when the level already ended.
    // Levels that end without OpenWakeWindow call it themselves.
    bool BeginEnding();
    bool IsEnded() const { return m_IsEnded; }
    // The bag, as every level uses it. Without a bag window each of these does nothing and
    // answers false.

    // Whether the item selected in the bag is the one named.
    bool Selected(const std::string& item) const;
    // Spends the selected item if it is the one named: gone from the bag, or with remove false
    // only deselected. Answers whether it was selected.
    bool UseSelected(const std::string& item, bool remove = true);
    // Puts an item made from the level's own picture into the bag; it flies into its slot.
    void TakeItem(const std::string& item, std::shared_ptr<engine::Sprite> picture,
                  ItemType type = ItemType::Normal);
    // Puts the item table's item of that name into the bag; a name the table lacks is logged.
    void TakeItem(const std::string& item);

    // Runs the level's next step after `seconds` of game time (a pause stretches it). The wait
    // is held by the routine host, not the level, so stopping the level's own routines leaves
    // it running; a step whose level has been destroyed meanwhile is dropped without a word.
    // Without a routine host the step is logged and lost.
    void After(float seconds, std::function<void()> step);
    // The same wait for what must happen even when the level is gone by then (an ending). The
    // action must not touch the level.
    static void AfterEvenIfGone(float seconds, std::function<void()> action);
    // Tweens need neither: a tween dies with its target, so the callbacks of a tween of the
    // level's own pictures, or of a sequence targeted at the level, may use the level freely.

  private:
    bool m_IsEnded = false;
};
