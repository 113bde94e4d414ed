// A frame-by-frame picture animation the templates attach to an image: plays its frames
// forward or back and forth a number of times, then leaves, hides or keeps its object.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/ui/graphic.h"

enum class PlayFrameType : int { Forward = 0, PingPong = 1 };
enum class PlayFrameEndType : int { None = 0, Disable = 1, Destroy = 2 };

class PlayFrameBySprites : public engine::Component {
    ENGINE_TYPE(PlayFrameBySprites, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<PlayFrameBySprites>& c);

    void OnEnable() override;

    void Play();
    // The frame on screen stays.
    void Stop();
    void End();

    engine::Ref<engine::Image> m_MyImage;
    std::vector<std::shared_ptr<engine::Sprite>> m_SpriteList;
    PlayFrameType m_PlayType = PlayFrameType::Forward;
    PlayFrameEndType m_EndType = PlayFrameEndType::None;
    float m_PlaySpd = 0;
    bool m_PlayOnEnable = true;
    float m_Delay = 0;
    // Passes (forward) or sweeps (back and forth); 0 plays nothing, negative without end.
    int m_RepeatTime = -1;

  private:
    engine::Routine AnimStart();
    void ShowFrame(std::size_t index);
};
