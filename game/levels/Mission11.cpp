/*
 * Runs the level as a small state machine: m_NowIndex is the man's column, m_StairIndex the
 * ladder's, m_Up says he is at the top and m_IsPlaying locks him during an animation. Btn_Jump
 * picks climb, top jump or ground jump from these, and each clears m_IsPlaying when its last tween
 * ends. Ground jumps count gold bumps towards the loss and bring out the mushroom; climbing to it
 * sets m_GrowUp, without which top jumps do not count. Both endings block input and open the wake
 * window.
 */
#include "game/levels/Mission11.h"

#include <cmath>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/template.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;
namespace tween = engine::tween;

namespace {

constexpr int kColumns = 3;
constexpr int kTopBrick = 3;
constexpr float kGroundY = -200;
constexpr float kTopY = 165;
constexpr int kGoldJumpsToLose = 5;
constexpr int kTopJumpsToWin = 3;
constexpr int kGoldRain = 50;

}  // namespace

void Mission11::Describe(engine::ClassBuilder<Mission11>& c) {
    c.field("m_ManImage", &Mission11::m_ManImage)
        .field("m_StairImages", &Mission11::m_StairImages)
        .field("m_MushroomImage", &Mission11::m_MushroomImage)
        .field("m_ManSprites", &Mission11::m_ManSprites)
        .field("m_StairSprite", &Mission11::m_StairSprite)
        .field("m_GoldTrans", &Mission11::m_GoldTrans)
        .field("m_BrikeTrans", &Mission11::m_BrikeTrans)
        .field("m_ManTrans", &Mission11::m_ManTrans)
        .field("m_ManPos", &Mission11::m_ManPos)
        .field("m_NowIndex", &Mission11::m_NowIndex)
        .field("m_GoldTime", &Mission11::m_GoldTime)
        .field("m_SuccesTime", &Mission11::m_SuccesTime)
        .field("m_StairIndex", &Mission11::m_StairIndex)
        .field("m_Up", &Mission11::m_Up)
        .field("m_IsPlaying", &Mission11::m_IsPlaying)
        .field("m_ShowMushroom", &Mission11::m_ShowMushroom)
        .field("m_GrowUp", &Mission11::m_GrowUp)
        .handler("Btn_GetSetStairs", &Mission11::Btn_GetSetStairs)
        .handler("Btn_Move", &Mission11::Btn_Move)
        .handler("Btn_Jump", &Mission11::Btn_Jump)
        .handler("Btn_Down", &Mission11::Btn_Down);
}

void Mission11::Start() {
    // Taken from m_ManImage, whatever the field held before. The checks below only log and play
    // goes on; the move, jump and down buttons do nothing without m_ManTrans.
    m_ManTrans = RectOf(m_ManImage);
    if (!m_ManTrans) engine::LogError("Mission11: no man image");
    if (m_ManPos.size() != kColumns || m_StairImages.size() != kColumns ||
        m_BrikeTrans.size() != kTopBrick + 1 || m_ManSprites.size() < 3)
        engine::LogError("Mission11: the template's columns, bricks or man pictures are short");
}

void Mission11::Btn_GetSetStairs(int index) {
    if (index < 0 || index >= static_cast<int>(m_StairImages.size())) {
        engine::LogWarning("Mission11: no ladder column " + std::to_string(index));
        return;
    }
    if (!m_Bag) return;
    // While the ladder is in the bag m_StairIndex is -1, which no valid index equals, so a tap
    // then reaches the branch that sets it down.
    if (index == m_StairIndex) {
        // The ladder stays put while the man is on it or on his way up or down.
        if (m_Up || (m_IsPlaying && m_NowIndex == index)) return;
        TakeItem("Stairs", m_StairSprite);
        m_StairIndex = -1;
        // Hidden, the ladder takes no taps; its column's foot sets it down again.
        Hide(At(m_StairImages, index), false);
    } else if (UseSelected("Stairs")) {
        m_StairIndex = index;
        Show(At(m_StairImages, index), true);
    }
}

void Mission11::Btn_Move(int dir) {
    engine::RectTransform* man = m_ManTrans.get();
    const int next = m_NowIndex + dir;
    if (!man || next < 0 || next >= static_cast<int>(m_ManPos.size()) || m_IsPlaying || m_Up)
        return;
    const engine::Vector3 s = man->localScale();
    // dir is expected to be 1 or -1, being both the column step and the facing. fabs drops the old
    // facing first: from a scale of -1, a step of -1 stays -1 instead of turning him round.
    man->set_localScale({std::fabs(s.x) * static_cast<float>(dir), s.y, s.z});
    m_NowIndex = next;
    // A move does not set m_IsPlaying, so a second tap can come within the 0.1 s slide; that slide
    // is finished before the next begins.
    tween::Complete(man);
    tween::AnchorX(man, static_cast<float>(m_ManPos[static_cast<std::size_t>(m_NowIndex)]), 0.1f);
}

void Mission11::Btn_Down() {
    engine::RectTransform* man = m_ManTrans.get();
    if (!man || m_IsPlaying || !m_Up || m_NowIndex != m_StairIndex) return;
    // m_Up falls at once but m_IsPlaying holds until he is on the ground, so he can neither walk
    // off nor have the ladder taken away half-way.
    m_Up = false;
    m_IsPlaying = true;
    tween::AnchorY(man, kGroundY, 0.5f)->OnComplete([this] { m_IsPlaying = false; });
}

void Mission11::Btn_Jump() {
    if (m_IsPlaying || !m_ManTrans) return;
    m_IsPlaying = true;
    // A hop ends where the brick stands when the hop is set up. One still running must be
    // completed first, or the brick would settle off its place.
    if (engine::RectTransform* brick = Brick(m_NowIndex)) tween::Complete(brick);
    if (m_NowIndex == m_StairIndex && !m_Up)
        Climb();
    else if (m_Up)
        JumpOnTop();
    else
        JumpOnGround();
}

void Mission11::Climb() {
    m_Up = true;
    // The mushroom counts only if he climbs in column 2 after a ground jump there brought it out.
    // m_ShowMushroom is not cleared, so later climbs there repeat the growth, but to the same 1.25
    // scale.
    const bool grow = m_NowIndex == 2 && m_ShowMushroom;
    if (grow) m_GrowUp = true;
    tween::AnchorY(m_ManTrans.get(), kTopY, 0.5f)->OnComplete([this, grow] {
        if (!grow) {
            m_IsPlaying = false;
            return;
        }
        Hide(m_MushroomImage);
        tween::Scale(m_ManTrans.get(), 1.25f, 1)
            ->SetEase(engine::Ease::OutElastic)
            ->OnComplete([this] { m_IsPlaying = false; });
    });
}

void Mission11::JumpOnTop() {
    engine::RectTransform* man = m_ManTrans.get();
    SetManPicture(1);
    const bool atTopBrick = m_NowIndex == 1 && m_GrowUp;
    bool winning = false;
    if (atTopBrick) {
        if (engine::RectTransform* brick = Brick(1)) tween::Complete(brick);
        Bump(kTopBrick);
        // True on the third counted jump alone; the first two take the ordinary landing.
        winning = ++m_SuccesTime == kTopJumpsToWin;
    }
    auto jump = tween::AnchorJump(man, man->anchoredPosition(), 60, 1, 0.5f);
    if (!winning) {
        jump->OnComplete([this] {
            SetManPicture(0);
            m_IsPlaying = false;
        });
        return;
    }
    BlockInput();
    // 0.25 s is half of the 0.5 s jump, so the winning picture comes at its top. The landing below
    // does not go back to picture 0, so the pose stays.
    tween::NewSequence()
        ->AppendInterval(0.25f)
        ->AppendCallback([this] { SetManPicture(2); })
        ->SetTarget(man);
    jump->OnComplete([this] {
        engine::RectTransform* m = m_ManTrans.get();
        m->set_anchoredPosition(m->anchoredPosition() + engine::Vector2{-50, -25});
        m_IsPlaying = false;
        OpenWakeWindow(true, true, 1);
    });
}

void Mission11::JumpOnGround() {
    engine::RectTransform* man = m_ManTrans.get();
    SetManPicture(1);
    auto jump = tween::AnchorJump(man, man->anchoredPosition(), 120, 1, 0.5f);
    Bump(m_NowIndex);
    bool losing = false;
    if (m_NowIndex == 0) {
        if (engine::RectTransform* gold = m_GoldTrans.get())
            tween::AnchorJump(gold, gold->anchoredPosition(), 120, 1, 0.5f)->SetDelay(0.25f);
        Bump(m_NowIndex);
        losing = ++m_GoldTime == kGoldJumpsToLose;
    } else if (m_NowIndex == 2) {
        Bump(m_NowIndex);
        if (engine::Image* mushroom = m_MushroomImage.get())
            tween::AnchorY(mushroom->rectTransform(), 213, 0.5f)->SetDelay(0.25f);
        m_ShowMushroom = true;
    }
    // The ending is set off as the fifth gold jump starts, while the rain waits for the landing
    // 0.5 s later.
    if (losing) {
        BlockInput();
        OpenWakeWindow(false, false, 1);
    }
    jump->OnComplete([this, losing] {
        SetManPicture(0);
        m_IsPlaying = false;
        if (losing) RainGold();
    });
}

void Mission11::SetManPicture(int index) {
    if (index < 0 || index >= static_cast<int>(m_ManSprites.size())) return;
    SetPicture(m_ManImage, m_ManSprites[static_cast<std::size_t>(index)]);
}

engine::RectTransform* Mission11::Brick(int index) const {
    return At(m_BrikeTrans, index);
}

void Mission11::Bump(int index) {
    engine::RectTransform* brick = Brick(index);
    if (!brick) return;
    // The delay puts the hop at the top of the man's 0.5 s jump, and 0.25 + 0.2 = 0.45 s ends it
    // before he lands.
    tween::AnchorJump(brick, brick->anchoredPosition(), 30, 1, 0.2f)->SetDelay(0.25f);
}

void Mission11::RainGold() {
    engine::RectTransform* gold = m_GoldTrans.get();
    if (!gold) return;
    engine::SceneObject* parent = gold->gameObject()->parent();
    for (int i = 0; i < kGoldRain; ++i) {
        // The copies share the coin's parent and so its coordinates: each starts at y 590 and
        // falls to between -165 and -65 in 0.1 to 1 s, which spreads the landings.
        engine::SceneObject* copy = engine::Instantiate(gold->gameObject(), parent);
        if (!copy) return;
        engine::RectTransform* t = copy->rectTransform();
        const float x = static_cast<float>(LevelRandom::Range(-280, 280));
        t->set_anchoredPosition({x, 590});
        const float y = static_cast<float>(LevelRandom::Range(-165, -65));
        tween::AnchorY(t, y, LevelRandom::Range(0.1f, 1.0f));
    }
}
