#include "game/levels/Mission6.h"

#include "core/CoroutineManager.h"
#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/input.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// A rise of the y acceleration by this much between two fixed steps is a sudden tilt.
constexpr float kTiltRise = 0.5f;

engine::RectTransform* RectOf(const std::vector<engine::Ref<engine::Image>>& images,
                              std::size_t i) {
    engine::Image* image = i < images.size() ? images[i].get() : nullptr;
    return image ? image->rectTransform() : nullptr;
}

}  // namespace

void Mission6::Describe(engine::ClassBuilder<Mission6>& c) {
    c.field("m_Pokers", &Mission6::m_Pokers)
        .field("m_DownPokers", &Mission6::m_DownPokers)
        .field("m_GirlImages", &Mission6::m_GirlImages)
        .field("m_Trigger", &Mission6::m_Trigger)
        .field("m_GrandMonSprite", &Mission6::m_GrandMonSprite)
        .handler("Btn_Start", &Mission6::Btn_Start)
        .handler("Btn_PokerClick", &Mission6::Btn_PokerClick);
}

void Mission6::Btn_Start() {
    auto shuffle = engine::tween::NewSequence();
    shuffle->SetTarget(this);
    BlockInput();
    if (m_Trigger) m_Trigger->set_raycastTarget(false);
    for (auto& down : m_DownPokers)
        if (down) shuffle->Insert(0, engine::tween::Fade(down.get(), 0, 0.1f));
    for (auto& poker : m_Pokers)
        if (poker) shuffle->Insert(0, engine::tween::Fade(poker.get(), 1, 0.1f));
    // The cards stand for a second before they move.
    const float moves = 0.1f + 1.0f;
    shuffle->InsertCallback(moves, [this] {
        if (m_GirlImages.size() > 1) Extension::InVisiable(m_GirlImages[1].get());
    });
    if (auto* card = RectOf(m_Pokers, 1))
        shuffle->Insert(moves, engine::tween::AnchorX(card, -200, 0.5f)->SetDelay(0.25f));
    if (auto* card = RectOf(m_Pokers, 2))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 0, 0.5f)->SetDelay(0.25f));
    if (auto* card = RectOf(m_Pokers, 0))
        shuffle->Insert(moves, engine::tween::AnchorX(card, 200, 1)->SetDelay(0.25f));
    shuffle->InsertCallback(moves + 0.25f + 1.0f, [this] {
        for (auto& girl : m_GirlImages)
            Extension::Visiable(girl.get());
        ReleaseInput();
        m_open = false;
    });
}

void Mission6::Btn_PokerClick(int index) {
    BlockInput();
    m_open = true;
    const auto i = static_cast<std::size_t>(index);
    if (index >= 0 && i < m_Pokers.size()) Extension::InVisiable(m_Pokers[i].get());
    if (index >= 0 && i < m_DownPokers.size()) Extension::Visiable(m_DownPokers[i].get());
    for (auto& poker : m_Pokers)
        if (poker) poker->set_raycastTarget(false);
    OpenWakeWindow(false, false, 1);
}

void Mission6::FixedUpdate() {
    if (m_open) return;
    const float y = engine::Input::acceleration().y;
    if (m_lastY - y > -kTiltRise) {
        m_lastY = y;
        return;
    }
    m_open = true;
    BlockInput();
    auto* host = Korvane::Core::CoroutineManager::Instance();
    if (!host) return;
    engine::Ref<Mission6> self(this);
    host->DelayStart(1.0f, [self] {
        Mission6* level = self.get();
        if (!level) return;
        for (auto& girl : level->m_GirlImages) {
            if (!girl) continue;
            girl->sprite = level->m_GrandMonSprite;
            girl->SetNativeSize();
        }
        for (auto& poker : level->m_Pokers)
            Extension::InVisiable(poker.get(), false);
        for (auto& down : level->m_DownPokers)
            Extension::Visiable(down.get());
        level->OpenWakeWindow(true, true, 1);
    });
}
