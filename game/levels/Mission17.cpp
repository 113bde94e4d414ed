#include "game/levels/Mission17.h"

#include <string>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/Window_Bag.h"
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

void Mission17::StartCountdown() {
    // Both starts run on the level under one name, so the bomb stops whichever is running.
    engine::StartRoutine(this, Delay(), kCountdown);
}

void Mission17::Btn_Start() {
    if (m_Trigger) m_Trigger->set_raycastTarget(false);
    StartCountdown();
}

engine::Routine Mission17::Delay() {
    while (m_Timer > 0) {
        co_await engine::WaitForSeconds(1);
        --m_Timer;
        if (m_Text) m_Text->set_text(std::to_string(m_Timer));
    }
    Explode();
}

void Mission17::Explode() {
    BlockInput();
    if (m_BoomBreakImage) Extension::Visiable(m_BoomBreakImage.get());
    OpenWakeWindow(false, false, 1);
}

void Mission17::Btn_GetSaw() {
    if (m_SawImage) Extension::HideImage(m_SawImage.get(), false);
    if (m_Bag) m_Bag->GetItem(ItemInfo("Saw", m_SawSprite, ItemType::Normal, nullptr), true);
}

void Mission17::Btn_GetAxe() {
    if (m_AxeImage) Extension::HideImage(m_AxeImage.get(), false);
    if (m_Bag) m_Bag->GetItem(ItemInfo("Axe", m_AxeSprite, ItemType::Normal, nullptr), true);
}

void Mission17::Btn_DropWindow() {
    if (!m_Bag || !m_Bag->IsSelect("Boom")) return;
    m_Bag->UseItem(true);
    engine::Image* bomb = m_BoomImage.get();
    if (!bomb) return;
    Extension::Visiable(bomb);
    if (m_Text) Extension::Visiable(m_Text.get());
    engine::RectTransform* rect = bomb->rectTransform();
    auto throwOut = engine::tween::NewSequence();
    throwOut->Append(engine::tween::Anchor(rect, {-32, 320}, 0.5f))
        ->Join(engine::tween::Scale(rect, 0.0f, 0.5f))
        ->AppendInterval(0.5f);
    throwOut->SetLoops(2, engine::LoopType::Yoyo);
    throwOut->SetTarget(this);
    throwOut->OnComplete([this] {
        StartCountdown();
        if (m_BoomImage) m_BoomImage->set_raycastTarget(true);
    });
}

void Mission17::Btn_CompleteLine() {
    if (m_BoomLineBreakImage) Extension::InVisiable(m_BoomLineBreakImage.get(), false);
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
    m_Timer += engine::Time::deltaTime();
    if (m_Timer < kHoldSeconds) return;
    engine::StopAllRoutines(level);
    if (level->m_BoomImage) level->m_BoomImage->set_raycastTarget(false);
    if (level->m_BoomLineCompleteImage) Extension::Visiable(level->m_BoomLineCompleteImage.get());
    if (level->m_BoomLineBreakImage) Extension::Visiable(level->m_BoomLineBreakImage.get(), true);
    m_IsDown = false;
}

void Boom::OnPointerUp(engine::PointerEventData&) {
    const bool shortPress = m_IsDown;
    m_IsDown = false;
    Mission17* level = m_Mission.get();
    // After the countdown's blast a release must not pocket the bomb or end the level again.
    if (!shortPress || !level || level->IsEnded()) return;
    engine::StopAllRoutines(level);
    Window_Bag* bag = level->m_Bag.get();
    if (bag && (bag->IsSelect("Axe") || bag->IsSelect("Saw"))) {
        bag->UseItem(true);
        BlockInput();
        if (level->m_BoomBreakImage) Extension::Visiable(level->m_BoomBreakImage.get());
        level->OpenWakeWindow(false, false, 1);
    } else {
        if (bag)
            bag->GetItem(ItemInfo("Boom", level->m_BoomSprite, ItemType::Normal, nullptr), true);
        if (level->m_BoomImage) Extension::HideImage(level->m_BoomImage.get(), false);
        if (level->m_Text) Extension::HideText(level->m_Text.get());
    }
    m_Timer = 0;
}
