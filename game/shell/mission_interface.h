// What the shell knows of a level: the fields it reads, the open and close protocol, and which
// level's ending began last. The level base implements it; the shell never sees a level type.
#pragma once

#include <optional>

#include "game/shell/MissionName.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"

class Window_Bag;

class IMission : public engine::Component {
    ENGINE_TYPE(IMission, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<IMission>& c);

    virtual void Init(MissionName name) { m_MissionName = name; }
    virtual void Open() {}
    virtual void Close() {}

    // The level whose ending began last in this run (for the end windows, which may open
    // after the level is gone); none before any ending.
    static std::optional<MissionName> EndedMission();

    // The strip of side-by-side panels the level window pages (640 units a page).
    engine::Ref<engine::RectTransform> m_PanelsTrans;
    // Further panels to the right of the first; 0 for a one-screen level.
    int m_PanelNums = 0;
    MissionName m_MissionName = MissionName::Mission1;
    engine::Ref<Window_Bag> m_Bag;

  protected:
    // Records that this level's ending began.
    void MarkEnded();
};
