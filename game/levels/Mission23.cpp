/*
 * Runs a whack-a-mole game on a 3 by 3 grid. Btn_HoleClick blocks input and pops the man up; a hit
 * leads to the win, while a miss swings the hammer and then calls RandomNextPos. That moves the
 * man's grid position one step and reopens input, or ends the level in a loss when the tries are
 * used up. Start calls it too, so the first round already counts as a try.
 */
#include "game/levels/Mission23.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"

using Korvane::Core::Extension;

namespace {

constexpr int kLosingTry = 5;
constexpr float kPopY = -122;
constexpr float kSwing = 0.2f;
constexpr float kEndDelay = 1;

}  // namespace

void Mission23::Describe(engine::ClassBuilder<Mission23>& c) {
    c.field("m_HitedMan", &Mission23::m_HitedMan)
        .field("m_ParentTrans", &Mission23::m_ParentTrans)
        .field("m_HummerTrans", &Mission23::m_HummerTrans)
        .field("m_HitEffectTrans", &Mission23::m_HitEffectTrans)
        .field("m_ManTrans", &Mission23::m_ManTrans)
        .field("m_PosX", &Mission23::m_PosX)
        .field("m_PosY", &Mission23::m_PosY)
        .field("m_TryTimes", &Mission23::m_TryTimes)
        .handler("Btn_HoleClick", &Mission23::Btn_HoleClick);
}

void Mission23::Start() {
    RandomNextPos();
    if (!m_ManTrans) return;
    m_ManPop = engine::tween::AnchorY(m_ManTrans.get(), kPopY, kSwing);
    // Two yoyo loops take the man 0.2 s to kPopY and 0.2 s back. Without SetAutoKill(false) the
    // finished tween would be gone when Btn_HoleClick restarts it.
    m_ManPop->SetLoops(2, engine::LoopType::Yoyo)->SetAutoKill(false);
    m_ManPop->Pause();
}

engine::RectTransform* Mission23::Hole(int index) const {
    return At(m_ParentTrans, index);
}

void Mission23::RandomNextPos() {
    ++m_TryTimes;
    // Counting from 0, Start makes this 1 and the fifth miss makes it 6, which loses. The early
    // return skips ReleaseInput, so taps stay blocked.
    if (m_TryTimes > kLosingTry) {
        BlockInput();
        OpenWakeWindow(false, false, kEndDelay);
        return;
    }
    // Draws again until the step stays on the grid, so the man moves to a neighbouring hole and
    // does not stay put. From (0, 0) directions 0 and 2 are refused, 1 leads to hole 1 and 3 to
    // hole 3.
    for (;;) {
        const int direction = LevelRandom::Range(0, 4);
        if (direction == 0 && m_PosX > 0) {
            --m_PosX;
        } else if (direction == 1 && m_PosX < 2) {
            ++m_PosX;
        } else if (direction == 2 && m_PosY > 0) {
            --m_PosY;
        } else if (direction == 3 && m_PosY < 2) {
            ++m_PosY;
        } else {
            continue;
        }
        break;
    }
    ReleaseInput();
}

void Mission23::ManToHisHole() {
    engine::RectTransform* hole = Hole(m_PosX + 3 * m_PosY);
    // RandomNextPos changes the numbers alone; here the man's object follows them.
    if (m_ManTrans && hole) m_ManTrans->gameObject()->SetParent(hole->gameObject(), false);
}

void Mission23::Btn_HoleClick(int index) {
    BlockInput();
    const int manHole = m_PosX + 3 * m_PosY;
    if (m_ManPop) m_ManPop->Restart();
    engine::RectTransform* hammer = m_HummerTrans.get();
    if (index == manHole) {
        // The wait covers the first half of the pop. The man is put in his hole before his
        // position is read, so the hammer aims at where he is now.
        After(kSwing, [this] {
            if (!m_ManTrans) return;
            ManToHisHole();
            auto hit = engine::tween::NewSequence();
            hit->Append(engine::tween::Move(m_HummerTrans.get(), m_ManTrans->position(), kSwing));
            hit->Append(engine::tween::Scale(m_HitEffectTrans.get(), 1, kSwing));
            hit->AppendCallback([this] { OpenWakeWindow(true, true, kEndDelay); });
            hit->SetTarget(this);
        });
        return;
    }
    Extension::ShowImage(m_HitedMan.get());
    engine::RectTransform* tapped = Hole(index);
    if (hammer && tapped) {
        auto swing = engine::tween::Move(hammer, tapped->position(), kSwing);
        // Out and back take 0.4 s, and the next position is drawn after that, so ManToHisHole
        // below still uses the hole of the current try.
        swing->SetLoops(2, engine::LoopType::Yoyo);
        swing->OnComplete([this] { RandomNextPos(); });
    } else {
        RandomNextPos();
    }
    ManToHisHole();
}
