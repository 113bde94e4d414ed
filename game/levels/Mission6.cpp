/*
 * Plays a card shuffle, then waits for a card tap, which loses, or a sudden tilt, which wins. The
 * flag m_open holds the tilt watch off: the end of Btn_Start's sequence clears it in the same
 * callback that releases input, and either ending sets it again so the other cannot follow.
 */
#include "game/levels/Mission6.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

namespace {

// A rise of the y acceleration by this much between two fixed steps is a sudden tilt.
constexpr float kTiltRise = 0.5f;

}  // namespace

void Mission6::Describe(engine::ClassBuilder<Mission6>& c) {
    c.field("m_Pokers", &Mission6::m_Pokers)
        .field("m_DownPokers", &Mission6::m_DownPokers)
        .field("m_GirlImages", &Mission6::m_GirlImages)
        .field("m_Trigger", &Mission6::m_Trigger)
        .field("m_GrandMonSprite", &Mission6::m_GrandMonSprite)
        .handler("Btn_Start", &Mission6::Btn_Start)
        .handler("Btn_PokerClick", &Mission6::Btn_PokerClick);
}

void Mission6::Btn_Start() {
    auto shuffle = engine::tween::NewSequence();
    shuffle->SetTarget(this);
    BlockInput();
    SetTaps(m_Trigger, false);
    for (auto& down : m_DownPokers)
        if (down) shuffle->Insert(0, engine::tween::Fade(down.get(), 0, 0.1f));
    for (auto& poker : m_Pokers)
        if (poker) shuffle->Insert(0, engine::tween::Fade(poker.get(), 1, 0.1f));
    // The cards stand for a second before they move.
    const float moves = 0.1f + 1.0f;
    shuffle->InsertCallback(moves, [this] { Hide(At(m_GirlImages, 1)); });
    if (auto* card = RectOf(At(m_Pokers, 1)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, -200, 0.5f)->SetDelay(0.25f));
    if (auto* card = RectOf(At(m_Pokers, 2)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 0, 0.5f)->SetDelay(0.25f));
    if (auto* card = RectOf(At(m_Pokers, 0)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 200, 1)->SetDelay(0.25f));
    // Timed by the slowest card. Card 0 waits 0.25 and slides for 1, so from 1.1 this falls at
    // 2.35 seconds; cards 1 and 2 have stopped at 1.85.
    shuffle->InsertCallback(moves + 0.25f + 1.0f, [this] {
        for (auto& girl : m_GirlImages)
            Show(girl);
        ReleaseInput();
        m_open = false;
    });
}

void Mission6::Btn_PokerClick(int index) {
    BlockInput();
    m_open = true;
    Hide(At(m_Pokers, index));
    Show(At(m_DownPokers, index));
    for (auto& poker : m_Pokers)
        SetTaps(poker, false);
    OpenWakeWindow(false, false, 1);
}

void Mission6::FixedUpdate() {
    if (m_open) return;
    const float y = engine::Input::acceleration().y;
    // Holds while the rise is under 0.5. Going from -0.9 to -0.6 gives -0.3, so the value is
    // stored; from -0.9 to -0.3 gives -0.6 and counts as the tilt. A slow tilt carries m_lastY
    // along and does not trigger.
    if (m_lastY - y > -kTiltRise) {
        m_lastY = y;
        return;
    }
    // Set before the one-second wait, or a further jolt during it could start the ending again.
    m_open = true;
    BlockInput();
    After(1.0f, [this] {
        for (auto& girl : m_GirlImages)
            SetPicture(girl, m_GrandMonSprite);
        for (auto& poker : m_Pokers)
            Hide(poker, false);
        for (auto& down : m_DownPokers)
            Show(down);
        OpenWakeWindow(true, true, 1);
    });
}
