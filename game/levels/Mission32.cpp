/*
 * Decides how the enemy's hit ends from two flags and whether the bat shows. M32DragWhite sets
 * m_MovePos when the plate is dropped on its spot, and taps on the plate or the man remove the bat
 * beforehand. Btn_EnemyClick reads m_MovePos at once, then either lets the ball strike the man and
 * passes true to OpenWakeWindow, or picks one of three pictures and passes false.
 */
#include "game/levels/Mission32.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/tween.h"

namespace {

// The plate's spot and the open box of pointer positions that count as over it.
constexpr engine::Vector2 kSpot{-165, -272};
constexpr float kSpotLeft = -205;
constexpr float kSpotRight = -120;
constexpr float kSpotBottom = -306;
constexpr float kSpotTop = -235;

}  // namespace

void Mission32::Describe(engine::ClassBuilder<Mission32>& c) {
    c.field("m_ManStand", &Mission32::m_ManStand)
        .field("m_ManLeg", &Mission32::m_ManLeg)
        .field("m_ManHit", &Mission32::m_ManHit)
        .field("m_ManPot", &Mission32::m_ManPot)
        .field("m_ManDie", &Mission32::m_ManDie)
        .field("m_BaseballBar", &Mission32::m_BaseballBar)
        .field("m_EnemyStand", &Mission32::m_EnemyStand)
        .field("m_EnemyHit", &Mission32::m_EnemyHit)
        .field("m_BaseballTrans", &Mission32::m_BaseballTrans)
        .field("m_MovePos", &Mission32::m_MovePos)
        .field("m_WhiteClick", &Mission32::m_WhiteClick)
        .handler("Btn_EnemyClick", &Mission32::Btn_EnemyClick)
        .handler("Btn_WhiteClick", &Mission32::Btn_WhiteClick)
        .handler("Btn_ManClick", &Mission32::Btn_ManClick);
}

void Mission32::Btn_WhiteClick() {
    if (m_WhiteClick || !m_BaseballBar) return;
    Hide(m_BaseballBar);
    m_WhiteClick = true;
}

void Mission32::Btn_ManClick() {
    // Removes the bat without setting m_WhiteClick, which later leads to m_ManPot instead of
    // m_ManLeg.
    if (!m_WhiteClick) Hide(m_BaseballBar);
}

void Mission32::Btn_EnemyClick() {
    BlockInput();
    Hide(m_EnemyStand);
    Show(m_EnemyHit);
    engine::RectTransform* ball = m_BaseballTrans.get();
    if (!ball) {
        engine::LogWarning("Mission32: there is no ball to play");
        return;
    }
    // The plate's place comes first: once it is set, neither the bat nor m_WhiteClick changes the
    // ending.
    if (m_MovePos) {
        engine::tween::Anchor(ball, {-118, 55}, 0.2f)->OnComplete([this] {
            Hide(m_BaseballBar);
            Hide(m_ManStand);
            Show(m_ManDie);
            engine::tween::Anchor(m_BaseballTrans.get(), {40, -280}, 0.5f)
                ->SetEase(engine::Ease::OutBounce);
            OpenWakeWindow(true, true, 1);
        });
        return;
    }
    engine::tween::Anchor(ball, {38, -117}, 0.2f)
        ->SetEase(engine::Ease::Linear)
        ->OnComplete([this] {
            // Read before the bat is hidden, or the choice below could no longer tell whether the
            // man still had it.
            const bool batShown = Shown(m_BaseballBar);
            Hide(m_BaseballBar);
            Hide(m_ManStand);
            // m_WhiteClick is tested first because the bat is gone in that case as well, and the
            // bat alone couldn't tell it from a tap on the man.
            if (m_WhiteClick)
                Show(m_ManLeg);
            else if (batShown)
                Show(m_ManHit);
            else
                Show(m_ManPot);
            engine::tween::Anchor(m_BaseballTrans.get(), {-255, 970}, 0.4f);
            OpenWakeWindow(false, false, 1);
        });
}

// ---- M32DragWhite ----

void M32DragWhite::Describe(engine::ClassBuilder<M32DragWhite>& c) {
    c.field("m_Mission", &M32DragWhite::m_Mission)
        .field("m_Parent", &M32DragWhite::m_Parent)
        .field("m_RegionPos", &M32DragWhite::m_RegionPos)
        .field("m_Trans", &M32DragWhite::m_Trans);
}

void M32DragWhite::Start() {
    // Overwrites whatever the registered fields held, so the place to go back to is where the
    // plate lies when this runs.
    m_Trans = rectTransform();
    if (m_Trans) m_RegionPos = m_Trans->anchoredPosition();
}

bool M32DragWhite::Pointer(const engine::PointerEventData& eventData,
                           engine::Vector2* local) const {
    // On failure the caller gets the starting place, so OnDrag puts the plate back there.
    if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(m_Parent.get(),
                                                                   eventData.position, local)) {
        *local = m_RegionPos;
        return false;
    }
    // All four edges are excluded: (-200, -300) counts as over the spot, while x = -205 does not.
    return local->x > kSpotLeft && local->x < kSpotRight && local->y > kSpotBottom &&
           local->y < kSpotTop;
}

void M32DragWhite::OnDrag(engine::PointerEventData& eventData) {
    if (!m_Trans) return;
    engine::Vector2 p;
    m_Trans->set_anchoredPosition(Pointer(eventData, &p) ? kSpot : p);
}

void M32DragWhite::OnEndDrag(engine::PointerEventData& eventData) {
    if (!m_Trans) return;
    engine::Vector2 p;
    if (!Pointer(eventData, &p)) {
        m_Trans->set_anchoredPosition(m_RegionPos);
        return;
    }
    if (Mission32* level = m_Mission.get())
        level->m_MovePos = true;
    else
        engine::LogWarning("M32DragWhite on " + name() + " has no level to tell");
    // Without taps the plate can't be dragged off again, which keeps its place in step with
    // m_MovePos.
    SetTaps(GetComponent<engine::Image>(), false);
    m_Trans->set_anchoredPosition(kSpot);
}
