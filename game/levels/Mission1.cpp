/*
 * Runs a level in which compartments are opened, an eraser and a pen are taken from them, and each
 * tool is then used on the picture. Opening a compartment makes its item tappable, taking the item
 * puts it in the bag, and the use handlers go on only when the right item is selected. Erasing
 * makes the drawn picture tappable when its shake ends; drawing blocks input and leads through a
 * timed sequence to the wake window.
 */
#include "game/levels/Mission1.h"

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "game/shell/MissionManager.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

// Each head makes one full turn a second, without end. Linear easing keeps the speed even across
// the restart, where another ease would make it pulse once a turn.
void SpinMomHeads(const std::vector<engine::Ref<engine::Image>>& heads) {
    for (const auto& head : heads) {
        engine::Image* image = head.get();
        if (!image) continue;
        Show(image);
        engine::tween::LocalRotate(image->transform(), {0, 0, -360}, 1, engine::RotateMode::By)
            ->SetEase(engine::Ease::Linear)
            ->SetLoops(-1, engine::LoopType::Restart);
    }
}

void Mission1::Describe(engine::ClassBuilder<Mission1>& c) {
    c.field("m_TableImages", &Mission1::m_TableImages)
        .field("m_TableItemImages", &Mission1::m_TableItemImages)
        .field("m_EraseredImage", &Mission1::m_EraseredImage)
        .field("m_DrawedImage", &Mission1::m_DrawedImage)
        .field("m_EraserImage", &Mission1::m_EraserImage)
        .field("m_DrawImage", &Mission1::m_DrawImage)
        .field("m_MomImage", &Mission1::m_MomImage)
        .field("m_MomHeadImages", &Mission1::m_MomHeadImages)
        .field("m_EraserSprite", &Mission1::m_EraserSprite)
        .field("m_PenSprite", &Mission1::m_PenSprite)
        .handler("Btn_OpenTable", &Mission1::Btn_OpenTable)
        .handler("Btn_GetEraser", &Mission1::Btn_GetEraser)
        .handler("Btn_GetPen", &Mission1::Btn_GetPen)
        .handler("Btn_Eraser", &Mission1::Btn_Eraser)
        .handler("Btn_Draw", &Mission1::Btn_Draw);
}

void Mission1::Btn_OpenTable(int index) {
    // The two lists are paired by index, so an index must fit both before either picture changes;
    // otherwise a compartment could open without its item.
    if (index < 0 || static_cast<std::size_t>(index) >= m_TableImages.size() ||
        static_cast<std::size_t>(index) >= m_TableItemImages.size()) {
        engine::LogWarning("Mission1: no compartment " + std::to_string(index));
        return;
    }
    // The compartment stops taking taps once open, while its item starts to.
    Show(At(m_TableImages, index), false);
    Show(At(m_TableItemImages, index), true);
}

// Compartment 1 holds the eraser and compartment 0 the pen. Hiding the item also ends its taps, so
// it cannot be tapped for a second one.
void Mission1::Btn_GetEraser() {
    Hide(At(m_TableItemImages, 1), false);
    TakeItem("Eraser", m_EraserSprite);
}

void Mission1::Btn_GetPen() {
    Hide(At(m_TableItemImages, 0), false);
    TakeItem("Pen", m_PenSprite);
}

void Mission1::Btn_Eraser() {
    if (!UseSelected("Eraser")) return;
    Extension::HideImage(m_EraseredImage.get(), false);
    engine::Image* eraser = m_EraserImage.get();
    if (!eraser) return;
    Show(eraser);
    // The callback runs after this handler has returned, so it holds its own references; SetTaps
    // and Hide do nothing if a picture is gone by then.
    engine::Ref<engine::Image> drawed = m_DrawedImage;
    engine::Ref<engine::Image> tool = m_EraserImage;
    engine::tween::ShakeAnchor(eraser->rectTransform(), 1, 70, 10, 90, false, true)
        ->OnComplete([drawed, tool] {
            SetTaps(drawed, true);
            Hide(tool);
        });
}

void Mission1::Btn_Draw() {
    if (!UseSelected("Pen")) return;
    // This handler does not lift the block again, so every path below has to reach the sequence
    // that opens the wake window.
    BlockInput();
    Extension::ShowImage(m_DrawedImage.get(), false);
    engine::Image* pen = m_DrawImage.get();
    auto mother = [this] {
        if (MissionManager* missions = MissionManager::Instance()) missions->CloseAllPop();
        auto sequence = engine::tween::NewSequence();
        // The steps run one after another: the mother's picture fades in for 1 s, 1 s passes, then
        // the heads spin and the window opens. With the pen's 1 s shake before it, that is about 3
        // s after the tap.
        sequence->Append(Extension::ShowImage(m_MomImage.get()))
            ->AppendInterval(1)
            ->AppendCallback([this] {
                SpinMomHeads(m_MomHeadImages);
                OpenWakeWindow(true, true, 3);
            });
        sequence->SetTarget(this);
    };
    // Without a pen picture there is no shake whose end could start the sequence, so it is started
    // directly; otherwise input would stay blocked with no window to follow.
    if (!pen) {
        mother();
        return;
    }
    Show(pen);
    engine::tween::ShakeAnchor(pen->rectTransform(), 1, 100, 10, 90, false, true)
        ->OnComplete(mother);
}
