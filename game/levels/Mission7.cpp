/*
 * Plays a card shuffle that can be won only with the help of an eye. Btn_OpenEye works in two
 * taps: the first shows the eye, the second sets m_eyeOpen, makes the cards see-through and stops
 * the tilt watch. From then on Btn_PokerClick accepts the winning card. Until then every card
 * loses, and so does a sudden tilt once the shuffle has ended.
 */
#include "game/levels/Mission7.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// A rise of the y acceleration by this much between two fixed steps is a sudden tilt.
constexpr float kTiltRise = 0.5f;
// The card the grandmother stands behind once the shuffle is done.
constexpr int kWinningCard = 2;
constexpr float kSeeThroughAlpha = 0.75f;

}  // namespace

void Mission7::Describe(engine::ClassBuilder<Mission7>& c) {
    c.field("m_Pokers", &Mission7::m_Pokers)
        .field("m_DownPokers", &Mission7::m_DownPokers)
        .field("m_GirlImages", &Mission7::m_GirlImages)
        .field("m_Trigger", &Mission7::m_Trigger)
        .field("m_GrandMonSprite", &Mission7::m_GrandMonSprite)
        .field("m_EyeImages", &Mission7::m_EyeImages)
        .field("m_EyeTag", &Mission7::m_EyeTag)
        .handler("Btn_Start", &Mission7::Btn_Start)
        .handler("Btn_PokerClick", &Mission7::Btn_PokerClick)
        .handler("Btn_OpenEye", &Mission7::Btn_OpenEye);
}

void Mission7::Btn_Start() {
    BlockInput();
    SetTaps(m_Trigger, false);
    auto shuffle = engine::tween::NewSequence();
    shuffle->SetTarget(this);
    // Cards the eye has already seen through stand up see-through.
    const float standing = m_eyeOpen ? kSeeThroughAlpha : 1.0f;
    for (auto& down : m_DownPokers)
        if (down) shuffle->Insert(0, engine::tween::Fade(down.get(), 0, 0.1f));
    for (auto& poker : m_Pokers)
        if (poker) shuffle->Insert(0, engine::tween::Fade(poker.get(), standing, 0.1f));
    const float moves = 0.1f + 1.0f;
    shuffle->InsertCallback(moves, [this] { Hide(At(m_GirlImages, 1)); });
    if (auto* card = RectOf(At(m_Pokers, 1)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, -200, 0.25f));
    if (auto* card = RectOf(At(m_Pokers, 2)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 0, 0.25f));
    if (auto* card = RectOf(At(m_Pokers, 0)))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 200, 0.5f));
    // Card 0 has the longest slide, 0.5, so this runs at 1.1 + 0.5 = 1.6 seconds, when all three
    // cards have stopped.
    shuffle->InsertCallback(moves + 0.5f, [this] {
        for (auto& girl : m_GirlImages)
            Show(girl);
        ReleaseInput();
        // Starts the tilt watch only if the eye is still unopened. A plain false would let a tilt
        // lose the level for a player who opened the eye before the shuffle.
        m_open = m_eyeOpen;
    });
}

void Mission7::Btn_OpenEye() {
    if (!m_showYZB) {
        for (auto& eye : m_EyeImages)
            Show(eye);
        Show(m_EyeTag);
        m_showYZB = true;
        return;
    }
    Extension::HideImage(m_EyeTag.get(), false);
    // This index counts girls, not cards: after the shuffle girl 1 is the one behind card 2, which
    // Btn_PokerClick accepts.
    SetPicture(At(m_GirlImages, 1), m_GrandMonSprite);
    m_eyeOpen = true;
    m_open = true;
    for (auto& poker : m_Pokers)
        if (poker) engine::tween::Fade(poker.get(), kSeeThroughAlpha, 1);
}

void Mission7::Btn_PokerClick(int index) {
    BlockInput();
    bool win = false;
    // Without the opened eye even card 2 loses. The tag's taps go as well, so the eye cannot be
    // opened once the loss is settled.
    if (m_eyeOpen) {
        win = index == kWinningCard;
    } else {
        SetTaps(m_EyeTag, false);
    }
    m_open = true;
    OpenWakeWindow(win, win, 1);
    for (auto& poker : m_Pokers)
        SetTaps(poker, false);
    Hide(At(m_Pokers, index));
    Show(At(m_DownPokers, index));
}

void Mission7::FixedUpdate() {
    if (m_open) return;
    const float y = engine::Input::acceleration().y;
    // A rise of exactly 0.5 already counts: from -0.75 to -0.25 the difference is -0.5, which is
    // not above -0.5, so the ending starts.
    if (m_lastY - y > -kTiltRise) {
        m_lastY = y;
        return;
    }
    m_open = true;
    BlockInput();
    After(1.0f, [this] {
        for (auto& girl : m_GirlImages)
            if (girl) girl->SetNativeSize();
        for (auto& poker : m_Pokers)
            Hide(poker, false);
        for (auto& down : m_DownPokers)
            Show(down);
        OpenWakeWindow(false, false, 1);
    });
}
