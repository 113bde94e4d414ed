/*
 * Decides what each item does to the man. A tap on him spends the selected item: the rope only
 * ties him, while the brick, the ball and the flower go to Throw, which flies the object up at him
 * and settles win or loss when it lands. The two taps are linked by m_ManRoped, so the rope has to
 * come before the brick. The ball can be taken as an item or, with the brick selected, burst to
 * bring out the rope.
 */
#include "game/levels/Mission24.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// Seconds an object is in the air, and also the time the brick or the ball takes to shrink away
// after a losing hit.
constexpr float kFlight = 0.5f;
constexpr float kEndDelay = 1;

}  // namespace

void Mission24::Describe(engine::ClassBuilder<Mission24>& c) {
    c.field("m_ManImage", &Mission24::m_ManImage)
        .field("m_ManDownImage", &Mission24::m_ManDownImage)
        .field("m_ManRopedImage", &Mission24::m_ManRopedImage)
        .field("m_ManFlowerImage", &Mission24::m_ManFlowerImage)
        .field("m_ManHitedImage", &Mission24::m_ManHitedImage)
        .field("m_SoccerImage", &Mission24::m_SoccerImage)
        .field("m_SoccerBreakImage", &Mission24::m_SoccerBreakImage)
        .field("m_RopeImage", &Mission24::m_RopeImage)
        .field("m_FlowerImage", &Mission24::m_FlowerImage)
        .field("m_BrickImage", &Mission24::m_BrickImage)
        .field("m_SoccerSprite", &Mission24::m_SoccerSprite)
        .field("m_ManRoped", &Mission24::m_ManRoped)
        .handler("Btn_GetSoccer", &Mission24::Btn_GetSoccer)
        .handler("Btn_ManClick", &Mission24::Btn_ManClick);
}

void Mission24::Btn_GetSoccer() {
    if (!m_Bag) return;
    // The brick is still needed for the winning throw after it bursts the ball, so this asks with
    // Selected, not with the UseSelected that spends an item on the man.
    if (Selected("M24Brick")) {
        // Unlike a ball that was taken, a burst one gives up its taps, so it can be neither burst
        // nor taken again.
        Extension::HideImage(m_SoccerImage.get(), false);
        Extension::ShowImage(m_SoccerBreakImage.get());
        Extension::ShowImage(m_RopeImage.get(), true);
        return;
    }
    // The ball only fades: its place keeps its taps, so the brick can still burst it (and free
    // the rope inside) after the ball was taken; switching them off here left only losses.
    Extension::HideImage(m_SoccerImage.get());
    TakeItem("M24Soccer", m_SoccerSprite);
}

void Mission24::Btn_ManClick() {
    if (UseSelected("M24Brick")) {
        // The result comes only when the object lands, half a second later; a second throw in
        // between could end the level twice.
        BlockInput();
        Throw(Thrown::Brick);
    } else if (UseSelected("M24Soccer")) {
        BlockInput();
        Throw(Thrown::Soccer);
    } else if (UseSelected("M24Flower")) {
        BlockInput();
        Throw(Thrown::Flower);
    } else if (UseSelected("M24Rope")) {
        // Tying him ends nothing, so input stays open for the brick.
        m_ManRoped = true;
        Extension::HideImage(m_ManImage.get());
        Extension::HideImage(m_ManFlowerImage.get());
        Extension::ShowImage(m_ManRopedImage.get());
    }
}

void Mission24::Throw(Thrown what) {
    engine::Image* object = what == Thrown::Brick    ? m_BrickImage.get()
                            : what == Thrown::Soccer ? m_SoccerImage.get()
                                                     : m_FlowerImage.get();
    engine::RectTransform* rect = object ? object->rectTransform() : nullptr;
    if (!rect) return;
    // Every throw starts centred and 850 units below the anchor, wherever the picture was before;
    // the flight then changes only the height, up to 312.
    rect->set_anchoredPosition({0, -850});
    // The ball may still be fading out from being taken.
    engine::tween::Kill(object);
    // Restores full opacity after a fade. The kill has to come first, or a fade still running
    // would write its own alpha over this one.
    object->set_color({1, 1, 1, 1});
    const bool roped = m_ManRoped;
    auto flight = engine::tween::AnchorY(rect, 312, kFlight);
    flight->OnComplete([this, what, roped, object, rect] {
        // The one winning case. A brick at a free man falls through to the last branch and loses
        // like the ball.
        if (what == Thrown::Brick && roped) {
            Extension::HideImage(m_ManRopedImage.get());
            Extension::HideImage(object);
            Extension::ShowImage(m_ManHitedImage.get());
            OpenWakeWindow(true, true, kEndDelay);
            return;
        }
        if (what == Thrown::Flower) {
            Extension::HideImage(m_ManImage.get());
            Extension::HideImage(m_ManRopedImage.get());
            Extension::ShowImage(m_ManFlowerImage.get());
            Extension::HideImage(object);
        } else {
            Extension::HideImage(m_ManImage.get());
            Extension::ShowImage(m_ManDownImage.get());
            // The shrink takes 0.5 s and the window is given a delay of 1 s, so the object is gone
            // before the level closes.
            engine::tween::Scale(rect, 0, kFlight);
        }
        OpenWakeWindow(false, false, kEndDelay);
    });
}
