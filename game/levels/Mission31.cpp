/*
 * Drives a corridor where door 0 is a short state machine counted by m_Step and the other doors
 * end the level at once with false. Two entries through door 0 each run Zoom and then ComeBack,
 * which raises m_Step from 0 to 2 and on the second visit turns the door's taps off.
 * Btn_BlockClick turns them on again once the arrow lands, and the next tap on door 0 finds m_Step
 * at 2 and ends with true.
 */
#include "game/levels/Mission31.h"

#include <string>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// Entered this often, the first door has nothing left to show but the blocked passage.
constexpr int kLastStep = 2;
constexpr float kArrowHitY = -168;

}  // namespace

void Mission31::Describe(engine::ClassBuilder<Mission31>& c) {
    c.field("m_DoorOpens", &Mission31::m_DoorOpens)
        .field("m_ArrowImage", &Mission31::m_ArrowImage)
        .field("m_BlockImage", &Mission31::m_BlockImage)
        .field("m_BlockOpen", &Mission31::m_BlockOpen)
        .field("m_Man", &Mission31::m_Man)
        .field("m_DoorTexts", &Mission31::m_DoorTexts)
        .field("m_Trans", &Mission31::m_Trans)
        .field("m_ArrowTrans", &Mission31::m_ArrowTrans)
        .field("m_Step", &Mission31::m_Step)
        .handler("Btn_DoorClick", &Mission31::Btn_DoorClick)
        .handler("Btn_BlockClick", &Mission31::Btn_BlockClick);
}

// The view dives into a door while the screen goes dark under the input mask.
engine::TweenPtr Mission31::Zoom(float seconds, float x) {
    BlockInput();
    if (engine::Image* mask = InputMask()) engine::tween::Fade(mask, 1, seconds);
    engine::RectTransform* view = m_Trans.get();
    if (!view) return nullptr;
    engine::tween::Scale(view, 2.0f, seconds);
    // The pan is handed back so that callers can attach what follows; it lasts as long as the
    // scale and the fade.
    return engine::tween::AnchorX(view, x, seconds);
}

void Mission31::Btn_DoorClick(int index) {
    engine::Image* open = At(m_DoorOpens, index);
    if (!open) {
        engine::LogWarning("Mission31: no door " + std::to_string(index));
        return;
    }
    open->set_color(engine::Color::White());

    if (index != 0) {
        if (auto zoom = Zoom(1.1f, -315))
            zoom->OnComplete([] {
                if (engine::Image* mask = InputMask()) mask->set_color(engine::Color::Clear());
            });
        OpenWakeWindow(false, false, 1);
        return;
    }
    if (m_Step == kLastStep) {
        Extension::ShowImage(m_Man.get(), false);
        BlockInput();
        OpenWakeWindow(true, true, 1);
        return;
    }
    if (auto zoom = Zoom(1.0f, 315)) zoom->OnComplete([this] { ComeBack(); });
}

// Back out of the first door: the sign above it has changed, and the second time the way
// through it is blocked.
void Mission31::ComeBack() {
    // The old sign is hidden before the count goes up and the new one shown after: the first
    // return hides sign 0 and shows sign 1.
    Hide(At(m_DoorTexts, m_Step));
    ++m_Step;
    Show(At(m_DoorTexts, m_Step));
    engine::Image* door = At(m_DoorOpens, 0);
    Hide(door);
    if (engine::Image* mask = InputMask()) {
        // With raycasts off, the mask stops catching the taps that Zoom blocked.
        mask->set_raycastTarget(false);
        mask->set_color(engine::Color::Clear());
    }
    if (engine::RectTransform* view = m_Trans.get()) {
        // Zoom moves to fixed end values, so without this reset a second visit would show no
        // movement.
        view->set_anchoredPosition({0, 0});
        view->set_localScale({1, 1, 1});
    }
    if (m_Step != kLastStep) return;
    SetTaps(door, false);
    Extension::ShowImage(m_BlockImage.get(), true);
    Extension::ShowImage(m_ArrowImage.get(), false);
}

void Mission31::Btn_BlockClick() {
    if (!UseSelected("M31Arrow")) return;
    engine::RectTransform* arrow = m_ArrowTrans.get();
    if (!arrow) return;
    engine::tween::AnchorY(arrow, kArrowHitY, 0.5f)->OnComplete([this] {
        Hide(m_ArrowImage, false);
        Hide(m_BlockImage, false);
        Show(m_BlockOpen, false);
        // m_Step is still 2, so the next tap on the door goes to the ending rather than another
        // zoom.
        SetTaps(At(m_DoorOpens, 0), true);
    });
}
