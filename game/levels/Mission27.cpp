#include "game/levels/Mission27.h"

#include "core/CoroutineManager.h"
#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/GameDataManager.h"
#include "game/shell/Window_Bag.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr const char* kSwitch = "M27Switch";
constexpr const char* kSaw = "M27Saw";
constexpr const char* kBoom = "M27Boom";
// The third tap on the man hands over the switch.
constexpr int kTapsForSwitch = 3;
// Two taps only change the channel; the next one breaks the set.
constexpr int kChannelTaps = 2;

void Show(const engine::Ref<engine::Image>& image) {
    Extension::Visiable(image.get());
}

void Hide(const engine::Ref<engine::Image>& image) {
    Extension::InVisiable(image.get());
}

}  // namespace

void Mission27::Describe(engine::ClassBuilder<Mission27>& c) {
    c.field("m_ManNormal", &Mission27::m_ManNormal)
        .field("m_ManControl", &Mission27::m_ManControl)
        .field("m_ManFix", &Mission27::m_ManFix)
        .field("m_ManHited", &Mission27::m_ManHited)
        .field("m_HandControl", &Mission27::m_HandControl)
        .field("m_HandMagic", &Mission27::m_HandMagic)
        .field("m_TVNormal", &Mission27::m_TVNormal)
        .field("m_TVScreen1", &Mission27::m_TVScreen1)
        .field("m_TVScreen2", &Mission27::m_TVScreen2)
        .field("m_TVScreenBreak", &Mission27::m_TVScreenBreak)
        .field("m_TVBreak", &Mission27::m_TVBreak)
        .field("m_CloseTV", &Mission27::m_CloseTV)
        .field("m_MagicFix", &Mission27::m_MagicFix)
        .field("m_FixEffect", &Mission27::m_FixEffect)
        .field("m_Bandage1", &Mission27::m_Bandage1)
        .field("m_Bandage2", &Mission27::m_Bandage2)
        .field("m_BoomTrans", &Mission27::m_BoomTrans)
        .field("m_SwitchScreen", &Mission27::m_SwitchScreen)
        .field("m_ManClickTime", &Mission27::m_ManClickTime)
        .handler("Btn_ManClick", &Mission27::Btn_ManClick)
        .handler("Btn_ScreenClick", &Mission27::Btn_ScreenClick)
        .handler("Btn_CloseTV", &Mission27::Btn_CloseTV);
}

void Mission27::After(float seconds, std::function<void(Mission27&)> step) {
    auto* host = Korvane::Core::CoroutineManager::Instance();
    if (!host) {
        engine::LogError("Mission27: no routine host for the television's next step");
        return;
    }
    engine::Ref<Mission27> self(this);
    host->DelayStart(seconds, [self, step = std::move(step)] {
        if (Mission27* level = self.get()) step(*level);
    });
}

void Mission27::SetTVTaps(bool on) {
    if (m_TVNormal) m_TVNormal->set_raycastTarget(on);
    if (m_CloseTV) m_CloseTV->set_raycastTarget(on);
}

void Mission27::Explode() {
    engine::RectTransform* boom = m_BoomTrans.get();
    if (!boom) return;
    engine::tween::Scale(boom, 1.0f, 0.25f)->OnComplete([boom] {
        boom->set_localScale({0, 0, 0});
    });
}

void Mission27::Btn_ManClick() {
    Window_Bag* bag = m_Bag.get();
    if (bag && bag->IsSelect(kSwitch)) {
        BlockInput();
        bag->UseItem(true);
        Hide(m_ManNormal);
        Show(m_ManHited);
        OpenWakeWindow(true, true, 1);
        return;
    }
    ++m_ManClickTime;
    if (m_ManClickTime != kTapsForSwitch || !bag) return;
    if (auto info = GameDataManager::GetItemInfo(kSwitch)) bag->GetItem(*info, true);
}

void Mission27::Btn_ScreenClick() {
    Window_Bag* bag = m_Bag.get();
    if (bag && bag->IsSelect(kSaw)) {
        BlockInput();
        bag->UseItem(true);
        SawScreen();
    } else if (bag && bag->IsSelect(kBoom)) {
        BlockInput();
        bag->UseItem(true);
        BlowUpScreen();
    } else if (++m_SwitchScreen <= kChannelTaps) {
        SwitchChannel();
    } else {
        BlockInput();
        BreakScreen();
    }
}

void Mission27::SawScreen() {
    Hide(m_TVScreen1);
    Hide(m_TVScreen2);
    Show(m_TVScreenBreak);
    After(0.5f, [](Mission27& l) {
        Hide(l.m_ManNormal);
        Show(l.m_FixEffect);
        Show(l.m_ManFix);
        l.After(0.5f, [](Mission27& m) {
            Hide(m.m_ManFix);
            Hide(m.m_FixEffect);
            Hide(m.m_TVScreenBreak);
            Show(m.m_Bandage2);
            Show(m.m_ManNormal);
            Show(m.m_TVScreen1);
            Show(m.m_Bandage1);
            m.OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission27::BlowUpScreen() {
    Hide(m_TVScreen1);
    Hide(m_TVScreen2);
    Show(m_TVBreak);
    Explode();
    After(0.75f, [](Mission27& l) {
        Hide(l.m_ManNormal);
        Show(l.m_FixEffect);
        Show(l.m_ManFix);
        l.After(0.5f, [](Mission27& m) {
            Hide(m.m_TVBreak);
            Hide(m.m_FixEffect);
            Hide(m.m_ManFix);
            Show(m.m_TVScreen1);
            Show(m.m_ManNormal);
            m.OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission27::SwitchChannel() {
    SetTVTaps(false);
    Show(m_TVScreen2);
    After(0.5f, [](Mission27& l) {
        Hide(l.m_ManNormal);
        Hide(l.m_TVScreen2);
        Show(l.m_ManControl);
        Show(l.m_HandControl);
        l.After(0.25f, [](Mission27& m) {
            Hide(m.m_ManControl);
            Hide(m.m_HandControl);
            m.SetTVTaps(true);
            Show(m.m_ManNormal);
        });
    });
}

void Mission27::BreakScreen() {
    Hide(m_TVScreen1);
    Hide(m_TVNormal);
    Hide(m_TVScreen2);
    Show(m_TVBreak);
    Explode();
    After(0.75f, [](Mission27& l) {
        Hide(l.m_ManNormal);
        Hide(l.m_TVBreak);
        Show(l.m_ManControl);
        Show(l.m_HandMagic);
        Show(l.m_TVScreen1);
        Show(l.m_MagicFix);
        Show(l.m_TVNormal);
        l.After(0.25f, [](Mission27& m) {
            Show(m.m_ManNormal);
            Hide(m.m_ManControl);
            Hide(m.m_HandMagic);
            Hide(m.m_MagicFix);
            m.OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission27::Btn_CloseTV() {
    Hide(m_TVScreen1);
    Hide(m_TVScreen2);
    SetTVTaps(false);
    After(0.25f, [](Mission27& l) {
        Hide(l.m_ManNormal);
        Show(l.m_ManControl);
        Show(l.m_HandControl);
        Show(l.m_TVScreen1);
        l.After(0.25f, [](Mission27& m) {
            Hide(m.m_ManControl);
            Hide(m.m_HandControl);
            m.SetTVTaps(true);
            Show(m.m_ManNormal);
        });
    });
}
