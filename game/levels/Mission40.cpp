#include "game/levels/Mission40.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

engine::Image* ImageOf(const engine::Ref<engine::RectTransform>& rect) {
    return rect ? rect->GetComponent<engine::Image>() : nullptr;
}

// Hidden for good: supports leave with their taps.
void HideSupport(const engine::Ref<engine::RectTransform>& support) {
    Extension::InVisiable(ImageOf(support), false);
}

bool Gone(const engine::Ref<engine::RectTransform>& support) {
    engine::Image* image = ImageOf(support);
    return !image || image->color().a <= 0;
}

}  // namespace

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
    return (a.x < 0 && b.x > 0) || (a.x > 0 && b.x < 0);
}

void Mission40::Update() {
    if (m_Decided || IsEnded() || !m_PartentTrans) return;
    if (TwoFingersApart()) PullApart();
}

void Mission40::PullApart() {
    m_Decided = true;
    BlockInput();
    HideSupport(m_StumpTrans);
    HideSupport(m_TableTrans);
    HideSupport(m_ChairTrans);
    engine::RectTransform* man = m_ManTrans.get();
    if (!man) {
        OpenWakeWindow(true, true, 1);
        return;
    }
    engine::tween::Anchor(man, {-160, -280}, 0.2f)->OnComplete([this] {
        Extension::InVisiable(ImageOf(m_ManTrans));
        Extension::Visiable(m_ManHitted.get());
        OpenWakeWindow(true, true, 1);
    });
}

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
    HideSupport(m_StumpTrans);
    if (m_TableTrans) engine::tween::AnchorY(m_TableTrans.get(), -50, 0.25f);
    CheckSupportsGone();
}

void Mission40::Btn_TableClick() {
    HideSupport(m_TableTrans);
    if (m_ChairTrans) engine::tween::Anchor(m_ChairTrans.get(), {72.5f, -70}, 0.25f);
    CheckSupportsGone();
}

void Mission40::Btn_ChairClick() {
    HideSupport(m_ChairTrans);
    if (m_ManTrans) engine::tween::Anchor(m_ManTrans.get(), {-24, -65}, 0.25f);
    CheckSupportsGone();
}

void Mission40::CheckSupportsGone() {
    if (m_Decided || !Gone(m_StumpTrans) || !Gone(m_TableTrans) || !Gone(m_ChairTrans)) return;
    m_Decided = true;
    BlockInput();
    OpenWakeWindow(false, false, 1);
}
