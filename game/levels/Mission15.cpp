/*
 * Plays a fight that is settled by the first blow, whichever button deals it. Btn_Exchange and
 * Btn_ChangeMan swap the pictures beforehand and set m_Exchange or m_Change. An attack or skill
 * then blocks input, sends its strikes flying and drains the health bar, and ResolveFight reads
 * the two flags to choose who falls. Defending only replays the shield's move and has no effect on
 * the result.
 */
#include "game/levels/Mission15.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

constexpr engine::Vector2 kShieldFrom{96, 232};
constexpr engine::Vector2 kShieldTo{-8, 137.5f};
constexpr float kBlowTime = 0.5f;

}  // namespace

void Mission15::Describe(engine::ClassBuilder<Mission15>& c) {
    c.field("m_OneManImage", &Mission15::m_OneManImage)
        .field("m_VestManImage", &Mission15::m_VestManImage)
        .field("m_VestDown", &Mission15::m_VestDown)
        .field("m_OneManExchangeImage", &Mission15::m_OneManExchangeImage)
        .field("m_OneManExchangeDown", &Mission15::m_OneManExchangeDown)
        .field("m_VestManExchangeImage", &Mission15::m_VestManExchangeImage)
        .field("m_ChangeImage", &Mission15::m_ChangeImage)
        .field("m_ChangeDown", &Mission15::m_ChangeDown)
        .field("m_VestManHpImage", &Mission15::m_VestManHpImage)
        .field("m_DefendImage", &Mission15::m_DefendImage)
        .field("m_AttackImage1", &Mission15::m_AttackImage1)
        .field("m_AttackImage2", &Mission15::m_AttackImage2)
        .field("m_AttackImage3", &Mission15::m_AttackImage3)
        .field("m_ExchangeGo", &Mission15::m_ExchangeGo)
        .field("m_Exchange", &Mission15::m_Exchange)
        .field("m_Change", &Mission15::m_Change)
        .handler("Btn_Defend", &Mission15::Btn_Defend)
        .handler("Btn_Attack", &Mission15::Btn_Attack)
        .handler("Btn_Skill", &Mission15::Btn_Skill)
        .handler("Btn_ChangeMan", &Mission15::Btn_ChangeMan)
        .handler("Btn_Exchange", &Mission15::Btn_Exchange);
}

void Mission15::Start() {
    // Unlike in Btn_Defend, no completion hides the shield after this first move.
    if (m_DefendImage) engine::tween::Anchor(m_DefendImage->rectTransform(), kShieldTo, 0.5f);
}

void Mission15::Btn_Defend() {
    engine::Image* shield = m_DefendImage.get();
    if (!shield) return;
    engine::RectTransform* rect = shield->rectTransform();
    // Ends a move still running without completing it; otherwise its OnComplete would hide the
    // shield in the middle of the new move.
    engine::tween::Kill(rect, false);
    Show(shield);
    rect->set_anchoredPosition(kShieldFrom);
    engine::tween::Anchor(rect, kShieldTo, 0.5f)->OnComplete([this] { Hide(m_DefendImage); });
}

void Mission15::Strike(const engine::Ref<engine::Image>& strike, engine::Vector2 to, float delay) {
    engine::Image* image = strike.get();
    if (!image) return;
    // The callbacks run later, so they hold their own copy of the Ref instead of the reference
    // parameter.
    engine::Ref<engine::Image> ref = strike;
    engine::tween::Anchor(image->rectTransform(), to, kBlowTime)
        ->SetDelay(delay)
        ->OnStart([ref] { Show(ref); })
        ->OnComplete([ref] { Hide(ref); });
}

void Mission15::DrainHealth() {
    // Input is already blocked here, so without a bar the fight must be settled directly or the
    // level would never end.
    if (!m_VestManHpImage) {
        ResolveFight();
        return;
    }
    engine::tween::Fill(m_VestManHpImage.get(), 0, kBlowTime)->OnComplete([this] {
        ResolveFight();
    });
}

void Mission15::Btn_Attack() {
    BlockInput();
    Strike(m_AttackImage1, {90, 268}, 0);
    DrainHealth();
}

void Mission15::Btn_Skill() {
    BlockInput();
    Strike(m_AttackImage1, {90, 268}, 0);
    Strike(m_AttackImage2, {212, 136}, 0.1f);
    Strike(m_AttackImage3, {110, 15}, 0.2f);
    // The bar empties in 0.5 s, when the first strike lands; the other two land at 0.6 and 0.7 s,
    // after the fight is settled.
    DrainHealth();
}

void Mission15::ResolveFight() {
    // Tested first, so the swap wins even if m_Change is set as well.
    if (m_Exchange) {
        Hide(m_OneManExchangeImage);
        Show(m_OneManExchangeDown);
        OpenWakeWindow(true, true, 1);
    } else if (m_Change) {
        Hide(m_ChangeImage);
        Show(m_ChangeDown);
        OpenWakeWindow(false, false, 1);
    } else {
        Hide(m_VestManImage);
        Show(m_VestDown);
        OpenWakeWindow(false, false, 1);
    }
}

void Mission15::Btn_ChangeMan() {
    Hide(m_VestManImage);
    Show(m_ChangeImage);
    Activate(m_ExchangeGo, false);
    // From here IsMenuButtonOffered returns false, so the level menu no longer offers the swap.
    m_Change = true;
}

void Mission15::Btn_Exchange() {
    Hide(m_OneManImage);
    Hide(m_VestManImage);
    Show(m_OneManExchangeImage);
    Show(m_VestManExchangeImage);
    Activate(m_ExchangeGo, false);
    m_Exchange = true;
}
