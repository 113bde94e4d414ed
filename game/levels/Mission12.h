// Level 12: the man wakes up late and races the clock to the office. Every ordinary way there
// keeps him asleep; only the pocket door on the right portal spot wakes him.
#pragma once

#include <functional>
#include <memory>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/graphic.h"

class Mission12 : public MissionBase {
    ENGINE_TYPE(Mission12, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission12>& c);

    void Btn_Start();
    void Btn_SetSuccessDimension();
    void Btn_SuccessDimensionClick();
    void Btn_GetPoketDoor();
    void Btn_SetPoketDoor();
    void Btn_DemensionDoorClick();
    void Btn_WindowClick();
    void Btn_TableClick();
    void Btn_DoorClick();

    engine::Ref<engine::Image> m_ManStandImage;
    engine::Ref<engine::Image> m_ManLookClock;
    engine::Ref<engine::Image> m_BedTableOpen;
    engine::Ref<engine::Image> m_OfficeTableOpen;
    engine::Ref<engine::Image> m_DoorManImage;
    engine::Ref<engine::Image> m_DoorOpenImage;
    engine::Ref<engine::Image> m_OfficeDoorOpen;
    engine::Ref<engine::Image> m_PoketDoorImage;
    engine::Ref<engine::Image> m_DemensionTrigger;
    engine::Ref<engine::Image> m_DemensionDoorImage;
    engine::Ref<engine::Image> m_DemensionDoorOpen;
    engine::Ref<engine::Image> m_DemensinOfficeDoor;
    engine::Ref<engine::Image> m_OfficeDemensionDoorOpen;
    engine::Ref<engine::Image> m_DemensionManImage;
    engine::Ref<engine::Image> m_SuccessDimensionDoor;
    engine::Ref<engine::Image> m_SuccessDimensionOpen;
    engine::Ref<engine::Image> m_SleepDimensionDoor;
    engine::Ref<engine::Image> m_SleepDimensionOpen;
    engine::Ref<engine::Image> m_SleepMan;
    engine::Ref<engine::Image> m_SuccessMan;
    engine::Ref<engine::Image> m_Trigger;
    std::shared_ptr<engine::Sprite> m_DoorSprite;
    engine::Ref<engine::RectTransform> m_TableManTrans;
    engine::Ref<engine::RectTransform> m_FlashManTrans;
    engine::Ref<engine::RectTransform> m_SendManTrans;
    engine::Ref<engine::RectTransform> m_PointerTrans;
    engine::Ref<engine::RectTransform> m_ManDragonflyTrans;

  private:
    // The clock hand ran out: a messenger carries him to the office asleep.
    void ClockEnd();
    void StopClock();
    // The three ordinary routes: the figure shrinks away, turns up in the office and the
    // level is lost. officeChange runs once the office is on screen.
    void LoseThroughOffice(engine::RectTransform* figure, engine::Vector2 officePos,
                           std::function<void()> officeChange);
    // Slides the strip to the office page.
    engine::TweenPtr ToOffice();
};
