/*
 * Runs a bomb countdown as a routine on the level, while the Boom component turns presses on the
 * bomb into actions. A short press stops the routine and either pockets the bomb or, with a tool
 * selected, sets it off; a full hold stops it and brings up the wire, whose handler wins. Throwing
 * the pocketed bomb out of the window brings it back and restarts the routine. Level and bomb each
 * have an m_Timer: seconds left in the first, seconds held in the second.
 */
#include "game/levels/Mission17.h"

#include <string>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/engine.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr const char* kCountdown = "Delay";
constexpr float kHoldSeconds = 2.0f;

}  // namespace

void Mission17::Describe(engine::ClassBuilder<Mission17>& c) {
    c.field("m_Text", &Mission17::m_Text)
        .field("m_Trigger", &Mission17::m_Trigger)
        .field("m_BoomImage", &Mission17::m_BoomImage)
        .field("m_BoomBreakImage", &Mission17::m_BoomBreakImage)
        .field("m_BoomLineCompleteImage", &Mission17::m_BoomLineCompleteImage)
        .field("m_BoomLineBreakImage", &Mission17::m_BoomLineBreakImage)
        .field("m_SawImage", &Mission17::m_SawImage)
        .field("m_AxeImage", &Mission17::m_AxeImage)
        .field("m_BoomEffectTrans", &Mission17::m_BoomEffectTrans)
        .field("m_SawSprite", &Mission17::m_SawSprite)
        .field("m_AxeSprite", &Mission17::m_AxeSprite)
        .field("m_BoomSprite", &Mission17::m_BoomSprite)
        .field("m_Timer", &Mission17::m_Timer)
        .handler("Btn_Start", &Mission17::Btn_Start)
        .handler("Btn_GetSaw", &Mission17::Btn_GetSaw)
        .handler("Btn_GetAxe", &Mission17::Btn_GetAxe)
        .handler("Btn_DropWindow", &Mission17::Btn_DropWindow)
        .handler("Btn_CompleteLine", &Mission17::Btn_CompleteLine);
}

// m_Timer isn't reset, so a bomb pocketed with 3 left goes on from 3 when it flies back in.
void Mission17::StartCountdown() {
    // Both starts run on the level under one name, so the bomb stops whichever is running.
    engine::StartRoutine(this, Delay(), kCountdown);
}

void Mission17::Btn_Start() {
    SetTaps(m_Trigger, false);
    StartCountdown();
}

engine::Routine Mission17::Delay() {
    while (m_Timer > 0) {
        // The wait comes before the decrement: from 5, the text shows 4 after one second and 0
        // after five, and the blast follows at once. A stopped countdown loses the part of the
        // second already waited.
        co_await engine::WaitForSeconds(1);
        --m_Timer;
        if (m_Text) m_Text->set_text(std::to_string(m_Timer));
    }
    Explode();
}

void Mission17::Explode() {
    BlockInput();
    Show(m_BoomBreakImage);
    OpenWakeWindow(false, false, 1);
}

void Mission17::Btn_GetSaw() {
    Extension::HideImage(m_SawImage.get(), false);
    TakeItem("Saw", m_SawSprite);
}

void Mission17::Btn_GetAxe() {
    Extension::HideImage(m_AxeImage.get(), false);
    TakeItem("Axe", m_AxeSprite);
}

void Mission17::Btn_DropWindow() {
    if (!UseSelected("Boom")) return;
    engine::Image* bomb = m_BoomImage.get();
    if (!bomb) return;
    Show(bomb);
    Show(m_Text);
    engine::RectTransform* rect = bomb->rectTransform();
    auto throwOut = engine::tween::NewSequence();
    throwOut->Append(engine::tween::Anchor(rect, {-32, 320}, 0.5f))
        ->Join(engine::tween::Scale(rect, 0.0f, 0.5f))
        ->AppendInterval(0.5f);
    // The second loop plays the first backwards: half a second out, a full second away, half a
    // second back. The bomb thus ends at its old place and size before the clock restarts.
    throwOut->SetLoops(2, engine::LoopType::Yoyo);
    throwOut->SetTarget(this);
    throwOut->OnComplete([this] {
        StartCountdown();
        SetTaps(m_BoomImage, true);
    });
}

void Mission17::Btn_CompleteLine() {
    Hide(m_BoomLineBreakImage, false);
    BlockInput();
    if (m_BoomEffectTrans) engine::tween::Scale(m_BoomEffectTrans.get(), 1.0f, 0.1f);
    OpenWakeWindow(true, true, 1);
}

// ---- Boom ----

void Boom::Describe(engine::ClassBuilder<Boom>& c) {
    c.field("m_Mission", &Boom::m_Mission)
        .field("m_IsDown", &Boom::m_IsDown)
        .field("m_Timer", &Boom::m_Timer);
}

void Boom::OnPointerDown(engine::PointerEventData&) {
    m_IsDown = true;
}

void Boom::Update() {
    if (!m_IsDown) return;
    Mission17* level = m_Mission.get();
    // A finger still down when the level has ended changes nothing any more.
    if (!level || level->IsEnded()) {
        m_IsDown = false;
        return;
    }
    // The countdown keeps running during the hold, so a press begun with one second left ends in
    // the blast.
    m_Timer += engine::Time::deltaTime();
    if (m_Timer < kHoldSeconds) return;
    // Without this the countdown would still reach Explode while the wire is showing.
    engine::StopAllRoutines(level);
    SetTaps(level->m_BoomImage, false);
    Show(level->m_BoomLineCompleteImage);
    Show(level->m_BoomLineBreakImage, true);
    // Tells OnPointerUp that this press is used up, so letting go doesn't pocket the bomb.
    m_IsDown = false;
}

void Boom::OnPointerUp(engine::PointerEventData&) {
    // Update clears the flag at two seconds, so if it is still set the finger was lifted early.
    const bool shortPress = m_IsDown;
    m_IsDown = false;
    Mission17* level = m_Mission.get();
    // After the countdown's blast a release must not pocket the bomb or end the level again.
    if (!shortPress || !level || level->IsEnded()) return;
    // Comes before both outcomes, or a pocketed bomb would still go off in the bag.
    engine::StopAllRoutines(level);
    if (level->UseSelected("Axe") || level->UseSelected("Saw")) {
        BlockInput();
        Show(level->m_BoomBreakImage);
        level->OpenWakeWindow(false, false, 1);
    } else {
        level->TakeItem("Boom", level->m_BoomSprite);
        Extension::HideImage(level->m_BoomImage.get(), false);
        Extension::HideText(level->m_Text.get());
    }
    // Presses must not add up: two of 1.2 s would otherwise pass as a full hold.
    m_Timer = 0;
}
