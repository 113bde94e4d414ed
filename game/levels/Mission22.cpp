/*
 * Sets the man's hiding against a timed walk by the policeman. The five hide handlers block input
 * and start PoliceMove, whose last callback is a loss. Btn_HoleClick takes two taps, told apart by
 * m_Step: the first sends the man down and starts the same walk but leaves input open, and the
 * second, if it comes before the walk ends, stops the policeman and wins. m_PoliceWalk and
 * m_ManDown keep the running tweens so that the second tap can cut them short.
 */
#include "game/levels/Mission22.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"

using Korvane::Core::Extension;

namespace {

constexpr float kWalk = 2;
constexpr float kEndDelay = 1;
// The policeman's x (the hole lies at 0) left of which the man comes up on the left side.
constexpr float kPassedHoleX = -17;

void SetFacing(engine::Transform* t, float x) {
    if (!t) return;
    // Just x is replaced, so the object keeps its y and z scale; -1 mirrors it and 1 turns it
    // back.
    engine::Vector3 s = t->localScale();
    s.x = x;
    t->set_localScale(s);
}

}  // namespace

void Mission22::Describe(engine::ClassBuilder<Mission22>& c) {
    c.field("m_WallImage", &Mission22::m_WallImage)
        .field("m_PhoneImage", &Mission22::m_PhoneImage)
        .field("m_GarbageImage", &Mission22::m_GarbageImage)
        .field("m_TVImage", &Mission22::m_TVImage)
        .field("m_GarbageTrigger", &Mission22::m_GarbageTrigger)
        .field("m_PoleTrigger", &Mission22::m_PoleTrigger)
        .field("m_PoleManImage", &Mission22::m_PoleManImage)
        .field("m_CoverImage", &Mission22::m_CoverImage)
        .field("m_ManImage", &Mission22::m_ManImage)
        .field("m_ManUp", &Mission22::m_ManUp)
        .field("m_PoliceTrans", &Mission22::m_PoliceTrans)
        .field("m_Step", &Mission22::m_Step)
        .handler("Btn_HideWall", &Mission22::Btn_HideWall)
        .handler("Btn_HidePhone", &Mission22::Btn_HidePhone)
        .handler("Btn_HideGarbage", &Mission22::Btn_HideGarbage)
        .handler("Btn_HidePole", &Mission22::Btn_HidePole)
        .handler("Btn_HideTV", &Mission22::Btn_HideTV)
        .handler("Btn_HoleClick", &Mission22::Btn_HoleClick);
}

void Mission22::HideBehind(engine::Image* place) {
    BlockInput();
    // A missing place skips this step alone: the man still disappears and the walk still runs to
    // its loss.
    if (place) place->set_color({1, 1, 1, 1});
    Extension::HideImage(m_ManImage.get());
    PoliceMove();
}

void Mission22::Btn_HideWall() {
    HideBehind(m_WallImage.get());
}
void Mission22::Btn_HidePhone() {
    HideBehind(m_PhoneImage.get());
}
void Mission22::Btn_HideGarbage() {
    HideBehind(m_GarbageImage.get());
}
void Mission22::Btn_HideTV() {
    HideBehind(m_TVImage.get());
}

void Mission22::Btn_HidePole() {
    BlockInput();
    Extension::ShowImage(m_PoleManImage.get());
    Extension::HideImage(m_ManImage.get());
    PoliceMove();
}

void Mission22::PoliceMove() {
    engine::RectTransform* police = m_PoliceTrans.get();
    // Two walks must not run together, since each would end in its own loss. The new one takes 2 s
    // to x -390 and 2 s to x 1027, which gives the player 4 s for the second hole tap.
    if (m_PoliceWalk) m_PoliceWalk->Kill();
    auto walk = engine::tween::NewSequence();
    walk->Append(engine::tween::AnchorX(police, -390, kWalk));
    walk->AppendCallback([police] { SetFacing(police, -1); });
    walk->Append(engine::tween::AnchorX(police, 1027, kWalk));
    walk->AppendCallback([this] {
        // The player's last chance ends here: a hole tap in the ending's delay must not win.
        BlockInput();
        OpenWakeWindow(false, false, kEndDelay);
    });
    walk->SetTarget(this);
    m_PoliceWalk = walk;
}

void Mission22::Btn_HoleClick() {
    if (m_Step == 0) {
        m_Step = 1;
        Extension::HideImage(m_CoverImage.get());
        // A hide tap from here on would block input and take away the second hole tap, so the
        // other places go dead.
        SetTaps(m_TVImage, false);
        SetTaps(m_GarbageTrigger, false);
        SetTaps(m_PhoneImage, false);
        SetTaps(m_WallImage, false);
        SetTaps(m_PoleTrigger, false);
        m_ManDown = engine::tween::AnchorY(RectOf(m_ManImage), -310, 0.5f);
        PoliceMove();
        return;
    }
    if (IsEnded()) return;
    m_Step = 2;
    BlockInput();
    // Jumps the man to the end of his 0.5 s drop, in case the second tap comes sooner.
    if (m_ManDown) m_ManDown->Complete();
    Extension::ShowImage(m_ManUp.get());
    // Killed before his position is read, so the policeman stays at that x and his losing callback
    // does not follow.
    if (m_PoliceWalk) m_PoliceWalk->Kill();
    // The man comes up behind the policeman, on whichever side of the hole he stopped.
    const float policeX = m_PoliceTrans ? m_PoliceTrans->anchoredPosition().x : 0;
    engine::RectTransform* man = RectOf(m_ManUp);
    // A policeman at x -200 brings the man up at x -190, mirrored; one at x 300 brings him up at x
    // 170. A missing policeman counts as x 0, which gives the right side.
    const bool left = policeX <= kPassedHoleX;
    SetFacing(man, left ? -1 : 1);
    auto popOut = engine::tween::Anchor(
        man, left ? engine::Vector2{-190, -304} : engine::Vector2{170, -304}, 0.5f);
    popOut->OnComplete([this] { OpenWakeWindow(true, true, kEndDelay); });
}
