/*
 * Chains tweens and delayed callbacks into two branches, chosen by which cage is tapped first. The
 * crow branch blocks input at once and runs straight to a loss. The dove branch just turns off
 * taps on the two birds, because the player still has to act after the flight: its last callback
 * shows the paper and enables m_PaperTrigger. Btn_GetExam clears the paper and the bird away, and
 * Btn_ExamClick plays the win.
 */
#include "game/levels/Mission2.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/levels/Mission1.h"
#include "game/shell/MissionManager.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

// A bird's flapping: up to y 15 and back every half second, for as long as it flies.
void Bob(engine::RectTransform* bird) {
    // Moves y alone, so it can run beside the x tweens that carry the same bird across the screen.
    engine::tween::AnchorY(bird, 15, 0.5f)
        ->SetEase(engine::Ease::Linear)
        ->SetLoops(-1, engine::LoopType::Yoyo);
}

}  // namespace

void Mission2::Describe(engine::ClassBuilder<Mission2>& c) {
    c.field("m_CrowImages", &Mission2::m_CrowImages)
        .field("m_DoveImages", &Mission2::m_DoveImages)
        .field("m_CageImages", &Mission2::m_CageImages)
        .field("m_PaperImage", &Mission2::m_PaperImage)
        .field("m_RainbowImage", &Mission2::m_RainbowImage)
        .field("m_PaperTrigger", &Mission2::m_PaperTrigger)
        .field("m_MomImage", &Mission2::m_MomImage)
        .field("m_MomHeadImages", &Mission2::m_MomHeadImages)
        .field("m_Text", &Mission2::m_Text)
        .field("m_DoveSprite", &Mission2::m_DoveSprite)
        .handler("Btn_OpenCrowCage", &Mission2::Btn_OpenCrowCage)
        .handler("Btn_OpenDoveCage", &Mission2::Btn_OpenDoveCage)
        .handler("Btn_GetExam", &Mission2::Btn_GetExam)
        .handler("Btn_ExamClick", &Mission2::Btn_ExamClick);
}

void Mission2::Btn_OpenCrowCage() {
    BlockInput();
    Show(At(m_CageImages, 1));
    Hide(At(m_CrowImages, 0));
    engine::Image* crow = At(m_CrowImages, 1);
    // The shared tail of this branch: 1.5 s of typed dots, then the loss. A missing text skips to
    // the loss, and a missing crow skips the flight, so the level still ends.
    auto silence = [this] {
        engine::Text* text = m_Text.get();
        if (!text) {
            OpenWakeWindow(false, false, 1);
            return;
        }
        text->supportRichText = true;
        engine::tween::Type(text, ". . . . .", 1.5f)->OnComplete([this] {
            OpenWakeWindow(false, false, 1);
        });
    };
    if (!crow) {
        silence();
        return;
    }
    Show(crow);
    engine::tween::AnchorX(crow->rectTransform(), -200, 1)
        ->SetEase(engine::Ease::Linear)
        ->OnComplete(silence);
    Bob(crow->rectTransform());
}

void Mission2::Btn_OpenDoveCage() {
    // With both birds deaf to taps, neither cage can be opened once the dove is out.
    SetTaps(At(m_DoveImages, 0), false);
    SetTaps(At(m_CrowImages, 0), false);
    Show(At(m_CageImages, 0));
    Hide(At(m_DoveImages, 0));
    engine::Image* dove = At(m_DoveImages, 1);
    if (!dove) return;
    Show(dove);
    engine::RectTransform* flight = dove->rectTransform();
    Bob(flight);
    // The steps nest because each starts when the one before completes: 2 s out, 1 s of rainbow
    // filling, 1 s back to x 70. The paper can be taken after about 4 s, or 3 s without a rainbow
    // image.
    engine::tween::AnchorX(flight, 270, 2)->SetEase(engine::Ease::Linear)->OnComplete([this] {
        auto back = [this] {
            engine::Image* bird = At(m_DoveImages, 1);
            if (!bird) return;
            // Set outright, so the way back does not depend on the scale the bird had on the way
            // out.
            bird->transform()->set_localScale({1, 1, 1});
            engine::tween::AnchorX(bird->rectTransform(), 70, 1)->OnComplete([this] {
                SetPicture(At(m_DoveImages, 1), m_DoveSprite);
                Show(m_PaperImage);
                SetTaps(m_PaperTrigger, true);
            });
        };
        if (engine::Image* rainbow = m_RainbowImage.get())
            engine::tween::Fill(rainbow, 1, 1)->OnComplete(back);
        else
            back();
    });
}

void Mission2::Btn_GetExam() {
    Hide(m_PaperImage);
    Hide(At(m_DoveImages, 1));
}

void Mission2::Btn_ExamClick() {
    BlockInput();
    if (MissionManager* missions = MissionManager::Instance()) missions->CloseAllPop();
    Extension::ShowImage(m_MomImage.get());
    // Leaving the level in this second leaves it without an ending.
    After(1.0f, [this] {
        SpinMomHeads(m_MomHeadImages);
        OpenWakeWindow(true, true, 3);
    });
}
