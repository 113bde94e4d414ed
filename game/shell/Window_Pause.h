// Holds game time while the app was in the background, until the player closes it.
#pragma once

#include "game/shell/WindowManager.h"
#include "platform/engine/registry.h"
#include "platform/engine/transform.h"

class Window_Pause : public WindowBase {
    ENGINE_TYPE(Window_Pause, WindowBase)
  public:
    static void Describe(engine::ClassBuilder<Window_Pause>& c);

    void Init(WindowName Name) override;
    void Open() override;
    void Close() override;

    engine::Ref<engine::RectTransform> m_BgTrans;
    bool m_PreShowBanner = false;
};
