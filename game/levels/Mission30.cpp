/*
 * Runs two rival ways to end the level: taps on signs, which play a prank and pass false to
 * OpenWakeWindow, and a three-finger press found by polling the touches, which passes true. Both
 * test m_Decided first and set it before starting their animation, so one outcome shuts out the
 * other. The pictures for the outcomes sit in one list, read through Final.
 */
#include "game/levels/Mission30.h"

#include <array>
#include <string>

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

namespace {

constexpr int kExplosion = 3;

// The band of the ground the three marks lie in, and each mark's open interval of x.
constexpr float kBandTop = -90;
constexpr float kBandBottom = -190;
struct Zone {
    float left;
    float right;
};
// The intervals have gaps between them, so one finger can mark one zone at most: x = -150 marks
// the first, x = -100 none.
constexpr std::array<Zone, 3> kZones{{{-207, -112}, {-77, 20}, {58, 152}}};

void Shake(engine::Image* image, float seconds) {
    if (image) engine::tween::ShakeAnchor(image->rectTransform(), seconds, 2, 50, 90, false, true);
}

}  // namespace

void Mission30::Describe(engine::ClassBuilder<Mission30>& c) {
    c.field("m_Finals", &Mission30::m_Finals)
        .field("m_Rocket", &Mission30::m_Rocket)
        .field("m_BoomEffect", &Mission30::m_BoomEffect)
        .field("m_BoomTrans", &Mission30::m_BoomTrans)
        .field("m_Parent", &Mission30::m_Parent)
        .field("m_StoneTrans", &Mission30::m_StoneTrans)
        .handler("Btn_SignClick", &Mission30::Btn_SignClick);
}

engine::Image* Mission30::Final(int index) const {
    return At(m_Finals, index);
}

// The marks are read straight from the touches, so the input mask doesn't stop them; once
// the outcome is decided the poll stops, so fingers held on or pressed during a prank can't
// end the level a second time.
void Mission30::Update() {
    if (m_Decided || IsEnded()) return;
    int down = 0;
    std::array<bool, kZones.size()> marked{};
    for (int i = 0; i < engine::Input::touchCount(); ++i) {
        const engine::Touch touch = engine::Input::GetTouch(i);
        // A finger lifted in this frame is still in the list but no longer counts as held.
        if (touch.phase == engine::TouchPhase::Ended || touch.phase == engine::TouchPhase::Canceled)
            continue;
        ++down;
        engine::Vector2 p;
        if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(m_Parent.get(),
                                                                       touch.position, &p))
            return;
        // One finger outside the band spoils the whole frame, even with the marks covered by
        // others. Unlike the x intervals, the band includes its edges, so y = -90 passes.
        if (p.y > kBandTop || p.y < kBandBottom) return;
        // Every mark is an open interval: a finger on a mark's very edge doesn't count.
        for (std::size_t z = 0; z < kZones.size(); ++z)
            if (p.x > kZones[z].left && p.x < kZones[z].right) marked[z] = true;
    }
    // Exactly three: a fourth finger in the band blocks the explosion too. Two fingers on one mark
    // leave another uncovered, which the loop below catches.
    if (down != 3) return;
    for (bool m : marked)
        if (!m) return;
    Explode();
}

void Mission30::Explode() {
    m_Decided = true;
    BlockInput();
    if (m_BoomTrans) engine::tween::Scale(m_BoomTrans.get(), 1.0f, 0.2f);
    Show(Final(kExplosion), false);
    OpenWakeWindow(true, true, 0.5f);
}

void Mission30::Btn_SignClick(int index) {
    if (m_Decided || IsInputBlocked()) return;
    // Tested before m_Decided is set, so an unknown index leaves the level open to play.
    if (!Final(index)) {
        engine::LogWarning("Mission30: no prank for sign " + std::to_string(index));
        return;
    }
    m_Decided = true;
    BlockInput();
    if (index == 0) {
        engine::Image* rocket = m_Rocket.get();
        if (!rocket) return;
        engine::tween::AnchorY(rocket->rectTransform(), 0, 0.5f)->OnComplete([this] {
            Hide(m_Rocket, false);
            Show(m_BoomEffect, false);
            Show(Final(0), false);
            Shake(m_BoomEffect.get(), 1);
            OpenWakeWindow(false, false, 1);
        });
        return;
    }
    if (index == 1) {
        for (const auto& stone : m_StoneTrans) {
            engine::RectTransform* rect = stone.get();
            if (!rect) continue;
            // Both offsets are negated, so stones move left and down; draws of 100 and 200 shift
            // one by (-100, -200) from where it is.
            const engine::Vector2 by{-static_cast<float>(LevelRandom::Range(100, 392)),
                                     -static_cast<float>(LevelRandom::Range(200, 400))};
            engine::tween::Anchor(rect, rect->anchoredPosition() + by,
                                  LevelRandom::Range(0.5f, 1.0f));
        }
        // Half a second is the shortest stone flight, so slower stones may still be moving when
        // the picture appears.
        After(0.5f, [this] {
            Show(Final(1), false);
            Shake(Final(1), 1);
            OpenWakeWindow(false, false, 1);
        });
        return;
    }
    Show(Final(index), false);
    Shake(Final(index), 2);
    After(1.0f, [this] { OpenWakeWindow(false, false, 1); });
}
