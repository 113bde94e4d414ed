/*
 * Stages a robbery as chains of tweens, each step started by the completion of the one before.
 * Btn_OpenSafeBox picks the chain from what is fitted to the safe or selected in the bag; board,
 * rope and ring all lose, through RunAway or KnockedAside. The win is to open the bare safe, which
 * sets m_Open, and ring the alarm before the thief has got away. Thief() is the picture that walks
 * to the safe and Money() the one that replaces it and runs off, so a getaway is spread over both.
 */
#include "game/levels/Mission8.h"

#include <utility>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/transform.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;
namespace tween = engine::tween;

namespace {

// Where the thief stands at the open safe.
constexpr engine::Vector2 kAtSafe{59.5f, -10.f};
constexpr float kRunOffX = -450.f;

}  // namespace

void Mission8::Describe(engine::ClassBuilder<Mission8>& c) {
    c.field("m_ThiefImage", &Mission8::m_ThiefImage)
        .field("m_ThiefMoney", &Mission8::m_ThiefMoney)
        .field("m_TableImages", &Mission8::m_TableImages)
        .field("m_TableItemImages", &Mission8::m_TableItemImages)
        .field("m_TableBreakImage", &Mission8::m_TableBreakImage)
        .field("m_BoardImage", &Mission8::m_BoardImage)
        .field("m_RopeImage", &Mission8::m_RopeImage)
        .field("m_SafeBoxOpenImage", &Mission8::m_SafeBoxOpenImage)
        .field("m_AlarmOpenImage", &Mission8::m_AlarmOpenImage)
        .field("m_RopeCloseImage", &Mission8::m_RopeCloseImage)
        .field("m_RopeOpenImage", &Mission8::m_RopeOpenImage)
        .field("m_RopeKnifeLight", &Mission8::m_RopeKnifeLight)
        .field("m_KnifeImage", &Mission8::m_KnifeImage)
        .field("m_RingImage", &Mission8::m_RingImage)
        .field("m_SafeBoxBoardImage", &Mission8::m_SafeBoxBoardImage)
        .field("m_BoomImage", &Mission8::m_BoomImage)
        .field("m_BoobImage", &Mission8::m_BoobImage)
        .field("m_PoliceImage", &Mission8::m_PoliceImage)
        .field("m_GanDaoFuTrans", &Mission8::m_GanDaoFuTrans)
        .field("m_CaptaionTrans", &Mission8::m_CaptaionTrans)
        .field("m_BoardSprite", &Mission8::m_BoardSprite)
        .field("m_AxeSprite", &Mission8::m_AxeSprite)
        .field("m_RingSprite", &Mission8::m_RingSprite)
        .field("m_RopeSprite", &Mission8::m_RopeSprite)
        .handler("Btn_OpenSafeBox", &Mission8::Btn_OpenSafeBox)
        .handler("Btn_OpenAlarm", &Mission8::Btn_OpenAlarm)
        .handler("Btn_GetRope", &Mission8::Btn_GetRope)
        .handler("Btn_OpenTable", &Mission8::Btn_OpenTable)
        .handler("Btn_BreakTables", &Mission8::Btn_BreakTables)
        .handler("Btn_GetBoard", &Mission8::Btn_GetBoard)
        .handler("Btn_GetAxe", &Mission8::Btn_GetAxe)
        .handler("Btn_GetRing", &Mission8::Btn_GetRing);
}

void Mission8::Start() {
    // The cut in the rope glows from one end to the other, so the glow is a filled image
    // that starts empty.
    if (engine::Image* light = m_RopeKnifeLight.get()) {
        light->type = engine::Image::Type::Filled;
        light->fillMethod = engine::Image::FillMethod::Horizontal;
        light->fillAmount = 0;
    }
}

engine::RectTransform* Mission8::Thief() const {
    return RectOf(m_ThiefImage);
}

engine::RectTransform* Mission8::Money() const {
    return RectOf(m_ThiefMoney);
}

void Mission8::Lose() {
    OpenWakeWindow(false, false, 1);
}

// Swaps the thief for the picture with the money. Both fades wait 0.5 and last 0.1, so the
// callback, tied to the second, runs 0.6 seconds after the call.
void Mission8::SwapForMoney(std::function<void()> then) {
    tween::Fade(m_ThiefImage.get(), 0, 0.1f)->SetDelay(0.5f);
    tween::Fade(m_ThiefMoney.get(), 1, 0.1f)->SetDelay(0.5f)->OnComplete(std::move(then));
}

// With a runTime of 1 the loss comes 1.6 seconds after the call: 0.6 for the swap and 1 for the
// run.
void Mission8::RunAway(float runTime) {
    SwapForMoney([this, runTime] {
        tween::AnchorX(Money(), kRunOffX, runTime)->OnComplete([this] { Lose(); });
    });
}

// Sends a helper in, throws him down and lets the thief jump over and escape. The swap gets an
// empty callback because the helper's move sets the pace: it ends at 0.5 + xTime, so an xTime of
// 0.5 gives 1.0, after the swap's 0.6. An xTime below 0.1 would start the jump before the money
// picture has fully appeared.
void Mission8::KnockedAside(engine::RectTransform* helper, float x, float xTime, float y) {
    SwapForMoney({});
    tween::AnchorX(helper, x, xTime)->SetDelay(0.5f)->OnComplete([this, helper, y] {
        tween::LocalRotate(helper, {60, 0, 90}, 0.1f);
        tween::AnchorY(helper, y, 0.1f);
        tween::AnchorJump(Money(), {110, 0}, 40, 1, 0.5f)->OnComplete([this] {
            tween::AnchorX(Money(), kRunOffX, 1)->OnComplete([this] { Lose(); });
        });
    });
}

// One index serves both lists, so they must keep the same order: item 0 is the axe and item 1 the
// ring.
void Mission8::Btn_OpenTable(int index) {
    Show(At(m_TableImages, index), false);
    Show(At(m_TableItemImages, index), true);
}

void Mission8::Btn_GetAxe() {
    Extension::HideImage(At(m_TableItemImages, 0), false);
    TakeItem("Axe", m_AxeSprite);
    // Breaking the table needs the axe, so its picture is given taps at the moment the axe is
    // taken.
    SetTaps(m_TableBreakImage, true);
}

void Mission8::Btn_GetRing() {
    Extension::HideImage(At(m_TableItemImages, 1), false);
    TakeItem("Ring", m_RingSprite);
}

void Mission8::Btn_BreakTables() {
    if (!UseSelected("Axe")) return;
    Show(m_TableBreakImage, false);
    Show(m_BoardImage, true);
}

void Mission8::Btn_GetBoard() {
    Extension::HideImage(m_BoardImage.get(), false);
    TakeItem("Board", m_BoardSprite);
}

void Mission8::Btn_GetRope() {
    Extension::HideImage(m_RopeImage.get(), false);
    TakeItem("Rope", m_RopeSprite);
}

// Board and rope take two taps: one fits the item and sets its flag, the next finds the flag and
// plays the chain. The flags are tested before the bag, so once either is fitted no other item can
// be used here. The ring plays at once, and with none of the three selected the tap falls through
// to the bare safe.
void Mission8::Btn_OpenSafeBox() {
    if (m_SetBoard) {
        // The thief blows the boarded safe open with a bomb from his bag.
        BlockInput();
        Show(m_BoobImage);
        tween::Anchor(Thief(), {-124, -12}, 0.5f)->OnComplete([this] {
            tween::Anchor(Thief(), {0, -260}, 0.5f);
            engine::RectTransform* bomb = RectOf(m_BoobImage);
            // The thief steps back while the bomb goes off, so the bomb is put under his parent
            // and does not travel with him.
            if (bomb && Thief() && Thief()->parent())
                bomb->gameObject()->SetParent(Thief()->parent()->gameObject(), true);
            // Read after the change of parent, because an anchored position is relative to the
            // parent. Jumping to its own position makes the bomb hop on the spot.
            const engine::Vector2 here = bomb ? bomb->anchoredPosition() : engine::Vector2{};
            tween::AnchorJump(bomb, here, 100, 1, 0.5f)->OnComplete([this] {
                Hide(m_BoobImage);
                Hide(m_SafeBoxBoardImage);
                engine::Image* boom = m_BoomImage.get();
                tween::Scale(boom ? boom->transform() : nullptr, 1, 0.5f)->OnComplete([this] {
                    Hide(m_BoomImage);
                    Show(m_SafeBoxOpenImage);
                    tween::Anchor(Thief(), kAtSafe, 0.5f)->OnComplete([this] { RunAway(1); });
                });
            });
        });
        return;
    }
    if (m_SetRope) {
        // The thief cuts the rope with his knife.
        BlockInput();
        Show(m_KnifeImage);
        tween::Anchor(Thief(), {-3.1f, -57}, 0.5f)->OnComplete([this] {
            tween::Anchor(Thief(), {181.7f, 57.5f}, 0.1f);
            // Runs from the 0 set in Start up to 1; without that starting value the cut would not
            // be drawn across the rope.
            tween::Fill(m_RopeKnifeLight.get(), 1, 0.1f)->OnComplete([this] {
                tween::Fade(m_KnifeImage.get(), 0, 0.1f);
                Show(m_RopeOpenImage);
                tween::Fade(m_RopeKnifeLight.get(), 0, 0.1f)->OnComplete([this] {
                    Show(m_SafeBoxOpenImage);
                    Hide(m_RopeCloseImage);
                    Hide(m_RopeOpenImage);
                    tween::Anchor(Thief(), kAtSafe, 0.2f)->OnComplete([this] { RunAway(1); });
                });
            });
        });
        return;
    }
    if (UseSelected("Board")) {
        Show(m_SafeBoxBoardImage);
        m_SetBoard = true;
        return;
    }
    if (UseSelected("Rope")) {
        Show(m_RopeCloseImage);
        m_SetRope = true;
        return;
    }
    if (UseSelected("Ring")) {
        Show(m_RingImage);
        BlockInput();
        tween::Anchor(Thief(), kAtSafe, 0.5f)->OnComplete([this] {
            Show(m_SafeBoxOpenImage);
            KnockedAside(m_GanDaoFuTrans.get(), -53, 0.5f, -125);
        });
        return;
    }

    // The bare safe: input stays free, so the alarm can still be rung while he runs. The
    // open safe is the picture that was tapped, so it takes no second tap.
    m_Open = true;
    Show(m_SafeBoxOpenImage, false);
    // The walk takes 0.5 and the run 1.5, which leaves 2 seconds to ring the alarm before Lose is
    // called.
    tween::Anchor(Thief(), kAtSafe, 0.5f)->OnComplete([this] {
        Hide(m_ThiefImage);
        Show(m_ThiefMoney);
        tween::AnchorX(Money(), kRunOffX, 1.5f)->OnComplete([this] { Lose(); });
    });
}

// The outcome rests on m_Open alone. With the bare safe open the police come and the level is won;
// otherwise the thief still reaches the safe, the second helper is knocked aside and the level is
// lost.
void Mission8::Btn_OpenAlarm() {
    BlockInput();
    Show(m_AlarmOpenImage, false);
    if (m_Open) {
        for (std::size_t i = 0; i < m_PoliceImage.size() && i < 2; ++i) {
            engine::Image* police = m_PoliceImage[i].get();
            if (!police) continue;
            Show(police);
            tween::AnchorX(police->rectTransform(), i == 0 ? 250.f : -250.f, 0.5f);
        }
        // Stopping the getaway also drops the loss waiting at its end. Once that loss has
        // begun, the win below is the second ending and is ignored.
        tween::Kill(Thief(), false);
        // During the first 0.5 seconds the live tween is the thief's walk, whose completion would
        // start the run; after that it is the run itself. Stopping only one of them would leave
        // the loss able to arrive.
        tween::Kill(Money(), false);
        OpenWakeWindow(true, true, 2);
        return;
    }
    tween::Anchor(Thief(), kAtSafe, 0.5f)->OnComplete([this] {
        KnockedAside(m_CaptaionTrans.get(), -42, 1, -130);
    });
}
