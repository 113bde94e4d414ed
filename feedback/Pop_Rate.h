// The five-star rating popup on the service overlay: the chosen stars go to analytics and to
// the caller.
#pragma once

#include <functional>
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_types.h"

namespace K_SDK {

class Pop_Rate : public engine::Component {
    ENGINE_TYPE(Pop_Rate, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/Pop_Rate";
    static constexpr const char* kRateEvent = "评价";
    static constexpr const char* kStarParameter = "星级-{0}";
    static void Describe(engine::ClassBuilder<Pop_Rate>& c);

    static void OpenRate(std::function<void(int)> callBack);
    // index 0 to 4, left to right.
    void Btn_Star(int index);
    void Btn_Rate();
    void Btn_Close();

    engine::Ref<engine::Transform> m_PopOpenTweenNode;  // none: the popup's own
    engine::Ref<engine::Text> m_Title;
    engine::Ref<engine::Text> m_Info;
    engine::Ref<engine::Text> m_CancelText;
    engine::Ref<engine::Text> m_RateText;
    engine::Ref<engine::SceneObject> m_RateBtn;
    std::vector<engine::Ref<engine::Image>> m_StarImgs;
    engine::Color m_color1{202 / 255.0f, 208 / 255.0f, 218 / 255.0f, 1};  // unlit
    engine::Color m_color2{255 / 255.0f, 217 / 255.0f, 2 / 255.0f, 1};    // lit
    int rateVal = 0;
    std::function<void(int)> callBack;

    void Start() override;

  private:
    void ShowAnim();
};

}  // namespace K_SDK
