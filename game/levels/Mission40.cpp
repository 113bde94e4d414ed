/*
 * Update polls raw touches for the win, while button taps lead to the loss. Two fingers on
 * opposite sides of the middle start PullApart. The stump, table and chair handlers each hide one
 * support and move the next piece, and hiding the last support loses through CheckSupportsGone.
 * Both endings set m_Decided before anything else, so the first one reached shuts out the other.
 * The left and right handlers turn the table without touching the outcome.
 */
#include "game/levels/Mission40.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

void Mission40::Describe(engine::ClassBuilder<Mission40>& c) {
    c.field("m_ManHitted", &Mission40::m_ManHitted)
        .field("m_PartentTrans", &Mission40::m_PartentTrans)
        .field("m_StumpTrans", &Mission40::m_StumpTrans)
        .field("m_TableTrans", &Mission40::m_TableTrans)
        .field("m_ChairTrans", &Mission40::m_ChairTrans)
        .field("m_ManTrans", &Mission40::m_ManTrans)
        .field("m_RotateIndex", &Mission40::m_RotateIndex)
        .handler("Btn_LeftClick", &Mission40::Btn_LeftClick)
        .handler("Btn_RightClick", &Mission40::Btn_RightClick)
        .handler("Btn_StumpClick", &Mission40::Btn_StumpClick)
        .handler("Btn_TableClick", &Mission40::Btn_TableClick)
        .handler("Btn_ChairClick", &Mission40::Btn_ChairClick);
}

bool Mission40::TwoFingersApart() const {
    if (engine::Input::touchCount() != 2) return false;
    engine::Vector2 a;
    engine::Vector2 b;
    if (!engine::RectTransform::ScreenPointToLocalPointInRectangle(
            m_PartentTrans.get(), engine::Input::GetTouch(0).position, &a) ||
        !engine::RectTransform::ScreenPointToLocalPointInRectangle(
            m_PartentTrans.get(), engine::Input::GetTouch(1).position, &b))
        return false;
    // The signs are strict, so a finger exactly on 0 counts for neither side. Local x of -120 and
    // 80 passes in either order; 40 and 80 does not.
    return (a.x < 0 && b.x > 0) || (a.x > 0 && b.x < 0);
}

void Mission40::Update() {
    if (m_Decided || IsEnded() || !m_PartentTrans) return;
    if (TwoFingersApart()) PullApart();
}

void Mission40::PullApart() {
    m_Decided = true;
    BlockInput();
    // Hidden for good: the supports leave with their taps.
    Hide(ImageOf(m_StumpTrans), false);
    Hide(ImageOf(m_TableTrans), false);
    Hide(ImageOf(m_ChairTrans), false);
    engine::RectTransform* man = m_ManTrans.get();
    // With no man there is no tween to carry the win, so it opens at once.
    if (!man) {
        OpenWakeWindow(true, true, 1);
        return;
    }
    engine::tween::Anchor(man, {-160, -280}, 0.2f)->OnComplete([this] {
        Hide(ImageOf(m_ManTrans));
        Show(m_ManHitted);
        OpenWakeWindow(true, true, 1);
    });
}

// Steps the tilt from 1 through 0 to -1 and stops there. The angles are absolute: -70, -60 and -50
// stand for 1, 0 and -1, so a tap at 0 turns the table to -50 and stores -1.
void Mission40::Btn_LeftClick() {
    if (m_RotateIndex == -1 || !m_TableTrans) return;
    const float angle = m_RotateIndex == 1 ? -60.0f : -50.0f;
    engine::tween::LocalRotate(m_TableTrans.get(), {0, 0, angle}, 1);
    m_RotateIndex = m_RotateIndex == 1 ? 0 : -1;
}

void Mission40::Btn_RightClick() {
    if (m_RotateIndex == 1 || !m_TableTrans) return;
    const float angle = m_RotateIndex == -1 ? -60.0f : -70.0f;
    engine::tween::LocalRotate(m_TableTrans.get(), {0, 0, angle}, 1);
    m_RotateIndex = m_RotateIndex == -1 ? 0 : 1;
}

void Mission40::Btn_StumpClick() {
    Hide(ImageOf(m_StumpTrans), false);
    if (m_TableTrans) engine::tween::AnchorY(m_TableTrans.get(), -50, 0.25f);
    CheckSupportsGone();
}

void Mission40::Btn_TableClick() {
    Hide(ImageOf(m_TableTrans), false);
    if (m_ChairTrans) engine::tween::Anchor(m_ChairTrans.get(), {72.5f, -70}, 0.25f);
    CheckSupportsGone();
}

void Mission40::Btn_ChairClick() {
    Hide(ImageOf(m_ChairTrans), false);
    if (m_ManTrans) engine::tween::Anchor(m_ManTrans.get(), {-24, -65}, 0.25f);
    CheckSupportsGone();
}

void Mission40::CheckSupportsGone() {
    // Reads the pictures themselves, so a handler must hide its own support before calling this.
    if (m_Decided || Shown(ImageOf(m_StumpTrans)) || Shown(ImageOf(m_TableTrans)) ||
        Shown(ImageOf(m_ChairTrans)))
        return;
    m_Decided = true;
    BlockInput();
    OpenWakeWindow(false, false, 1);
}
