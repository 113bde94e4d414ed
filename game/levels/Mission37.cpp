#include "game/levels/Mission37.h"

#include <utility>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr const char* kSpringItem = "M37Spring";

engine::Image* ImageOf(const engine::Ref<engine::RectTransform>& rect) {
    return rect ? rect->GetComponent<engine::Image>() : nullptr;
}

}  // namespace

void Mission37::Describe(engine::ClassBuilder<Mission37>& c) {
    c.field("m_Spring", &Mission37::m_Spring)
        .field("m_LeftArrow", &Mission37::m_LeftArrow)
        .field("m_RightArrow", &Mission37::m_RightArrow)
        .field("m_ManHited", &Mission37::m_ManHited)
        .field("m_WhiteBall", &Mission37::m_WhiteBall)
        .field("m_BlackBall", &Mission37::m_BlackBall)
        .field("m_ManTrans", &Mission37::m_ManTrans)
        .field("m_GetSpring", &Mission37::m_GetSpring)
        .handler("GetSpring", &Mission37::GetSpring)
        .handler("Btn_SetSpring", &Mission37::Btn_SetSpring)
        .handler("Btn_LeftArrowClick", &Mission37::Btn_LeftArrowClick)
        .handler("Btn_RightArrowClick", &Mission37::Btn_RightArrowClick);
}

void Mission37::GetSpring() {
    if (m_GetSpring) return;
    m_GetSpring = true;
    std::optional<ItemInfo> spring = GameDataManager::GetItemInfo(kSpringItem);
    if (!spring) {
        engine::LogError("Mission37: no item \"M37Spring\" in the item table");
        return;
    }
    if (m_Bag) m_Bag->GetItem(*spring, true);
}

void Mission37::Bounce(std::function<void()> then) {
    BlockInput();
    Extension::InVisiable(m_LeftArrow.get(), false);
    Extension::InVisiable(m_RightArrow.get(), false);
    engine::RectTransform* man = m_ManTrans.get();
    if (!man) {
        engine::LogError("Mission37: no man to bounce");
        if (then) then();
        return;
    }
    auto bounce = engine::tween::NewSequence();
    bounce->Append(engine::tween::AnchorY(man, -135, 0.5f)->SetLoops(4, engine::LoopType::Yoyo))
        ->Append(engine::tween::AnchorY(man, -110, 0.1f));
    bounce->SetTarget(this);
    bounce->OnComplete(std::move(then));
}

void Mission37::Btn_SetSpring() {
    if (!m_Bag || !m_Bag->IsSelect(kSpringItem)) return;
    m_Bag->UseItem(true);
    Extension::Visiable(m_Spring.get());
    Bounce([this] {
        engine::RectTransform* ball = m_WhiteBall.get();
        if (!ball) return;
        auto fly = engine::tween::NewSequence();
        fly->Append(engine::tween::Anchor(ball, {0, 237.5f}, 0.25f))
            ->Append(engine::tween::Scale(ball, 2.0f, 0.25f)->SetLoops(2, engine::LoopType::Yoyo))
            ->Join(engine::tween::Anchor(ball, {14, -53}, 0.5f));
        fly->SetTarget(this);
        fly->OnComplete([this] {
            Extension::InVisiable(ImageOf(m_WhiteBall));
            Extension::InVisiable(ImageOf(m_ManTrans));
            Extension::Visiable(m_ManHited.get());
            OpenWakeWindow(true, true, 1);
        });
    });
}

void Mission37::PotBlackBall(float mirror) {
    Bounce([this, mirror] {
        engine::RectTransform* white = m_WhiteBall.get();
        if (!white) return;
        engine::tween::Anchor(white, {17 * mirror, 237}, 0.25f)->OnComplete([this, mirror] {
            if (m_WhiteBall) engine::tween::Anchor(m_WhiteBall.get(), {46 * mirror, 335}, 2);
            engine::RectTransform* black = m_BlackBall.get();
            if (!black) return;
            engine::tween::Anchor(black, {-175 * mirror, 373}, 0.5f)->OnComplete([this] {
                Extension::InVisiable(ImageOf(m_BlackBall));
                OpenWakeWindow(false, false, 1);
            });
        });
    });
}

void Mission37::Btn_LeftArrowClick() {
    PotBlackBall(1);
}

void Mission37::Btn_RightArrowClick() {
    PotBlackBall(-1);
}
