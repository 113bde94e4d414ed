/*
 * Stages a penalty shot whose result depends only on what is shot. Balls and the phone are taken
 * into the bag; Btn_SetPenalty puts a chosen ball on the spot and records it in one of three
 * flags. Btn_PlayFieldClick then picks the projectile from the selected item or those flags, sends
 * it to the tapped point and the keeper after it, and Land opens the win for the phone or the loss
 * for a ball.
 */
#include "game/levels/Mission16.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

void Mission16::Describe(engine::ClassBuilder<Mission16>& c) {
    // The spellings m_ManStandIamge and m_PhoneSpirte are part of the registered names.
    c.field("m_BasketBallImage", &Mission16::m_BasketBallImage)
        .field("m_BaseBallImage", &Mission16::m_BaseBallImage)
        .field("m_SoccerBallImage", &Mission16::m_SoccerBallImage)
        .field("m_PhoneImage", &Mission16::m_PhoneImage)
        .field("m_SetPenaltyTrigger", &Mission16::m_SetPenaltyTrigger)
        .field("m_ManStandIamge", &Mission16::m_ManStandIamge)
        .field("m_ManPullBallImage", &Mission16::m_ManPullBallImage)
        .field("m_BasketBallSprite", &Mission16::m_BasketBallSprite)
        .field("m_BaseBallSprite", &Mission16::m_BaseBallSprite)
        .field("m_SoccerBallSprite", &Mission16::m_SoccerBallSprite)
        .field("m_PhoneSpirte", &Mission16::m_PhoneSpirte)
        .field("m_BoomTrans", &Mission16::m_BoomTrans)
        .field("m_PanelTrans", &Mission16::m_PanelTrans)
        .field("m_SetBasketBall", &Mission16::m_SetBasketBall)
        .field("m_SetBaseBall", &Mission16::m_SetBaseBall)
        .field("m_SetSoccerBall", &Mission16::m_SetSoccerBall)
        .handler("Btn_DropPhone", &Mission16::Btn_DropPhone)
        .handler("Btn_GetBasketBall", &Mission16::Btn_GetBasketBall)
        .handler("Btn_GetBaseBall", &Mission16::Btn_GetBaseBall)
        .handler("Btn_GetSoccerBall", &Mission16::Btn_GetSoccerBall)
        .handler("Btn_GetPhone", &Mission16::Btn_GetPhone)
        .handler("Btn_SetPenalty", &Mission16::Btn_SetPenalty)
        .handler("Btn_PlayFieldClick", &Mission16::Btn_PlayFieldClick);
}

void Mission16::Btn_DropPhone() {
    // One tap is enough: the phone hops out to where it can be picked up, and the man takes no
    // more taps.
    SetTaps(m_ManStandIamge, false);
    engine::Image* phone = m_PhoneImage.get();
    if (!phone) return;
    Show(phone, true);
    engine::tween::AnchorJump(phone->rectTransform(), {-142.7f, -21}, 50, 1, 0.5f);
}

void Mission16::Take(engine::Image* picture, const char* item,
                     const std::shared_ptr<engine::Sprite>& sprite) {
    // The picture is hidden, not destroyed, because the same image is shown again later on the
    // spot or as the projectile.
    Extension::HideImage(picture, false);
    TakeItem(item, sprite);
}

void Mission16::Btn_GetPhone() {
    Take(m_PhoneImage.get(), "Phone", m_PhoneSpirte);
}

void Mission16::Btn_GetBasketBall() {
    Take(m_BasketBallImage.get(), "BasketBall", m_BasketBallSprite);
}

void Mission16::Btn_GetBaseBall() {
    Take(m_BaseBallImage.get(), "BaseBall", m_BaseBallSprite);
}

void Mission16::Btn_GetSoccerBall() {
    Take(m_SoccerBallImage.get(), "SoccerBall", m_SoccerBallSprite);
}

void Mission16::Btn_SetPenalty() {
    engine::Image* ball = nullptr;
    if (Selected("BasketBall")) {
        m_SetBasketBall = true;
        ball = m_BasketBallImage.get();
    } else if (Selected("BaseBall")) {
        m_SetBaseBall = true;
        ball = m_BaseBallImage.get();
    } else if (Selected("SoccerBall")) {
        m_SetSoccerBall = true;
        ball = m_SoccerBallImage.get();
    } else {
        // With no ball selected, the phone included, nothing changes and the spot keeps taking
        // taps.
        return;
    }
    if (ball) {
        Show(ball);
        if (m_SetPenaltyTrigger)
            ball->rectTransform()->set_anchoredPosition(
                m_SetPenaltyTrigger->rectTransform()->anchoredPosition());
    }
    // Closes the spot after one ball, so a second can't join it and set another flag.
    SetTaps(m_SetPenaltyTrigger, false);
    SetTaps(m_ManStandIamge, false);
    m_Bag->UseItem(true);
}

void Mission16::Btn_PlayFieldClick() {
    // The selected phone goes before a ball already on the spot, so placing a ball doesn't rule
    // out the win for a player who holds the phone.
    const bool phone = Selected("Phone");
    engine::Image* projectile = nullptr;
    if (phone)
        projectile = m_PhoneImage.get();
    else if (m_SetBasketBall)
        projectile = m_BasketBallImage.get();
    else if (m_SetBaseBall)
        projectile = m_BaseBallImage.get();
    else if (m_SetSoccerBall)
        projectile = m_SoccerBallImage.get();
    // Nothing selected and nothing placed: the tap is ignored and input stays open.
    if (!projectile) return;

    // The point is measured before anything changes: a tap that can't be placed on the field
    // leaves the level playable instead of blocked for good.
    engine::Vector2 point;
    // The result is local to m_PanelTrans but is used below as an anchored position, so the
    // pictures must be anchored at that panel's pivot for the two to agree.
    if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(
            m_PanelTrans.get(), engine::Input::mousePosition(), &point)) {
        engine::LogWarning("Mission16: the tap is off the playing field");
        return;
    }
    BlockInput();
    engine::RectTransform* shot = projectile->rectTransform();
    // A ball already lies on the spot from Btn_SetPenalty; the phone comes straight from the bag
    // and has to be put there first.
    if (phone) {
        if (m_SetPenaltyTrigger)
            shot->set_anchoredPosition(m_SetPenaltyTrigger->rectTransform()->anchoredPosition());
        Show(projectile);
    }
    engine::tween::Anchor(shot, point, 0.25f);
    // Each loop adds a full turn in half a second, and linear easing keeps the speed even where
    // loops meet. The loop is endless and nothing here stops it, so the shot goes on spinning
    // after it lands.
    engine::tween::LocalRotate(shot, {0, 0, -360}, 0.5f, engine::RotateMode::By)
        ->SetEase(engine::Ease::Linear)
        ->SetLoops(-1, engine::LoopType::Restart);

    engine::Image* man = m_ManPullBallImage.get();
    if (!man) return;
    engine::RectTransform* diver = man->rectTransform();
    // The keeper's picture is set off from the tapped point and mirrored on the right half. A tap
    // at (100, 50) sends him to (16, -22), one at (-60, 50) to (24, -22); x = 0 counts as left.
    engine::Vector2 target{point.x + 84, point.y - 72};
    if (point.x > 0) {
        diver->set_localScale({-1, 1, 1});
        target.x = point.x - 84;
    }
    Hide(m_ManStandIamge);
    Show(man);
    // The callback keeps a Ref and asks it again on arrival; Land returns early if that gives
    // null.
    engine::Ref<engine::Image> flying = projectile;
    // Takes the same 0.25 s as the shot, so keeper and projectile arrive together and Land can use
    // the projectile's final position.
    engine::tween::Anchor(diver, target, 0.25f)->OnComplete([this, flying, phone] {
        Land(flying.get(), phone);
    });
}

void Mission16::Land(engine::Image* projectile, bool phone) {
    if (!projectile) return;
    if (phone) {
        if (engine::RectTransform* boom = m_BoomTrans.get()) {
            // The blast is moved to the phone before it grows, so it opens where the shot landed.
            boom->set_anchoredPosition(projectile->rectTransform()->anchoredPosition());
            engine::tween::Scale(boom, 1.0f, 0.1f);
        }
        OpenWakeWindow(true, true, 1);
        return;
    }
    engine::tween::ShakeAnchor(projectile->rectTransform(), 2, 3.0f, 100, 90, false, true);
    if (m_ManPullBallImage)
        engine::tween::ShakeAnchor(RectOf(m_ManPullBallImage), 2, 3.0f, 100, 90, false, true);
    OpenWakeWindow(false, false, 1);
}
