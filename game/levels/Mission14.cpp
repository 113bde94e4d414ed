/*
 * Runs a level in which the phone is taken from the man and then used on one of four things, each
 * with its own ending. The carpet returns it to him so that it can be taken again, while the
 * fridge and oven swallow it and end in a loss on the next click. The window starts a chain of
 * tweens that sets m_IsMove, and from then on Update steers the man by tilt and tests for a catch.
 * Either the fall's completion wins the level or the catch kills the fall and loses it.
 */
#include "game/levels/Mission14.h"

#include <algorithm>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/UIRoot.h"
#include "platform/engine/input.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"
#include "platform/engine/ui/selectable.h"

using Korvane::Core::Extension;

namespace {

// The name under which the phone goes into the bag and is asked for again; TakeItem and each
// UseSelected call must agree on it.
constexpr const char* kPhone = "Phone";
// How far the man below strays for a full sideways tilt, per frame, and how far he may go.
constexpr float kTiltSpeed = 50;
// Applies to both sides of x = 0, so the man's range is -245 to 245.
constexpr float kStreetHalfWidth = 245;
// Closer than this (in canvas units) and he has caught the phone.
constexpr float kCatchDistance = 150;

}  // namespace

void Mission14::Describe(engine::ClassBuilder<Mission14>& c) {
    // These strings, not the C++ identifiers, are the registered names, so renaming a member must
    // leave its string as it is.
    c.field("m_CarpetPhoneImage", &Mission14::m_CarpetPhoneImage)
        .field("m_RefrigeratorImage", &Mission14::m_RefrigeratorImage)
        .field("m_OvenPhoneImage", &Mission14::m_OvenPhoneImage)
        .field("m_RefrigeratorOpenImage", &Mission14::m_RefrigeratorOpenImage)
        .field("m_PhoneImage", &Mission14::m_PhoneImage)
        .field("m_OvenChickenImage", &Mission14::m_OvenChickenImage)
        .field("m_CarpetFlyPhone", &Mission14::m_CarpetFlyPhone)
        .field("m_ManSofa", &Mission14::m_ManSofa)
        .field("m_ManPhone", &Mission14::m_ManPhone)
        .field("m_ManMagic", &Mission14::m_ManMagic)
        .field("m_FlyPhoneTrans", &Mission14::m_FlyPhoneTrans)
        .field("m_StandManTrans", &Mission14::m_StandManTrans)
        .field("m_PhoneSprite", &Mission14::m_PhoneSprite)
        .field("m_IsMove", &Mission14::m_IsMove)
        .handler("Btn_GetManPhone", &Mission14::Btn_GetManPhone)
        .handler("Btn_SetCarpetPhone", &Mission14::Btn_SetCarpetPhone)
        .handler("Btn_SetRefrigerator", &Mission14::Btn_SetRefrigerator)
        .handler("Btn_OpenRefrigerator", &Mission14::Btn_OpenRefrigerator)
        .handler("Btn_SetOven", &Mission14::Btn_SetOven)
        .handler("Btn_OpenOven", &Mission14::Btn_OpenOven)
        .handler("Btn_WindowClick", &Mission14::Btn_WindowClick);
}

// A missing picture and a missing button are treated alike: the error is logged and the level goes
// on without that listener.
void Mission14::ListenOn(engine::Image* appliance, void (Mission14::*handler)()) {
    auto* button = appliance ? appliance->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::LogError("Mission14: 电器上没有按钮");
        return;
    }
    // Listeners add up, as nothing here removes an earlier one. Once the fridge has closed, a
    // click runs both Btn_SetRefrigerator, which returns unless the phone is selected, and
    // Btn_OpenRefrigerator.
    button->onClick.AddListener([this, handler] { (this->*handler)(); });
}

void Mission14::Start() {
    ListenOn(m_RefrigeratorImage.get(), &Mission14::Btn_SetRefrigerator);
    ListenOn(m_OvenPhoneImage.get(), &Mission14::Btn_SetOven);
}

void Mission14::Btn_GetManPhone() {
    // Taps go off so the phone can't be taken twice; Btn_SetCarpetPhone turns them on again when
    // it has come back.
    SetTaps(m_ManSofa, false);
    Hide(m_ManPhone);
    TakeItem(kPhone, m_PhoneSprite);
}

void Mission14::Btn_SetCarpetPhone() {
    if (!UseSelected(kPhone)) return;
    // Input stays blocked through the one-second wait and the one-second flight, and is released
    // when the phone is back with the man.
    BlockInput();
    Show(m_CarpetPhoneImage);
    auto magic = engine::tween::NewSequence();
    magic->SetTarget(this);
    magic->AppendInterval(1);
    magic->AppendCallback([this] {
        if (m_ManSofa) engine::tween::Fade(m_ManSofa.get(), 0, 0);
        if (m_ManMagic) engine::tween::Fade(m_ManMagic.get(), 1, 0);
        Hide(m_CarpetPhoneImage);
        Show(m_CarpetFlyPhone);
        engine::RectTransform* fly = RectOf(m_CarpetFlyPhone);
        if (!fly) return;
        // The start is set on each run because the last flight left the picture at its end point,
        // 448 units higher.
        fly->set_anchoredPosition({1.5f, -311});
        engine::tween::Anchor(fly, {-25, 137}, 1)->OnComplete([this] {
            Hide(m_CarpetFlyPhone);
            Hide(m_ManMagic);
            Show(m_ManSofa);
            Show(m_ManPhone);
            ReleaseInput();
            SetTaps(m_ManSofa, true);
        });
    });
}

void Mission14::Btn_SetRefrigerator() {
    if (!UseSelected(kPhone)) return;
    Show(m_RefrigeratorOpenImage);
    // The rest waits for the fade, so the phone is seen in the open fridge before the door closes
    // on it. Btn_OpenRefrigerator later shows the man at the position set here.
    Extension::ShowImage(m_PhoneImage.get())->OnComplete([this] {
        Hide(m_RefrigeratorOpenImage);
        Hide(m_ManSofa);
        Hide(m_ManPhone);
        Hide(m_PhoneImage);
        // The man climbs in after his phone.
        if (engine::RectTransform* man = RectOf(m_ManSofa)) man->set_anchoredPosition({539, -2.5f});
        ListenOn(m_RefrigeratorImage.get(), &Mission14::Btn_OpenRefrigerator);
    });
}

void Mission14::Btn_OpenRefrigerator() {
    BlockInput();
    Show(m_RefrigeratorOpenImage);
    Show(m_ManSofa);
    Show(m_ManPhone);
    OpenWakeWindow(false, false, 1);
}

void Mission14::Btn_SetOven() {
    if (!UseSelected(kPhone)) return;
    Show(m_OvenPhoneImage);
    Extension::HideImage(m_OvenPhoneImage.get())->OnComplete([this] {
        Hide(m_ManPhone);
        ListenOn(m_OvenPhoneImage.get(), &Mission14::Btn_OpenOven);
    });
}

void Mission14::Btn_OpenOven() {
    BlockInput();
    Show(m_OvenChickenImage);
    Show(m_ManSofa);
    Show(m_ManPhone);
    // The chicken stays in view for a second, then the panels slide back to x = 0 in half a
    // second, and only then does the loss open.
    After(1.0f, [this] {
        if (!m_PanelsTrans) return;
        engine::tween::AnchorX(m_PanelsTrans.get(), 0, 0.5f)->OnComplete([this] {
            OpenWakeWindow(false, false, 1);
        });
    });
}

void Mission14::Btn_WindowClick() {
    if (!UseSelected(kPhone)) return;
    BlockInput();
    engine::RectTransform* phone = m_FlyPhoneTrans.get();
    if (!phone) return;
    Show(ImageOf(m_FlyPhoneTrans));
    // Three steps follow one another through OnComplete: the phone flies to the window, the panels
    // move up to bring in the street, and the phone falls. Steering starts with the third step.
    engine::tween::Anchor(phone, {57, 395}, 1)->OnComplete([this] {
        if (!m_PanelsTrans) return;
        engine::tween::AnchorY(m_PanelsTrans.get(), 1000, 1)->OnComplete([this] {
            engine::RectTransform* fall = m_FlyPhoneTrans.get();
            if (!fall) return;
            m_IsMove = true;
            fall->set_anchoredPosition({0, -485.5f});
            // The throw shrank the phone to nothing, so without this the fall would be invisible.
            fall->set_localScale({1, 1, 1});
            // From -485.5 to -1600 in 8 seconds, about 139 units a second on average; that is how
            // long the player has to keep the man away.
            engine::tween::AnchorY(fall, -1600, 8)->OnComplete([this] {
                // Past him: he no longer steers while the win plays out.
                m_IsMove = false;
                OpenWakeWindow(true, true, 1);
            });
        });
    });
    // Starts halfway through the one-second flight and ends with it, so the phone vanishes just as
    // it arrives.
    engine::tween::Scale(phone, 0.0f, 0.5f)->SetDelay(0.5f);
}

void Mission14::Update() {
    if (!m_IsMove) return;
    engine::RectTransform* man = m_StandManTrans.get();
    engine::RectTransform* phone = m_FlyPhoneTrans.get();
    if (!man || !phone) return;
    engine::Vector2 at = man->anchoredPosition();
    // A sideways tilt of 0.2 moves him 10 units in a frame; from x = 240 that would give 250,
    // which is cut to 245.
    at.x = std::clamp(at.x + engine::Input::acceleration().x * kTiltSpeed, -kStreetHalfWidth,
                      kStreetHalfWidth);
    man->set_anchoredPosition(at);

    UIRoot* root = UIRoot::Instance();
    // position() is in world space while kCatchDistance is in canvas units, so the limit is scaled
    // by the root: at a scale of 0.5 it becomes 75. Without a root the scale counts as 1.
    const float scale = root ? root->transform()->localScale().x : 1.0f;
    if (engine::Vector3::Distance(man->position(), phone->position()) > kCatchDistance * scale)
        return;
    // Caught: the fall stops where it is, and no win follows.
    engine::tween::Kill(phone, false);
    // Makes the next Update return at once, so the loss opens a single time.
    m_IsMove = false;
    BlockInput();
    OpenWakeWindow(false, false, 1);
}
