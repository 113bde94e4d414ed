/*
 * Handles the taps of a level where props change state and items are carried from one to another.
 * The poster is the centre: its first tap tears it, and later taps depend on the selected item and
 * on whether the hole is there. The winning item, Brike, is reached by breaking the other wall
 * with M4Hummer and then taking it in Btn_GetBrike. Going through the hole, using M4Hummer on the
 * window or changing the writing loses.
 */
#include "game/levels/Mission4.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

void Mission4::Describe(engine::ClassBuilder<Mission4>& c) {
    c.field("m_BibleImage", &Mission4::m_BibleImage)
        .field("m_PosterBreak", &Mission4::m_PosterBreak)
        .field("m_HolderImage", &Mission4::m_HolderImage)
        .field("m_WallBreak", &Mission4::m_WallBreak)
        .field("m_BreakWallTrigger", &Mission4::m_BreakWallTrigger)
        .field("m_BreakWall2Image", &Mission4::m_BreakWall2Image)
        .field("m_BrikeImage", &Mission4::m_BrikeImage)
        .field("m_TollietWaterImage", &Mission4::m_TollietWaterImage)
        .field("m_TollietMusicImage", &Mission4::m_TollietMusicImage)
        .field("m_chaiImage", &Mission4::m_chaiImage)
        .field("m_BibleSprite", &Mission4::m_BibleSprite)
        .field("m_BrikeSprite", &Mission4::m_BrikeSprite)
        .field("m_EraserText", &Mission4::m_EraserText)
        .field("m_ZousTrans", &Mission4::m_ZousTrans)
        .field("m_ZTrans", &Mission4::m_ZTrans)
        .field("m_BreakPoster", &Mission4::m_BreakPoster)
        .field("m_BigHole", &Mission4::m_BigHole)
        .handler("Btn_GetBible", &Mission4::Btn_GetBible)
        .handler("Btn_BreakPoster", &Mission4::Btn_BreakPoster)
        .handler("Btn_BreakWall", &Mission4::Btn_BreakWall)
        .handler("Btn_GetBrike", &Mission4::Btn_GetBrike)
        .handler("Btn_WindowClick", &Mission4::Btn_WindowClick)
        .handler("Btn_EraserText", &Mission4::Btn_EraserText);
}

void Mission4::Start() {
    PlaySleepingLetters(m_ZTrans);
}

void Mission4::Btn_GetBible() {
    TakeItem("M4Bible", m_BibleSprite, ItemType::BagPop);
    Extension::HideImage(m_BibleImage.get(), false);
}

void Mission4::Btn_BreakPoster() {
    // The first tap is spent on tearing the poster, whatever item is selected; items are looked at
    // from the second tap on.
    if (!m_BreakPoster) {
        m_BreakPoster = true;
        Show(m_PosterBreak);
        return;
    }
    // The hole is checked before the items, so once it is made the next tap loses and Brike can no
    // longer win here.
    if (m_BigHole) {
        BlockInput();
        OpenWakeWindow(false, false, 1);
        return;
    }
    // Making the hole does not end the level or block input; the loss comes with the following
    // tap. With neither item selected the tap does nothing.
    if (UseSelected("M4Hummer")) {
        m_BigHole = true;
        Show(m_WallBreak);
    } else if (UseSelected("Brike")) {
        BlockInput();
        Show(m_HolderImage);
        OpenWakeWindow(true, true, 1);
    }
}

void Mission4::Btn_BreakWall() {
    if (!UseSelected("M4Hummer")) return;
    // The trigger stops taking taps so that this wall breaks only once. Btn_GetBrike later does
    // the same to the broken wall shown here.
    SetTaps(m_BreakWallTrigger, false);
    Show(m_BreakWall2Image, true);
    Show(m_BrikeImage);
    Hide(m_chaiImage);
}

void Mission4::Btn_GetBrike() {
    // The name must match the one Btn_BreakPoster passes to UseSelected, or the item could not win
    // the level.
    TakeItem("Brike", m_BrikeSprite);
    SetTaps(m_BreakWall2Image, false);
    Extension::HideImage(m_BrikeImage.get());
}

void Mission4::Btn_WindowClick() {
    if (!UseSelected("M4Hummer")) return;
    BlockInput();
    // The move takes 2 s and is not waited for; the window is requested in the same call, so the
    // loss stands even without this transform.
    if (engine::RectTransform* zous = m_ZousTrans.get()) engine::tween::AnchorX(zous, -160, 2);
    OpenWakeWindow(false, false, 2);
}

void Mission4::Btn_EraserText() {
    BlockInput();
    if (engine::Text* writing = m_EraserText.get()) writing->set_text("hope is a good thing");
    // Two yoyo loops bring the water picture in and take it out again, while the music picture
    // stays. The window waits for the music picture's tween alone.
    Extension::ShowImage(m_TollietWaterImage.get())->SetLoops(2, engine::LoopType::Yoyo);
    Extension::ShowImage(m_TollietMusicImage.get())->OnComplete([this] {
        OpenWakeWindow(false, false, 1);
    });
}
