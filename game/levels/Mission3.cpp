/*
 * Lets the player lift a quilt, collect an egg and a flower, and use one of them on the sleeper.
 * The names passed to TakeItem are the ones Btn_ManClick tests with UseSelected, so the two must
 * stay equal. The flower floats to a fixed place and passes false to OpenWakeWindow; the egg goes
 * on to ThrowEggs, where the last pair of pictures is in charge of opening the window with true.
 */
#include "game/levels/Mission3.h"

#include <algorithm>
#include <cstddef>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

void Mission3::Describe(engine::ClassBuilder<Mission3>& c) {
    c.field("m_FlowerImage", &Mission3::m_FlowerImage)
        .field("m_EggImage", &Mission3::m_EggImage)
        .field("m_QuiltImage", &Mission3::m_QuiltImage)
        .field("m_SuccessImage", &Mission3::m_SuccessImage)
        .field("m_FailedImage", &Mission3::m_FailedImage)
        .field("m_FlyFlowerImage", &Mission3::m_FlyFlowerImage)
        .field("m_ManFailed", &Mission3::m_ManFailed)
        .field("m_EggImages", &Mission3::m_EggImages)
        .field("m_EggBreakImages", &Mission3::m_EggBreakImages)
        .field("m_Flag", &Mission3::m_Flag)
        .field("m_ManSuccess", &Mission3::m_ManSuccess)
        .field("m_FlowerSprite", &Mission3::m_FlowerSprite)
        .field("m_EggSprite", &Mission3::m_EggSprite)
        .field("m_ZTrans", &Mission3::m_ZTrans)
        .handler("Btn_OpenQuilt", &Mission3::Btn_OpenQuilt)
        .handler("Btn_GetEgg", &Mission3::Btn_GetEgg)
        .handler("Btn_GetFlower", &Mission3::Btn_GetFlower)
        .handler("Btn_ManClick", &Mission3::Btn_ManClick);
}

void Mission3::Start() {
    PlaySleepingLetters(m_ZTrans);
}

void Mission3::Btn_OpenQuilt() {
    Show(m_QuiltImage, false);
    Show(m_EggImage, true);
}

void Mission3::Btn_GetEgg() {
    TakeItem("Egg", m_EggSprite);
    Extension::HideImage(m_EggImage.get(), false);
}

void Mission3::Btn_GetFlower() {
    TakeItem("Flower", m_FlowerSprite);
    Extension::HideImage(m_FlowerImage.get(), false);
}

void Mission3::Btn_ManClick() {
    if (UseSelected("Egg")) {
        BlockInput();
        Show(m_FailedImage);
        Show(m_Flag);
        Show(m_ManFailed);
        ThrowEggs();
    } else if (UseSelected("Flower")) {
        BlockInput();
        Show(m_SuccessImage);
        Show(m_FlyFlowerImage);
        Show(m_ManSuccess);
        if (engine::Image* flower = m_FlyFlowerImage.get())
            engine::tween::Anchor(flower->rectTransform(), {13, 190}, 1);
        OpenWakeWindow(false, false, 2);
    }
}

void Mission3::ThrowEggs() {
    // Eggs and broken pictures pair up by index; extras in the longer list are left out.
    const std::size_t count = std::min(m_EggImages.size(), m_EggBreakImages.size());
    if (count == 0) {
        engine::LogWarning("Mission3: no eggs to throw");
        // Input is already blocked by the caller, so the level must still end here.
        OpenWakeWindow(true, true, 1);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        engine::Image* egg = m_EggImages[i].get();
        engine::Image* broken = m_EggBreakImages[i].get();
        const bool last = i + 1 == count;
        if (!egg || !broken) {
            // The last pair normally opens the window from its tween; with a picture absent there
            // is no tween, so it happens here.
            if (last) OpenWakeWindow(true, true, 1);
            continue;
        }
        const float flight = LevelRandom::Range(0.25f, 0.5f);
        // The first egg starts at once and later ones are spread out by index. With four eggs, the
        // third starts after at most 1.0 seconds and lands by 1.5, just when the last sets off, so
        // the window opens after all have landed.
        const float start = last ? 1.5f : LevelRandom::Range(0.25f, 0.5f) * static_cast<float>(i);
        engine::Ref<engine::Image> eggRef = egg;
        engine::Ref<engine::Image> brokenRef = broken;
        engine::tween::Move(egg->transform(), broken->transform()->position(), flight)
            ->SetDelay(start)
            ->OnStart([eggRef] { Show(eggRef); })
            ->OnComplete([this, eggRef, brokenRef, last] {
                Hide(eggRef);
                Show(brokenRef);
                if (last) OpenWakeWindow(true, true, 1);
            });
    }
}
