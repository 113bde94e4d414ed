// Level 15: a turn-based fight against a man in a vest that no blow can win head on. The level
// window's swap button (offered until the fighters swap or the opponent changes) turns the
// blow against the swapped fighter, which wins.
#pragma once

#include "game/levels/MissionBase.h"
#include "game/shell/Window_Common.h"
#include "platform/engine/ui/graphic.h"

class Mission15 : public MissionBase, public ILevelMenuButton {
    ENGINE_TYPE(Mission15, MissionBase)
  public:
    static void Describe(engine::ClassBuilder<Mission15>& c);

    void Start() override;

    void Btn_Defend();
    void Btn_Attack();
    void Btn_Skill();
    void Btn_ChangeMan();
    void Btn_Exchange();

    bool IsMenuButtonOffered() const override { return !m_Exchange && !m_Change; }
    void OnMenuButton() override { Btn_Exchange(); }

    engine::Ref<engine::Image> m_OneManImage;
    engine::Ref<engine::Image> m_VestManImage;
    engine::Ref<engine::Image> m_VestDown;
    engine::Ref<engine::Image> m_OneManExchangeImage;
    engine::Ref<engine::Image> m_OneManExchangeDown;
    engine::Ref<engine::Image> m_VestManExchangeImage;
    engine::Ref<engine::Image> m_ChangeImage;
    engine::Ref<engine::Image> m_ChangeDown;
    // The opponent's health bar (a filled image).
    engine::Ref<engine::Image> m_VestManHpImage;
    engine::Ref<engine::Image> m_DefendImage;
    engine::Ref<engine::Image> m_AttackImage1;
    engine::Ref<engine::Image> m_AttackImage2;
    engine::Ref<engine::Image> m_AttackImage3;
    engine::Ref<engine::SceneObject> m_ExchangeGo;
    bool m_Exchange = false;
    bool m_Change = false;

  private:
    // One strike flying from the player's fighter to its target, shown only on its way.
    void Strike(const engine::Ref<engine::Image>& strike, engine::Vector2 to, float delay);
    // Drains the opponent's health and then settles who falls.
    void DrainHealth();
    void ResolveFight();
};
