/*
 * Runs a storm as a race between a two-second cloud drift and the player's taps. Btn_Start
 * launches the drift; if it completes, the storm plays its own losing sequence. Btn_AntennaClick,
 * Btn_TreeClick and Btn_ManClick cancel the drift through StopStorm, which also blocks input, and
 * play their own sequences, of which just the kite one wins. FlashTo supplies the lightning's
 * movement in all four endings.
 */
#include "game/levels/Mission19.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"

using Korvane::Core::Extension;

namespace {

constexpr float kCloudDrift = 2.0f;
constexpr float kStrike = 0.4f;
constexpr float kLoseDelay = 1.0f;
constexpr float kWinDelay = 1.0f;

}  // namespace

void Mission19::Describe(engine::ClassBuilder<Mission19>& c) {
    c.field("m_ManStand", &Mission19::m_ManStand)
        .field("m_ManFly", &Mission19::m_ManFly)
        .field("m_FireTree", &Mission19::m_FireTree)
        .field("m_Flash", &Mission19::m_Flash)
        .field("m_KiteImage", &Mission19::m_KiteImage)
        .field("m_Trigger", &Mission19::m_Trigger)
        .field("m_KiteSprite", &Mission19::m_KiteSprite)
        .field("m_ManFlyFire", &Mission19::m_ManFlyFire)
        .field("m_Clound", &Mission19::m_Clound)
        .field("m_Antenna", &Mission19::m_Antenna)
        .handler("Btn_Start", &Mission19::Btn_Start)
        .handler("Btn_GetKite", &Mission19::Btn_GetKite)
        .handler("Btn_AntennaClick", &Mission19::Btn_AntennaClick)
        .handler("Btn_TreeClick", &Mission19::Btn_TreeClick)
        .handler("Btn_ManClick", &Mission19::Btn_ManClick);
}

engine::TweenPtr Mission19::FlashTo(engine::Transform* target, float duration) {
    engine::RectTransform* flash = RectOf(m_Flash);
    // Callers chain on the result without a null test, so a missing flash or target still goes
    // through Move with the same duration.
    if (!flash || !target) return engine::tween::Move(nullptr, {}, duration);
    return engine::tween::Move(flash, target->position(), duration);
}

void Mission19::StopStorm() {
    // Killing the drift keeps its completion callback from running, so the storm's ending cannot
    // follow the player's. The handle is empty when the player acts before Btn_Start.
    if (m_CloudTween) m_CloudTween->Kill();
    BlockInput();
}

void Mission19::Btn_Start() {
    SetTaps(m_Trigger, false);
    if (!m_Clound) return;
    m_CloudTween = engine::tween::AnchorX(m_Clound.get(), 0, kCloudDrift);
    m_CloudTween->OnComplete([this] { StrikeTreeThenAntenna(); });
}

void Mission19::StrikeTreeThenAntenna() {
    BlockInput();
    Show(m_Flash);
    auto storm = engine::tween::NewSequence();
    storm->Append(FlashTo(RectOf(m_FireTree), kStrike));
    storm->AppendCallback([this] {
        Show(m_FireTree);
        // Puts the flash back at its anchored origin before the next tween is made, so the second
        // strike sets out from there and not from the tree.
        if (engine::RectTransform* flash = RectOf(m_Flash)) flash->set_anchoredPosition({0, 0});
        auto toAntenna = FlashTo(m_Antenna.get(), kStrike);
        toAntenna->OnComplete([this] {
            Hide(m_Flash);
            OpenWakeWindow(false, false, kLoseDelay);
        });
    });
    storm->SetTarget(this);
}

void Mission19::Btn_AntennaClick() {
    StopStorm();
    engine::RectTransform* man = RectOf(m_ManStand);
    auto climb = engine::tween::NewSequence();
    climb->Append(engine::tween::Fade(m_ManStand.get(), 0, 0.25f));
    climb->AppendCallback([man] {
        if (man) man->set_anchoredPosition({-136, 151});
    });
    climb->Append(engine::tween::Fade(m_ManStand.get(), 1, 0.25f));
    // The flash lights up a moment before it leaves the cloud.
    const float struck = 0.5f;
    // Times count from the start of the sequence. The two fades take 0.5 s, so the flash lights at
    // 1.4 s, leaves at 1.5 s and lands at 1.9 s, when the closing callback runs. If the fades
    // change length, struck has to change with them.
    climb->Insert(struck + 0.9f, engine::tween::Fade(m_Flash.get(), 1, 0.1f));
    climb->Insert(struck + 1.0f, FlashTo(RectOf(m_FireTree), kStrike));
    climb->AppendCallback([this] {
        Hide(m_Flash);
        Show(m_FireTree);
        OpenWakeWindow(false, false, kLoseDelay);
    });
    climb->SetTarget(this);
}

void Mission19::Btn_TreeClick() {
    StopStorm();
    auto walk = engine::tween::NewSequence();
    walk->Append(engine::tween::Anchor(RectOf(m_ManStand), {198, -256}, 0.5f));
    // Has to equal the walk's duration above. The flash then lights at 1.4 s and travels to the
    // antenna from 1.5 s to 1.9 s.
    const float arrived = 0.5f;
    walk->Insert(arrived + 0.9f, engine::tween::Fade(m_Flash.get(), 1, 0.1f));
    walk->Insert(arrived + 1.0f, FlashTo(m_Antenna.get(), kStrike));
    walk->AppendCallback([this] {
        Hide(m_Flash);
        OpenWakeWindow(false, false, kLoseDelay);
    });
    walk->SetTarget(this);
}

void Mission19::Btn_ManClick() {
    // Tested before StopStorm, so a tap without the kite selected leaves the cloud drifting and
    // input open.
    if (!UseSelected("Kite")) return;
    StopStorm();
    Hide(m_ManStand, false);
    Show(m_ManFly);
    auto lift = engine::tween::NewSequence();
    lift->Append(engine::tween::AnchorY(RectOf(m_ManFly), 80, 1));
    lift->AppendCallback([this] {
        Show(m_Flash);
        // The man's place is read once he is up, not when the lift began.
        auto strike = FlashTo(RectOf(m_ManFly), kStrike);
        strike->OnComplete([this] {
            Hide(m_Flash);
            if (m_ManFly) m_ManFly->sprite = m_ManFlyFire;
            OpenWakeWindow(true, true, kWinDelay);
        });
    });
    lift->SetTarget(this);
}

void Mission19::Btn_GetKite() {
    Extension::HideImage(m_KiteImage.get(), false);
    // The key has to match the one Btn_ManClick asks for, or the kite could not be used on the
    // man.
    TakeItem("Kite", m_KiteSprite);
}
