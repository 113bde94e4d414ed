/*
 * Races a clock against the routes the player can tap. Btn_Start sets the hand turning, and
 * ClockEnd plays the late ending when it finishes. Each route first blocks input and stops the
 * clock, then builds one tween sequence whose last callback opens the wake window: a loss by
 * table, door, dimension door or window, a win only in Btn_SuccessDimensionClick. The pocket door
 * travels through the bag, from Btn_GetPoketDoor to one of two handlers that place it.
 */
#include "game/levels/Mission12.h"

#include <functional>
#include <utility>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr float kOfficeX = -1280;
// The bag key: Btn_GetPoketDoor stores the item under it and both placing handlers ask for it, so
// all three must use the same spelling.
constexpr const char* kPoketDoor = "PoketDoor";

}  // namespace

void Mission12::Describe(engine::ClassBuilder<Mission12>& c) {
    c.field("m_ManStandImage", &Mission12::m_ManStandImage)
        .field("m_ManLookClock", &Mission12::m_ManLookClock)
        .field("m_BedTableOpen", &Mission12::m_BedTableOpen)
        .field("m_OfficeTableOpen", &Mission12::m_OfficeTableOpen)
        .field("m_DoorManImage", &Mission12::m_DoorManImage)
        .field("m_DoorOpenImage", &Mission12::m_DoorOpenImage)
        .field("m_OfficeDoorOpen", &Mission12::m_OfficeDoorOpen)
        .field("m_PoketDoorImage", &Mission12::m_PoketDoorImage)
        .field("m_DemensionTrigger", &Mission12::m_DemensionTrigger)
        .field("m_DemensionDoorImage", &Mission12::m_DemensionDoorImage)
        .field("m_DemensionDoorOpen", &Mission12::m_DemensionDoorOpen)
        .field("m_DemensinOfficeDoor", &Mission12::m_DemensinOfficeDoor)
        .field("m_OfficeDemensionDoorOpen", &Mission12::m_OfficeDemensionDoorOpen)
        .field("m_DemensionManImage", &Mission12::m_DemensionManImage)
        .field("m_SuccessDimensionDoor", &Mission12::m_SuccessDimensionDoor)
        .field("m_SuccessDimensionOpen", &Mission12::m_SuccessDimensionOpen)
        .field("m_SleepDimensionDoor", &Mission12::m_SleepDimensionDoor)
        .field("m_SleepDimensionOpen", &Mission12::m_SleepDimensionOpen)
        .field("m_SleepMan", &Mission12::m_SleepMan)
        .field("m_SuccessMan", &Mission12::m_SuccessMan)
        .field("m_Trigger", &Mission12::m_Trigger)
        .field("m_DoorSprite", &Mission12::m_DoorSprite)
        .field("m_TableManTrans", &Mission12::m_TableManTrans)
        .field("m_FlashManTrans", &Mission12::m_FlashManTrans)
        .field("m_SendManTrans", &Mission12::m_SendManTrans)
        .field("m_PointerTrans", &Mission12::m_PointerTrans)
        .field("m_ManDragonflyTrans", &Mission12::m_ManDragonflyTrans)
        .handler("Btn_Start", &Mission12::Btn_Start)
        .handler("Btn_SetSuccessDimension", &Mission12::Btn_SetSuccessDimension)
        .handler("Btn_SuccessDimensionClick", &Mission12::Btn_SuccessDimensionClick)
        .handler("Btn_GetPoketDoor", &Mission12::Btn_GetPoketDoor)
        .handler("Btn_SetPoketDoor", &Mission12::Btn_SetPoketDoor)
        .handler("Btn_DemensionDoorClick", &Mission12::Btn_DemensionDoorClick)
        .handler("Btn_WindowClick", &Mission12::Btn_WindowClick)
        .handler("Btn_TableClick", &Mission12::Btn_TableClick)
        .handler("Btn_DoorClick", &Mission12::Btn_DoorClick);
}

void Mission12::Btn_Start() {
    BlockInput();
    SetTaps(m_Trigger, false);
    engine::Ref<engine::Image> stand = m_ManStandImage;
    engine::Ref<engine::Image> look = m_ManLookClock;
    // Runs once the clock picture has faded in: input comes back at once, and the two pictures go
    // a second later.
    auto wakeUp = [stand, look] {
        ReleaseInput();
        auto leave = engine::tween::NewSequence();
        leave->AppendInterval(1)->AppendCallback([stand, look] {
            Extension::HideImage(stand.get());
            Extension::HideImage(look.get());
        });
        if (stand) leave->SetTarget(stand.get());
    };
    if (look) {
        Extension::ShowImage(look.get())->OnComplete(wakeUp);
    } else {
        // Without the picture the fade would never end and input would stay blocked.
        engine::LogError("Mission12: no m_ManLookClock");
        wakeUp();
    }

    if (!m_PointerTrans) {
        engine::LogError("Mission12: no clock hand");
        return;
    }
    // 2 s of delay and a 10 s turn of 30 degrees give the player 12 s from the start. If the hand
    // is missing, nothing ends the level by time.
    engine::tween::LocalRotate(m_PointerTrans.get(), {0, 0, -30}, 10, engine::RotateMode::By)
        ->SetDelay(2)
        ->OnComplete([this] { ClockEnd(); });
}

void Mission12::ClockEnd() {
    // A route already under way has blocked input (and stopped the clock); it keeps the ending.
    if (IsInputBlocked() || IsEnded()) return;
    // Blocked here as the routes do it, so that no button starts a second ending during the
    // sequence.
    BlockInput();
    engine::Ref<engine::RectTransform> flash = m_FlashManTrans;
    engine::Ref<engine::RectTransform> send = m_SendManTrans;
    auto run = engine::tween::NewSequence();
    run->Append(ToOffice());
    if (flash) {
        run->Append(engine::tween::Anchor(flash.get(), {69, -265}, 0.5f));
        run->AppendCallback([flash, send] {
            // The messenger leaves the man behind in the office and flies off without him.
            if (flash && send) send->gameObject()->SetParent(flash->gameObject()->parent());
        });
        run->Append(engine::tween::Anchor(flash.get(), {-571, 666}, 1));
    }
    // Without m_FlashManTrans the sequence is just the 0.5 s slide and then the loss.
    run->AppendCallback([this] { OpenWakeWindow(false, false, 1); });
    run->SetTarget(this);
}

void Mission12::StopClock() {
    // Killed without being completed: completing it would run the hand's OnComplete, which is
    // ClockEnd.
    if (m_PointerTrans) engine::tween::Kill(m_PointerTrans.get(), false);
}

engine::TweenPtr Mission12::ToOffice() {
    // The tween is handed back so that callers can place it in their own sequence. m_PanelsTrans
    // is not checked here and has to be set.
    return engine::tween::AnchorX(m_PanelsTrans.get(), kOfficeX, 0.5f);
}

void Mission12::LoseThroughOffice(engine::RectTransform* figure, engine::Vector2 officePos,
                                  std::function<void()> officeChange) {
    auto run = engine::tween::NewSequence();
    engine::Ref<engine::RectTransform> fig = figure;
    // A null figure is allowed: the strip still slides, officeChange runs and the level is lost,
    // after 0.5 s instead of 1.5 s.
    if (fig) {
        run->Append(engine::tween::Scale(fig.get(), 0.f, 0.5f));
        // Moved while its scale is 0, so the jump to officePos is not seen; after the slide it
        // grows back at the new place.
        run->AppendCallback([fig, officePos] {
            if (fig) fig->set_anchoredPosition(officePos);
        });
    }
    run->Append(ToOffice());
    run->AppendCallback(std::move(officeChange));
    if (fig) run->Append(engine::tween::Scale(fig.get(), 1.f, 0.5f));
    run->AppendCallback([this] { OpenWakeWindow(false, false, 1); });
    run->SetTarget(this);
}

void Mission12::Btn_TableClick() {
    BlockInput();
    StopClock();
    Show(m_BedTableOpen);
    Show(ImageOf(m_TableManTrans));
    // The callback holds its own copy of the reference, as it runs about a second after this
    // method has returned.
    engine::Ref<engine::Image> office = m_OfficeTableOpen;
    LoseThroughOffice(m_TableManTrans.get(), {1307, -44}, [office] { Show(office); });
}

void Mission12::Btn_DoorClick() {
    BlockInput();
    StopClock();
    Show(m_DoorOpenImage);
    Show(m_DoorManImage);
    engine::Ref<engine::Image> office = m_OfficeDoorOpen;
    // This route hides its office picture, where the table and dimension door routes show theirs.
    LoseThroughOffice(m_DoorManImage ? m_DoorManImage->rectTransform() : nullptr, {459, 68},
                      [office] { Hide(office); });
}

void Mission12::Btn_DemensionDoorClick() {
    BlockInput();
    StopClock();
    // m_DemensinOfficeDoor shows at once, before the strip slides; m_OfficeDemensionDoorOpen waits
    // for the office to be on screen.
    Show(m_DemensinOfficeDoor);
    Show(m_DemensionDoorOpen);
    Show(m_DemensionManImage);
    engine::Ref<engine::Image> office = m_OfficeDemensionDoorOpen;
    LoseThroughOffice(m_DemensionManImage ? m_DemensionManImage->rectTransform() : nullptr,
                      {623, -204}, [office] { Show(office); });
}

void Mission12::Btn_WindowClick() {
    BlockInput();
    StopClock();
    engine::Ref<engine::RectTransform> fly = m_ManDragonflyTrans;
    auto run = engine::tween::NewSequence();
    if (fly) {
        run->Append(engine::tween::Anchor(fly.get(), {201, 228}, 1));
        // Inserted at 0.5 s for 0.5 s, the shrinking overlaps the second half of the 1 s flight
        // and ends with it. The slide then runs from 1 s to 1.5 s, and the joined flight and
        // growth until 2.5 s.
        run->Insert(0.5f, engine::tween::Scale(fly.get(), 0.f, 0.5f));
        run->AppendCallback([fly] {
            if (fly) fly->set_anchoredPosition({847, 228});
        });
    }
    run->Append(ToOffice());
    if (fly) {
        run->Append(engine::tween::Anchor(fly.get(), {669, -217}, 1));
        run->Join(engine::tween::Scale(fly.get(), 1.f, 1));
    }
    run->AppendCallback([this] { OpenWakeWindow(false, false, 1); });
    run->SetTarget(this);
}

void Mission12::Btn_GetPoketDoor() {
    SetTaps(m_DemensionTrigger, false);
    Extension::HideImage(m_PoketDoorImage.get());
    TakeItem(kPoketDoor, m_DoorSprite);
}

void Mission12::Btn_SetPoketDoor() {
    // Used with the default, the door leaves the bag, unlike the wrench in Mission13, where false
    // keeps it. A door placed here is therefore no longer at hand for Btn_SetSuccessDimension.
    if (UseSelected(kPoketDoor)) Show(m_DemensionDoorImage, true);
}

void Mission12::Btn_SetSuccessDimension() {
    if (UseSelected(kPoketDoor)) Show(m_SuccessDimensionDoor, true);
}

void Mission12::Btn_SuccessDimensionClick() {
    BlockInput();
    StopClock();
    Show(m_SuccessDimensionOpen);
    Show(m_SuccessMan);
    engine::Ref<engine::Image> sleepDoor = m_SleepDimensionDoor;
    engine::Ref<engine::Image> sleepOpen = m_SleepDimensionOpen;
    auto run = engine::tween::NewSequence();
    if (m_SuccessMan)
        run->Append(engine::tween::AnchorX(m_SuccessMan->rectTransform(), -200, 0.5f));
    // With both figures present, m_SuccessMan moves for 0.5 s, the sleeper's doors appear, 1 s
    // passes, m_SleepMan moves for 0.5 s, and at 2 s the doors are hidden and the win is opened. A
    // missing figure takes its 0.5 s out.
    run->AppendCallback([sleepDoor, sleepOpen] {
        Show(sleepDoor);
        Show(sleepOpen);
    });
    run->AppendInterval(1);
    if (m_SleepMan)
        run->Append(engine::tween::Anchor(m_SleepMan->rectTransform(), {2.3f, -53}, 0.5f));
    run->AppendCallback([this, sleepDoor, sleepOpen] {
        Hide(sleepDoor);
        Hide(sleepOpen);
        OpenWakeWindow(true, true, 1);
    });
    run->SetTarget(this);
}
