/*
 * Plays short picture scenes around a television and the man watching it. A tap on the screen
 * picks a scene from the selected item or, without one, from the number of plain taps so far.
 * Changing the channel and switching off put everything back and return the taps, while sawing,
 * blowing up and breaking the set block input and end in a loss. Taps on the man are counted
 * apart: they earn the switch, and using it on him wins. The scenes share the same pictures, so
 * two must not overlap.
 */
#include "game/levels/Mission27.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

constexpr const char* kSwitch = "M27Switch";
constexpr const char* kSaw = "M27Saw";
constexpr const char* kBoom = "M27Boom";
// The third tap on the man hands over the switch.
constexpr int kTapsForSwitch = 3;
// Two taps only change the channel; the next one breaks the set.
constexpr int kChannelTaps = 2;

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

// The set and its off button go together because SwitchChannel and Btn_CloseTV change the same
// pictures; a tap on one during the other's scene would mix the two.
void Mission27::SetTVTaps(bool on) {
    SetTaps(m_TVNormal, on);
    SetTaps(m_CloseTV, on);
}

void Mission27::Explode() {
    engine::RectTransform* boom = m_BoomTrans.get();
    if (!boom) return;
    // The blast grows for 0.25 s and then snaps to zero scale, which hides it. Both callers wait
    // 0.75 s before the mending starts, so it is over by then.
    engine::tween::Scale(boom, 1.0f, 0.25f)->OnComplete([boom] {
        boom->set_localScale({0, 0, 0});
    });
}

void Mission27::Btn_ManClick() {
    // The switch is tried first, so the winning tap is not counted.
    if (UseSelected(kSwitch)) {
        BlockInput();
        Hide(m_ManNormal);
        Show(m_ManHited);
        OpenWakeWindow(true, true, 1);
        return;
    }
    // The equality hands the switch over on the third tap exactly; the fourth and later ones raise
    // the count but give nothing more.
    if (++m_ManClickTime == kTapsForSwitch) TakeItem(kSwitch);
}

void Mission27::Btn_ScreenClick() {
    // Items come before plain taps and leave m_SwitchScreen alone. Without an item the count goes
    // 1, 2, 3: the first two change the channel, and the third exceeds kChannelTaps and breaks the
    // set.
    if (UseSelected(kSaw)) {
        BlockInput();
        SawScreen();
    } else if (UseSelected(kBoom)) {
        BlockInput();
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
    // The inner wait starts only when the outer one has run, so the times add up: broken for 0.5
    // s, mended for 0.5 s, then the bandaged set comes back and the loss is opened with a delay of
    // 1 s.
    After(0.5f, [this] {
        Hide(m_ManNormal);
        Show(m_FixEffect);
        Show(m_ManFix);
        After(0.5f, [this] {
            Hide(m_ManFix);
            Hide(m_FixEffect);
            Hide(m_TVScreenBreak);
            Show(m_Bandage2);
            Show(m_ManNormal);
            Show(m_TVScreen1);
            Show(m_Bandage1);
            OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission27::BlowUpScreen() {
    Hide(m_TVScreen1);
    Hide(m_TVScreen2);
    Show(m_TVBreak);
    Explode();
    // Same course as SawScreen, with a longer first wait for the blast and no bandages at the end.
    After(0.75f, [this] {
        Hide(m_ManNormal);
        Show(m_FixEffect);
        Show(m_ManFix);
        After(0.5f, [this] {
            Hide(m_TVBreak);
            Hide(m_FixEffect);
            Hide(m_ManFix);
            Show(m_TVScreen1);
            Show(m_ManNormal);
            OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission27::SwitchChannel() {
    // Only the set's taps are switched off, not all input, because the level goes on. They return
    // after 0.5 + 0.25 s, once the man has lowered the control.
    SetTVTaps(false);
    Show(m_TVScreen2);
    After(0.5f, [this] {
        Hide(m_ManNormal);
        // The first screen was never hidden here, so removing the second is enough to go back to
        // it.
        Hide(m_TVScreen2);
        Show(m_ManControl);
        Show(m_HandControl);
        After(0.25f, [this] {
            Hide(m_ManControl);
            Hide(m_HandControl);
            SetTVTaps(true);
            Show(m_ManNormal);
        });
    });
}

void Mission27::BreakScreen() {
    Hide(m_TVScreen1);
    // The whole set disappears behind the blast, not just its screens, and is shown again when the
    // man repairs it.
    Hide(m_TVNormal);
    Hide(m_TVScreen2);
    Show(m_TVBreak);
    Explode();
    After(0.75f, [this] {
        Hide(m_ManNormal);
        Hide(m_TVBreak);
        Show(m_ManControl);
        Show(m_HandMagic);
        Show(m_TVScreen1);
        Show(m_MagicFix);
        Show(m_TVNormal);
        After(0.25f, [this] {
            Show(m_ManNormal);
            Hide(m_ManControl);
            Hide(m_HandMagic);
            Hide(m_MagicFix);
            OpenWakeWindow(false, false, 1);
        });
    });
}

// Switching off is undone by the man: the picture returns after 0.25 s and the taps after another
// 0.25 s. It does not touch m_SwitchScreen, so it brings the set no closer to breaking.
void Mission27::Btn_CloseTV() {
    Hide(m_TVScreen1);
    Hide(m_TVScreen2);
    SetTVTaps(false);
    After(0.25f, [this] {
        Hide(m_ManNormal);
        Show(m_ManControl);
        Show(m_HandControl);
        Show(m_TVScreen1);
        After(0.25f, [this] {
            Hide(m_ManControl);
            Hide(m_HandControl);
            SetTVTaps(true);
            Show(m_ManNormal);
        });
    });
}
