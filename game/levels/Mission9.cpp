/*
 * Runs the level on one index: a tapped thing goes from the scene into the bag, a selected one
 * from the bag to its place, and a placed one can be taken back. The position of a name in
 * m_itemNames is that index, and the picture and sprite lists are read with it. m_IsSet records
 * the filled places and decides whether Btn_Go may act. The win in Btn_Go and the loss in
 * Btn_SetPlayer both block input, play tweens and end in OpenWakeWindow.
 */
#include "game/levels/Mission9.h"

#include <algorithm>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;
namespace tween = engine::tween;

void Mission9::Describe(engine::ClassBuilder<Mission9>& c) {
    c.field("m_PlayerImage", &Mission9::m_PlayerImage)
        .field("m_SetPlayerImage", &Mission9::m_SetPlayerImage)
        .field("m_ItemImages", &Mission9::m_ItemImages)
        .field("m_SetImages", &Mission9::m_SetImages)
        .field("m_ItemSprites", &Mission9::m_ItemSprites)
        .field("m_PlayerSprites", &Mission9::m_PlayerSprites)
        .field("m_PredatorSprite", &Mission9::m_PredatorSprite)
        .field("m_ManHappy", &Mission9::m_ManHappy)
        .handler("Btn_SetItems", &Mission9::Btn_SetItems)
        .handler("Btn_GetSetItems", &Mission9::Btn_GetSetItems)
        .handler("Btn_Go", &Mission9::Btn_Go)
        .handler("Btn_GetItem", &Mission9::Btn_GetItem)
        .handler("Btn_SetPlayer", &Mission9::Btn_SetPlayer);
}

// Selected answers false without a bag window, so -1 covers that case too, and callers that got an
// index of 0 or more may use m_Bag without a test.
int Mission9::SelectedIndex() const {
    for (std::size_t i = 0; i < m_itemNames.size(); ++i)
        if (Selected(m_itemNames[i])) return static_cast<int>(i);
    return -1;
}

void Mission9::Take(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_itemNames.size()) return;
    TakeItem(m_itemNames[static_cast<std::size_t>(index)], At(m_ItemSprites, index));
}

void Mission9::Btn_GetItem(int index) {
    Extension::HideImage(At(m_ItemImages, index), false);
    Take(index);
}

void Mission9::Btn_SetItems() {
    const int index = SelectedIndex();
    if (index < 0 || static_cast<std::size_t>(index) >= m_IsSet.size()) return;
    Extension::ShowImage(At(m_SetImages, index), true);
    m_Bag->UseItem(true);
    m_IsSet[static_cast<std::size_t>(index)] = true;
}

void Mission9::Btn_GetSetItems(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= m_IsSet.size()) return;
    // Clearing the flag makes Btn_Go refuse again until the thing is put back.
    m_IsSet[static_cast<std::size_t>(index)] = false;
    Extension::HideImage(At(m_SetImages, index), false);
    Take(index);
}

void Mission9::Btn_Go() {
    // Three flags out of four, say {true, true, false, true}, leave here before input is blocked,
    // so play simply goes on.
    if (!std::all_of(m_IsSet.begin(), m_IsSet.end(), [](bool set) { return set; })) return;
    BlockInput();
    for (auto& set : m_SetImages)
        if (set) tween::Scale(set->transform(), 0, 0.25f)->SetEase(engine::Ease::InElastic);
    engine::Image* figure = m_SetPlayerImage.get();
    if (!figure) return;
    SetPicture(figure, m_PredatorSprite);
    figure->transform()->set_localScale(engine::Vector3(0, 0, 0));
    Show(figure);
    // The 0.25 s delay matches the shrinking above, so the figure grows once the things are gone.
    // The callback comes at 1.25 s, and OpenWakeWindow adds its own second.
    tween::Scale(figure->transform(), 0.5f, 1)
        ->SetDelay(0.25f)
        ->SetEase(engine::Ease::OutElastic)
        ->OnComplete([this] { OpenWakeWindow(true, true, 1); });
}

void Mission9::Btn_SetPlayer() {
    const int index = SelectedIndex();
    if (index < 0) return;
    m_Bag->UseItem(true);
    BlockInput();
    engine::Image* given = m_SetPlayerImage.get();
    if (!given) return;
    SetPicture(given, At(m_ItemSprites, index));
    Show(given);
    tween::Scale(given->transform(), engine::Vector3(0, 1.5f, 0), 0.25f)
        ->SetEase(engine::Ease::InElastic)
        ->OnComplete([this, index] {
            engine::Image* player = m_PlayerImage.get();
            if (player) {
                SetPicture(player, At(m_PlayerSprites, index));
                tween::Scale(player->transform(), 1, 0.25f)->SetEase(engine::Ease::OutElastic);
            }
            // Chained, not parallel: 0.25 s for the handed thing to vanish, 0.5 s for this move,
            // then the loss is reported.
            tween::AnchorY(m_ManHappy.get(), -75, 0.5f)->OnComplete([this] {
                OpenWakeWindow(false, false, 1);
            });
        });
}
