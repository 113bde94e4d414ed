/*
 * Runs a claw on a line that fetches one of four prizes for the man. The first three are carried
 * up, dropped through the chute by DropToMan and lose. The fourth is out of the claw's own reach:
 * its run goes down and back up empty unless M28DragLine stops it through m_Sequence and pulls the
 * line to nearly full length, after which Back brings the prize in and wins. The line's fill and
 * height have to change together, or its top end would leave its place.
 */
#include "game/levels/Mission28.h"

#include <algorithm>
#include <string>
#include <utility>

#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"

namespace {

constexpr int kPrizes = 4;
// The prize the claw can't reach by itself, as an index from 0.
constexpr int kHangingPrize = 3;
constexpr float kMove = 1.0f;
// Where the line's bottom end sits for a length: the top end stays put while it grows.
constexpr float kLineTop = 331.0f;
constexpr float kShortest = 0.25f;
constexpr float kLongest = 1.0f;
// A little under kLongest, so the pull counts without reaching the very end. From the shortest
// line it takes a drag of 70 units: 0.25 + 70 x 0.01 = 0.95.
constexpr float kPulledEnough = 0.95f;
// Negative because a downward drag has a negative y and has to lengthen the line.
constexpr float kPerUnitDragged = -0.01f;
constexpr float kChuteX = -140.0f;

// Fill and height are separate tweens over the same second; the same even pace on both keeps the
// bottom end matched to the length on the way.
engine::TweenPtr Linear(engine::TweenPtr t) {
    return t->SetEase(engine::Ease::Linear);
}

// Puts the child under the parent, keeping its place on screen.
void Reparent(engine::Component* child, engine::Component* parent) {
    if (child && parent) child->gameObject()->SetParent(parent->gameObject(), true);
}

}  // namespace

void Mission28::Describe(engine::ClassBuilder<Mission28>& c) {
    c.field("m_ManImage", &Mission28::m_ManImage)
        .field("m_ManHited", &Mission28::m_ManHited)
        .field("m_Line", &Mission28::m_Line)
        .field("m_BoomEffect", &Mission28::m_BoomEffect)
        .field("m_ItemTrans", &Mission28::m_ItemTrans)
        .field("m_MaskTrans", &Mission28::m_MaskTrans)
        .field("m_Pos", &Mission28::m_Pos)
        .handler("BtnItemClick", &Mission28::BtnItemClick)
        .handler("Back", &Mission28::Back);
}

void Mission28::Start() {
    // An image's own draw type can't be written in a template: the line is a vertical fill
    // from its bottom end.
    if (engine::Image* line = m_Line.get()) {
        line->type = engine::Image::Type::Filled;
        line->fillMethod = engine::Image::FillMethod::Vertical;
        line->fillOrigin = 0;
    }
}

void Mission28::SetPrizeTaps(bool on) {
    for (auto& prize : m_ItemTrans)
        SetTaps(ImageOf(prize), on);
}

void Mission28::SetLineTaps(bool on) {
    SetTaps(m_Line, on);
}

void Mission28::BtnItemClick(int index) {
    if (index < 0 || index >= kPrizes || static_cast<std::size_t>(index) >= m_ItemTrans.size() ||
        static_cast<std::size_t>(index) >= m_Pos.size() || !m_ItemTrans[index] || !m_Line) {
        engine::LogError("Mission28: no prize " + std::to_string(index) + " to fetch");
        return;
    }
    engine::RectTransform* line = m_Line->rectTransform();
    engine::Image* fill = m_Line.get();
    auto run = engine::tween::NewSequence();
    // The sideways move fills the first second, and the inserts at kMove put the descent in the
    // next. With two yoyo loops the whole run takes 4 s: 2 s out and down, then the same way back.
    run->Append(Linear(engine::tween::AnchorX(line, m_Pos[index], kMove)));
    if (index == kHangingPrize) {
        SetPrizeTaps(false);
        // Falls at 1 s, just before the 1.1 s wait below opens the line's taps, so the line can be
        // grabbed only once it has started down.
        run->AppendCallback([this] { SetLineTaps(false); });
        // Stops at 0.75, well short of kPulledEnough, which leaves the rest of the way to the
        // player's drag.
        run->Insert(kMove, Linear(engine::tween::Fill(fill, 0.75f, kMove)));
        run->Insert(kMove, Linear(engine::tween::AnchorY(line, 167.5f, kMove)));
        run->SetLoops(2, engine::LoopType::Yoyo);
        run->SetTarget(this);
        // Left alone, the claw comes back up empty and the prizes can be tried again.
        run->OnComplete([this] {
            SetPrizeTaps(true);
            SetLineTaps(false);
            m_Sequence = nullptr;
        });
        // Kept so that OnBeginDrag can stop this run; otherwise the run and the finger would both
        // be setting the line's length. The other prizes need no such handle, as their runs block
        // input.
        m_Sequence = run;
        After(1.1f, [this] { SetLineTaps(true); });
        return;
    }

    // From here the loss is settled, so no other prize or drag may interfere with the run.
    BlockInput();
    run->Insert(kMove, Linear(engine::tween::Fill(fill, kLongest, kMove)));
    run->Insert(kMove, Linear(engine::tween::AnchorY(line, 87, kMove)));
    run->SetLoops(2, engine::LoopType::Yoyo);
    run->SetTarget(this);
    engine::Ref<engine::RectTransform> prize = m_ItemTrans[index];
    // The claw closes on the prize at the bottom, and the prize rides back up with it.
    run->OnStepComplete([this, prize] {
        // A step ends twice, at the bottom after 2 s and back at the start after 4 s. The parent
        // test makes the second one do nothing.
        if (prize && m_Line && prize->gameObject()->parent() != m_Line->gameObject())
            Reparent(prize.get(), m_Line.get());
    });
    run->OnComplete(
        [this, prize] { DropToMan(prize.get(), [this] { OpenWakeWindow(false, false, 1); }); });
}

void Mission28::DropToMan(engine::RectTransform* prize, std::function<void()> arrived) {
    if (!prize || m_MaskTrans.size() < 2 || !m_MaskTrans[0] || !m_MaskTrans[1] || !m_ManImage) {
        engine::LogError("Mission28: the chute or the man is missing, the prize stays");
        return;
    }
    engine::Ref<engine::RectTransform> held(prize);
    // The parent is changed before the tween is made because the target height is measured inside
    // the new parent; the lower half does the same.
    Reparent(prize, m_MaskTrans[0].get());
    auto upper = Linear(engine::tween::AnchorY(prize, -165, 0.25f));
    upper->OnComplete([this, held, arrived = std::move(arrived)] {
        // Each later step tests the prize again, since time has passed since the check at the top.
        if (!held) return;
        Reparent(held.get(), m_MaskTrans[1].get());
        auto lower = Linear(engine::tween::AnchorY(held.get(), -12.5f, 0.4f));
        lower->OnComplete([this, held, arrived] {
            After(0.5f, [this, held, arrived] {
                if (!held || !m_ManImage) return;
                // Here the place on screen is not kept: the next line sets a fixed spot relative
                // to the man.
                held->gameObject()->SetParent(m_ManImage->gameObject(), false);
                held->set_anchoredPosition({-12, 210});
                Show(m_ManImage);
                arrived();
            });
        });
    });
}

void Mission28::Back() {
    if (static_cast<std::size_t>(kHangingPrize) >= m_ItemTrans.size() ||
        !m_ItemTrans[kHangingPrize] || !m_Line) {
        engine::LogError("Mission28: no fourth prize to bring back");
        return;
    }
    // The pull decides the win: nothing else may end the level meanwhile.
    BlockInput();
    engine::Ref<engine::RectTransform> prize = m_ItemTrans[kHangingPrize];
    // Hung on the line first, the prize follows it up and across without a tween of its own.
    Reparent(prize.get(), m_Line.get());
    engine::RectTransform* line = m_Line->rectTransform();
    auto back = engine::tween::NewSequence();
    // The line shortens and rises together for 1 s, and only then moves sideways to the chute for
    // another second.
    back->Append(Linear(engine::tween::Fill(m_Line.get(), kShortest, kMove)))
        ->Join(Linear(engine::tween::AnchorY(line, kLineTop, kMove)))
        ->Append(engine::tween::AnchorX(line, kChuteX, kMove));
    back->SetTarget(this);
    back->OnComplete([this, prize] {
        DropToMan(prize.get(), [this, prize] {
            if (engine::RectTransform* boom = m_BoomEffect.get()) {
                // A wait of 0.25 s and a growth of 0.25 s put the end of the blast, and the
                // prize's disappearance, at 0.5 s. The man changes to his hit picture at 0.75 s,
                // after both.
                auto blast = engine::tween::Scale(boom, 1.0f, 0.25f)->SetDelay(0.25f);
                engine::Ref<engine::RectTransform> effect(boom);
                blast->OnComplete([effect, prize] {
                    if (effect) effect->set_localScale({0, 0, 1});
                    Hide(ImageOf(prize));
                });
            }
            After(0.75f, [this] {
                Hide(m_ManImage);
                Show(m_ManHited);
                OpenWakeWindow(true, true, 1);
            });
        });
    });
}

// ---- M28DragLine ----

void M28DragLine::Describe(engine::ClassBuilder<M28DragLine>& c) {
    c.field("m_Mission", &M28DragLine::m_Mission).field("m_value", &M28DragLine::m_value);
}

void M28DragLine::OnBeginDrag(engine::PointerEventData&) {
    Mission28* level = m_Mission.get();
    if (!level || !level->m_Line) return;
    // Only the fourth prize's run makes a sequence; a drag before it has nothing to stop.
    if (level->m_Sequence) {
        level->m_Sequence->Kill();
        level->m_Sequence = nullptr;
    }
    // Starts from the length the run had reached, so the line does not jump when it is grabbed.
    m_value = level->m_Line->fillAmount;
}

void M28DragLine::OnDrag(engine::PointerEventData& eventData) {
    Mission28* level = m_Mission.get();
    if (!level || !level->m_Line) return;
    // The height follows from the length: at 0.5, a drag of -30 gives 0.8, and the line's y
    // becomes 331 - 0.55 x 331 = 148.95. At the shortest length it is kLineTop itself.
    m_value = std::clamp(m_value + eventData.delta.y * kPerUnitDragged, kShortest, kLongest);
    level->m_Line->fillAmount = m_value;
    level->m_Line->rectTransform()->set_anchoredPosition(
        {level->m_Line->rectTransform()->anchoredPosition().x,
         kLineTop - (m_value - kShortest) * kLineTop});
}

void M28DragLine::OnEndDrag(engine::PointerEventData&) {
    Mission28* level = m_Mission.get();
    // Let go too early, the line stays as long as it was pulled, and the next drag carries on from
    // there.
    if (!level || !level->m_Line || m_value < kPulledEnough) return;
    // Taps and dragging are both switched off before Back, so one full pull starts it once.
    level->m_Line->set_raycastTarget(false);
    set_enabled(false);
    level->Back();
}
