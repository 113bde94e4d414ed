// Level 9: four things to set out on their places; all four set, Go turns them into a
// predator figure and the sleeper wakes. Handing one to the player instead loses.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "game/levels/MissionBase.h"
#include "platform/engine/asset.h"
#include "platform/engine/ui/graphic.h"

class Mission9 : public MissionBase {
    ENGINE_TYPE(Mission9, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission9>& c);

    void Btn_SetItems();
    void Btn_GetSetItems(int index);
    void Btn_Go();
    void Btn_GetItem(int index);
    void Btn_SetPlayer();

    engine::Ref<engine::Image> m_PlayerImage;
    engine::Ref<engine::Image> m_SetPlayerImage;
    // The four things lying in the scene, and the same four set out on their places; every
    // list here shares the index of m_itemNames.
    std::vector<engine::Ref<engine::Image>> m_ItemImages;
    std::vector<engine::Ref<engine::Image>> m_SetImages;
    std::vector<std::shared_ptr<engine::Sprite>> m_ItemSprites;
    // The player after each thing was handed to him.
    std::vector<std::shared_ptr<engine::Sprite>> m_PlayerSprites;
    std::shared_ptr<engine::Sprite> m_PredatorSprite;
    engine::Ref<engine::RectTransform> m_ManHappy;

    std::vector<std::string> m_itemNames{"Egg", "Box", "Banana", "Magazine"};
    std::array<bool, 4> m_IsSet{};

  private:
    // The index of the selected thing, or -1.
    int SelectedIndex() const;
    void Take(int index);
};
