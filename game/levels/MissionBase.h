// Base of the forty levels: the fields the shell reads, the open/close protocol and the
// ending through which a level reports a win or a loss.
#pragma once

#include <optional>

#include "game/shell/MissionName.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"

class Window_Bag;

class MissionBase : public engine::Component {
    ENGINE_TYPE(MissionBase, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<MissionBase>& c);

    virtual void Init(MissionName name);
    // Draws the level on top, shows it, and opens the bag and the level window.
    virtual void Open();
    // Hides the level, destroys its pop-ups, empties the bag and hides the banner.
    virtual void Close();

    // Ends the level: after `time` seconds of game time (held on the routine host, so it
    // outlives the level) a win opens the wake-up window, a loss the dance window. A level
    // ends once: later calls are logged and ignored.
    void OpenWakeWindow(bool wakeUp, bool success, float time);
    // Claims the one ending of this play; false (logged) when the level already ended.
    // Levels that end without OpenWakeWindow call it themselves.
    bool BeginEnding();
    bool IsEnded() const { return m_IsEnded; }
    // The level whose ending began last in this run (for the end windows, which may open
    // after the level is gone); none before any ending.
    static std::optional<MissionName> EndedMission();

    // The strip of side-by-side panels the level window pages (640 units a page).
    engine::Ref<engine::RectTransform> m_PanelsTrans;
    // Further panels to the right of the first; 0 for a one-screen level.
    int m_PanelNums = 0;
    MissionName m_MissionName = MissionName::Mission1;
    engine::Ref<Window_Bag> m_Bag;

  private:
    bool m_IsEnded = false;
};
