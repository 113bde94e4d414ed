// Base of the forty levels: the fields the shell reads, the open/close protocol and the
// ending through which a level reports a win or a loss.
#pragma once

#include "game/shell/mission_interface.h"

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

  private:
    bool m_IsEnded = false;
};
