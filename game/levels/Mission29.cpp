#include "game/levels/Mission29.h"

#include <string>

#include "core/CoroutineManager.h"
#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::CoroutineManager;
using Korvane::Core::Extension;

namespace {

// Where the arrow flies for each target, and how it is turned on the way.
struct Shot {
    float turnZ;
    engine::Vector2 to;
};
constexpr Shot kShots[] = {{0, {192, 104.5f}}, {-30, {26, 132}}, {-45, {117.5f, 300}}};
constexpr int kShotCount = static_cast<int>(sizeof kShots / sizeof kShots[0]);

engine::RectTransform* RectOf(engine::Component* c) {
    return c ? c->rectTransform() : nullptr;
}

}  // namespace

void Mission29::Describe(engine::ClassBuilder<Mission29>& c) {
    c.field("m_ManHurt", &Mission29::m_ManHurt)
        .field("m_ManStand", &Mission29::m_ManStand)
        .field("m_ManUp", &Mission29::m_ManUp)
        .field("m_ManGet", &Mission29::m_ManGet)
        .field("m_BowImage", &Mission29::m_BowImage)
        .field("m_ArrowImage", &Mission29::m_ArrowImage)
        .field("m_FlyArrow1", &Mission29::m_FlyArrow1)
        .field("m_FlyArrow2", &Mission29::m_FlyArrow2)
        .field("m_Targets", &Mission29::m_Targets)
        .field("m_TargetsHurts", &Mission29::m_TargetsHurts)
        .handler("Btn_TargerClick", &Mission29::Btn_TargerClick)
        .handler("Btn_ManClick", &Mission29::Btn_ManClick);
}

void Mission29::Btn_TargerClick(int index) {
    if (index < 0 || index >= kShotCount || static_cast<std::size_t>(index) >= m_Targets.size() ||
        static_cast<std::size_t>(index) >= m_TargetsHurts.size() || !m_FlyArrow1) {
        engine::LogError("Mission29: no target " + std::to_string(index) + " to shoot at");
        return;
    }
    BlockInput();
    Extension::InVisiable(m_ArrowImage.get());
    Extension::Visiable(m_FlyArrow1.get());
    engine::RectTransform* arrow = m_FlyArrow1->rectTransform();
    const Shot& shot = kShots[index];
    if (shot.turnZ != 0) arrow->set_localEulerAngles({0, 0, shot.turnZ});
    engine::tween::Anchor(arrow, shot.to, 0.1f);

    CoroutineManager* host = CoroutineManager::Instance();
    if (!host) return;
    engine::Ref<Mission29> self(this);
    host->DelayStart(0.2f, [self, index] {
        Mission29* level = self.get();
        if (!level) return;
        Extension::InVisiable(level->m_FlyArrow1.get());
        Extension::InVisiable(level->m_Targets[index].get(), false);
        engine::Image* hit = level->m_TargetsHurts[index].get();
        if (!hit) return;
        Extension::Visiable(hit);
        auto fall = engine::tween::AnchorY(hit->rectTransform(), -340, 1);
        fall->OnComplete([self, index] {
            Mission29* fallen = self.get();
            if (!fallen) return;
            Extension::Visiable(fallen->m_ManGet.get());
            Extension::InVisiable(fallen->m_ManStand.get(), false);
            Extension::InVisiable(fallen->m_BowImage.get());
            engine::Image* target = fallen->m_TargetsHurts[index].get();
            if (target && fallen->m_ManGet) {
                target->gameObject()->SetParent(fallen->m_ManGet->gameObject(), false);
                target->rectTransform()->set_anchoredPosition({-8, 212});
            }
            fallen->OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission29::Btn_ManClick() {
    BlockInput();
    Extension::InVisiable(m_ArrowImage.get());
    Extension::InVisiable(m_BowImage.get());
    Extension::InVisiable(m_ManStand.get(), false);
    Extension::Visiable(m_FlyArrow2.get());
    Extension::Visiable(m_ManUp.get());
    engine::RectTransform* arrow = RectOf(m_FlyArrow2.get());
    if (!arrow) {
        engine::LogError("Mission29: no arrow to shoot up");
        return;
    }
    auto shot = engine::tween::AnchorY(arrow, 350, 0.5f)->SetLoops(2, engine::LoopType::Yoyo);
    engine::Ref<engine::RectTransform> flying(arrow);
    // At the top the arrow turns round, point first towards the man.
    shot->OnStepComplete([flying] {
        if (flying) flying->set_localScale({1, -1, 1});
    });
    shot->OnComplete([this] {
        Extension::InVisiable(m_FlyArrow2.get());
        Extension::InVisiable(m_ManUp.get());
        Extension::Visiable(m_ManHurt.get());
        OpenWakeWindow(true, true, 1);
    });
}
