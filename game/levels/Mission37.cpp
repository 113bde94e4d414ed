/*
 * Plays the shots of a pool table as chains of tweens, each step started by the one before. Every
 * shot begins with Bounce, which blocks input, hides the arrows, moves the man and then runs the
 * continuation it was given. The spring's continuation sends the white ball into the man and wins;
 * the one both arrows share pots the black ball and loses. GetSpring hands out the item that
 * Btn_SetSpring asks for.
 */
#include "game/levels/Mission37.h"

#include <utility>

#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

namespace {

constexpr const char* kSpringItem = "M37Spring";

}  // namespace

void Mission37::Describe(engine::ClassBuilder<Mission37>& c) {
    c.field("m_Spring", &Mission37::m_Spring)
        .field("m_LeftArrow", &Mission37::m_LeftArrow)
        .field("m_RightArrow", &Mission37::m_RightArrow)
        .field("m_ManHited", &Mission37::m_ManHited)
        .field("m_WhiteBall", &Mission37::m_WhiteBall)
        .field("m_BlackBall", &Mission37::m_BlackBall)
        .field("m_ManTrans", &Mission37::m_ManTrans)
        .field("m_GetSpring", &Mission37::m_GetSpring)
        .handler("GetSpring", &Mission37::GetSpring)
        .handler("Btn_SetSpring", &Mission37::Btn_SetSpring)
        .handler("Btn_LeftArrowClick", &Mission37::Btn_LeftArrowClick)
        .handler("Btn_RightArrowClick", &Mission37::Btn_RightArrowClick);
}

void Mission37::GetSpring() {
    // The same flag makes IsMenuButtonOffered return false, so the menu button is offered only
    // until the spring is taken.
    if (m_GetSpring) return;
    m_GetSpring = true;
    TakeItem(kSpringItem);
}

void Mission37::Bounce(std::function<void()> then) {
    BlockInput();
    Hide(m_LeftArrow, false);
    Hide(m_RightArrow, false);
    engine::RectTransform* man = m_ManTrans.get();
    if (!man) {
        engine::LogError("Mission37: no man to bounce");
        // The continuation holds the rest of the shot and input is already blocked, so it must run
        // even when there is no man to move.
        if (then) then();
        return;
    }
    auto bounce = engine::tween::NewSequence();
    // Four yoyo loops of 0.5 s are two full trips and end at the starting height; the 0.1 s move
    // then settles the man at -110, so `then` runs after 2.1 s.
    bounce->Append(engine::tween::AnchorY(man, -135, 0.5f)->SetLoops(4, engine::LoopType::Yoyo))
        ->Append(engine::tween::AnchorY(man, -110, 0.1f));
    bounce->SetTarget(this);
    bounce->OnComplete(std::move(then));
}

void Mission37::Btn_SetSpring() {
    if (!UseSelected(kSpringItem)) return;
    Show(m_Spring);
    Bounce([this] {
        engine::RectTransform* ball = m_WhiteBall.get();
        if (!ball) return;
        auto fly = engine::tween::NewSequence();
        // The ball rises for 0.25 s. Its growth to double size and back, two loops of 0.25 s, is
        // joined with the 0.5 s move to the man, so it arrives at normal size after 0.75 s.
        fly->Append(engine::tween::Anchor(ball, {0, 237.5f}, 0.25f))
            ->Append(engine::tween::Scale(ball, 2.0f, 0.25f)->SetLoops(2, engine::LoopType::Yoyo))
            ->Join(engine::tween::Anchor(ball, {14, -53}, 0.5f));
        fly->SetTarget(this);
        fly->OnComplete([this] {
            Hide(ImageOf(m_WhiteBall));
            Hide(ImageOf(m_ManTrans));
            Show(m_ManHited);
            OpenWakeWindow(true, true, 1);
        });
    });
}

void Mission37::PotBlackBall(float mirror) {
    Bounce([this, mirror] {
        engine::RectTransform* white = m_WhiteBall.get();
        if (!white) return;
        // Mirror flips the sign of each x. For 1 the white ball goes to 17 and the black one to
        // -175; for -1 they go to -17 and 175.
        engine::tween::Anchor(white, {17 * mirror, 237}, 0.25f)->OnComplete([this, mirror] {
            // The white ball drifts on for 2 s while the black one needs 0.5 s. Only the black
            // ball's arrival leads to the ending.
            if (m_WhiteBall) engine::tween::Anchor(m_WhiteBall.get(), {46 * mirror, 335}, 2);
            engine::RectTransform* black = m_BlackBall.get();
            if (!black) return;
            engine::tween::Anchor(black, {-175 * mirror, 373}, 0.5f)->OnComplete([this] {
                Hide(ImageOf(m_BlackBall));
                OpenWakeWindow(false, false, 1);
            });
        });
    });
}

void Mission37::Btn_LeftArrowClick() {
    PotBlackBall(1);
}

void Mission37::Btn_RightArrowClick() {
    PotBlackBall(-1);
}
