/*
 * Turns taps on a few props into one win or one loss. Hitting the assistant ends nothing by
 * itself; it sets a flag that the curtain handler reads later. The glass and curtain handlers
 * block input, then share one curtain sequence whose two callbacks swap the pictures while the
 * curtain is shut and start the ending once it is open. Only the curtain after the assistant wins;
 * breaking the glass loses even with the flag set.
 */
#include "game/levels/Mission34.h"

#include <utility>

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

constexpr const char* kHammer = "M34Hummer";

}  // namespace

void Mission34::Describe(engine::ClassBuilder<Mission34>& c) {
    c.field("m_ManWater", &Mission34::m_ManWater)
        .field("m_ManDie", &Mission34::m_ManDie)
        .field("m_ManDoorStand", &Mission34::m_ManDoorStand)
        .field("m_CurtainImage", &Mission34::m_CurtainImage)
        .field("m_DoorOpenImage", &Mission34::m_DoorOpenImage)
        .field("m_GlassBreakImage", &Mission34::m_GlassBreakImage)
        .field("m_WaterImage", &Mission34::m_WaterImage)
        .field("m_AssistantStand", &Mission34::m_AssistantStand)
        .field("m_AssistantHit", &Mission34::m_AssistantHit)
        .field("m_HitAssistant", &Mission34::m_HitAssistant)
        .handler("Btn_GlassClick", &Mission34::Btn_GlassClick)
        .handler("Btn_AssistantClick", &Mission34::Btn_AssistantClick)
        .handler("Btn_CurtainClick", &Mission34::Btn_CurtainClick)
        .handler("Btn_DoorClick", &Mission34::Btn_DoorClick);
}

void Mission34::DrawCurtain(float delay, std::function<void()> closed,
                            std::function<void()> opened) {
    if (!m_CurtainImage) return;
    engine::Image* curtain = m_CurtainImage.get();
    auto draw = engine::tween::NewSequence();
    draw->SetTarget(this);
    // With the 0.25 s delay both callers pass, the curtain is shut at 1.25 s, when `closed` runs,
    // and open again at 2.25 s, when `opened` runs.
    draw->AppendInterval(delay)
        ->Append(engine::tween::Fill(curtain, 1, 1))
        ->AppendCallback(std::move(closed))
        ->Append(engine::tween::Fill(curtain, 0, 1))
        ->AppendCallback(std::move(opened));
}

void Mission34::EscapeThroughDoor() {
    auto out = engine::tween::NewSequence();
    out->SetTarget(this);
    out->AppendInterval(0.5f)->AppendCallback([this] {
        Show(m_ManDoorStand);
        if (m_DoorOpenImage) m_DoorOpenImage->set_color({1, 1, 1, 1});
        OpenWakeWindow(false, false, 1);
    });
}

void Mission34::Btn_AssistantClick() {
    // A tap without the hammer selected changes nothing. Input stays open after the hit, because
    // the player still has to tap the curtain.
    if (!UseSelected(kHammer)) return;
    Hide(m_AssistantStand, false);
    Show(m_AssistantHit);
    m_HitAssistant = true;
}

void Mission34::Btn_GlassClick() {
    if (!UseSelected(kHammer)) return;
    BlockInput();
    Show(m_GlassBreakImage);
    // The water drains over 2 s alongside the curtain and nothing waits for it; it is gone just
    // before the curtain is open again at 2.25 s.
    if (m_WaterImage) engine::tween::Fill(m_WaterImage.get(), 0, 2);
    DrawCurtain(
        0.25f, [this] { Hide(m_ManWater, false); }, [this] { EscapeThroughDoor(); });
}

void Mission34::Btn_CurtainClick() {
    BlockInput();
    if (m_HitAssistant) {
        DrawCurtain(
            0.25f,
            [this] {
                // The swap belongs in the `closed` callback: the full curtain hides the moment
                // when one picture replaces the other.
                Hide(m_ManWater, false);
                Show(m_ManDie);
            },
            [this] { OpenWakeWindow(true, true, 1); });
        return;
    }
    DrawCurtain(
        0.25f, [this] { Hide(m_ManWater, false); }, [this] { EscapeThroughDoor(); });
}

void Mission34::Btn_DoorClick() {}
