/*
 * Handles three ways of disturbing a sleeper: tapping a dream, tapping his face and slapping him.
 * M25DragFace passes the sideways part of each drag event to Swipe, which remembers the last
 * slap's direction in m_FacePos and accepts only the opposite one next. Slapped counts the
 * accepted ones and wins on the second; a dream tap loses, and so does a face tap with an index
 * other than 0.
 */
#include "game/levels/Mission25.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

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
        Activate(dream, false);
}

void Mission25::Btn_DreamClick(int index) {
    // The dream ends the level: nothing may react while he sinks back into it.
    BlockInput();
    HideDreams();
    // Every dream loses; the index only picks the picture. 1 replaces the man with the judge, 0
    // shows the money and any other value the flower.
    if (index == 1) {
        Hide(m_ManSleep);
        Hide(m_ManBody);
        Show(m_ManJudge);
    } else if (index == 0) {
        Show(m_Money);
    } else {
        Show(m_Flower);
    }
    if (m_QuiltTrans) engine::tween::AnchorY(m_QuiltTrans.get(), kQuiltDownY, 0.5f);
    OpenWakeWindow(false, false, 1);
}

void Mission25::Btn_FaceClick(int index) {
    // Index 0 opens his eyes and leaves the level running. Any other index takes the wake picture
    // away again and loses.
    if (index == 0) {
        HideDreams();
        Hide(m_ManSleep);
        Show(m_ManWake);
        return;
    }
    BlockInput();
    Hide(ImageOf(m_QuiltTrans));
    Hide(m_ManWake);
    Show(m_ManAngry);
    OpenWakeWindow(false, false, 1);
}

// Each call judges a single event, with no sum kept. From 0, dx = 12 gives position 1 and the
// first slap; a following 15 is ignored because it goes the same way; then -14 gives position 2
// and the second slap, which wins. Exactly 10 or -10 is too little.
void Mission25::Swipe(float dx) {
    // A finger that keeps swiping under the input mask must not slap an ended level.
    if (IsEnded()) return;
    if (m_FacePos == 0) {
        if (dx > kSlapPixels) {
            Show(m_ManRightHit);
            m_FacePos = 1;
        } else if (dx < -kSlapPixels) {
            Show(m_ManLeftHit);
            m_FacePos = -1;
        } else {
            return;
        }
        // Only the first slap has to clear the sleeping picture and the dreams; later ones just
        // swap the two hit pictures.
        Hide(m_ManSleep);
        HideDreams();
        Slapped();
    } else if (m_FacePos == 1) {
        if (dx >= -kSlapPixels) return;
        Show(m_ManLeftHit);
        Hide(m_ManRightHit);
        m_FacePos = 2;
        Slapped();
    } else {
        if (dx <= kSlapPixels) return;
        Show(m_ManRightHit);
        Hide(m_ManLeftHit);
        m_FacePos = 1;
        Slapped();
    }
}

void Mission25::Slapped() {
    ++m_Count;
    // Testing for exactly 2 keeps a higher count from opening the window again.
    if (m_Count != 2) return;
    BlockInput();
    OpenWakeWindow(true, true, 1);
}

// ---- M25DragFace ----

void M25DragFace::Describe(engine::ClassBuilder<M25DragFace>& c) {
    c.field("m_Mission", &M25DragFace::m_Mission);
}

void M25DragFace::OnDrag(engine::PointerEventData& eventData) {
    // Only the movement since the last event is passed on, so a slow drag of 4 pixels per event
    // never becomes a slap, however far it goes.
    if (Mission25* level = m_Mission.get()) level->Swipe(eventData.delta.x);
}
