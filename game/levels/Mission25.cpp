#include "game/levels/Mission25.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// A swipe must move more than this many pixels in one drag event to count as a slap.
constexpr float kSlapPixels = 10;
constexpr float kQuiltDownY = -770;

}  // namespace

void Mission25::Describe(engine::ClassBuilder<Mission25>& c) {
    c.field("m_ManBody", &Mission25::m_ManBody)
        .field("m_ManSleep", &Mission25::m_ManSleep)
        .field("m_ManWake", &Mission25::m_ManWake)
        .field("m_ManLeftHit", &Mission25::m_ManLeftHit)
        .field("m_ManRightHit", &Mission25::m_ManRightHit)
        .field("m_ManAngry", &Mission25::m_ManAngry)
        .field("m_ManJudge", &Mission25::m_ManJudge)
        .field("m_Money", &Mission25::m_Money)
        .field("m_Flower", &Mission25::m_Flower)
        .field("m_QuiltTrans", &Mission25::m_QuiltTrans)
        .field("m_DreamGos", &Mission25::m_DreamGos)
        .field("m_FacePos", &Mission25::m_FacePos)
        .field("m_Count", &Mission25::m_Count)
        .handler("Btn_DreamClick", &Mission25::Btn_DreamClick)
        .handler("Btn_FaceClick", &Mission25::Btn_FaceClick);
}

void Mission25::HideDreams() {
    for (auto& dream : m_DreamGos)
        if (dream) dream->SetActive(false);
}

void Mission25::Btn_DreamClick(int index) {
    // The dream ends the level: nothing may react while he sinks back into it.
    BlockInput();
    HideDreams();
    if (index == 1) {
        Extension::InVisiable(m_ManSleep.get());
        Extension::InVisiable(m_ManBody.get());
        Extension::Visiable(m_ManJudge.get());
    } else if (index == 0) {
        Extension::Visiable(m_Money.get());
    } else {
        Extension::Visiable(m_Flower.get());
    }
    if (m_QuiltTrans) engine::tween::AnchorY(m_QuiltTrans.get(), kQuiltDownY, 0.5f);
    OpenWakeWindow(false, false, 1);
}

void Mission25::Btn_FaceClick(int index) {
    if (index == 0) {
        HideDreams();
        Extension::InVisiable(m_ManSleep.get());
        Extension::Visiable(m_ManWake.get());
        return;
    }
    BlockInput();
    if (m_QuiltTrans)
        if (auto* quilt = m_QuiltTrans->gameObject()->GetComponent<engine::Image>())
            Extension::InVisiable(quilt);
    Extension::InVisiable(m_ManWake.get());
    Extension::Visiable(m_ManAngry.get());
    OpenWakeWindow(false, false, 1);
}

void Mission25::Swipe(float dx) {
    // A finger that keeps swiping under the input mask must not slap an ended level.
    if (IsEnded()) return;
    if (m_FacePos == 0) {
        if (dx > kSlapPixels) {
            Extension::Visiable(m_ManRightHit.get());
            m_FacePos = 1;
        } else if (dx < -kSlapPixels) {
            Extension::Visiable(m_ManLeftHit.get());
            m_FacePos = -1;
        } else {
            return;
        }
        Extension::InVisiable(m_ManSleep.get());
        HideDreams();
        Slapped();
    } else if (m_FacePos == 1) {
        if (dx >= -kSlapPixels) return;
        Extension::Visiable(m_ManLeftHit.get());
        Extension::InVisiable(m_ManRightHit.get());
        m_FacePos = 2;
        Slapped();
    } else {
        if (dx <= kSlapPixels) return;
        Extension::Visiable(m_ManRightHit.get());
        Extension::InVisiable(m_ManLeftHit.get());
        m_FacePos = 1;
        Slapped();
    }
}

void Mission25::Slapped() {
    ++m_Count;
    if (m_Count != 2) return;
    BlockInput();
    OpenWakeWindow(true, true, 1);
}

// ---- M25DragFace ----

void M25DragFace::Describe(engine::ClassBuilder<M25DragFace>& c) {
    c.field("m_Mission", &M25DragFace::m_Mission);
}

void M25DragFace::OnDrag(engine::PointerEventData& eventData) {
    if (Mission25* level = m_Mission.get()) level->Swipe(eventData.delta.x);
}
