/*
 * Gives the level four tap handlers, each of which ends it: three lose and the hole wins. The
 * light and the switch act at once, while the man and the hole need the hammer selected. Each
 * handler blocks input before it starts any motion, so a second tap cannot set off another ending
 * on top of the first.
 */
#include "game/levels/Mission35.h"

#include "game/levels/LevelCommon.h"
#include "platform/engine/tween.h"

namespace {

constexpr const char* kHammer = "M35Hummer";
// Where the train comes to a stop before the man.
constexpr float kTrainStopX = 120;

}  // namespace

void Mission35::Describe(engine::ClassBuilder<Mission35>& c) {
    c.field("m_RedLight", &Mission35::m_RedLight)
        .field("m_SpiderMan", &Mission35::m_SpiderMan)
        .field("m_HummerImage", &Mission35::m_HummerImage)
        .field("m_HoleImage", &Mission35::m_HoleImage)
        .field("m_ManTrans", &Mission35::m_ManTrans)
        .field("m_TrainTrans", &Mission35::m_TrainTrans)
        .field("m_TrainTran2", &Mission35::m_TrainTran2)
        .field("m_TrainBreak", &Mission35::m_TrainBreak)
        .handler("Btn_TrafficLightClick", &Mission35::Btn_TrafficLightClick)
        .handler("Btn_SwitchCLick", &Mission35::Btn_SwitchCLick)
        .handler("Btn_ManClick", &Mission35::Btn_ManClick)
        .handler("Btn_Hole", &Mission35::Btn_Hole);
}

void Mission35::Btn_TrafficLightClick() {
    BlockInput();
    Show(m_RedLight);
    Show(m_SpiderMan);
    // The window normally opens when the train's move completes. With no train there is no such
    // move, so it has to be opened directly.
    if (!m_TrainTrans) {
        OpenWakeWindow(false, false, 1);
        return;
    }
    engine::tween::AnchorX(m_TrainTrans.get(), kTrainStopX, 1)
        ->SetEase(engine::Ease::OutExpo)
        ->OnComplete([this] { OpenWakeWindow(false, false, 1); });
}

void Mission35::Btn_SwitchCLick() {
    BlockInput();
    if (m_TrainTran2) engine::tween::Anchor(m_TrainTran2.get(), {185.3f, 31.4f}, 1);
    OpenWakeWindow(false, false, 1);
}

void Mission35::Btn_ManClick() {
    if (!UseSelected(kHammer)) return;
    BlockInput();
    // The train runs beside the sequence, not inside it. Both take 0.5 s, so it arrives as the man
    // gets clear and the callback fires.
    if (m_TrainTrans) engine::tween::AnchorX(m_TrainTrans.get(), kTrainStopX, 0.5f);
    auto hit = engine::tween::NewSequence();
    hit->SetTarget(this);
    // Either branch fills the same 0.5 s, so the broken train never shows before the train has
    // stopped, even if there is no man to move.
    if (m_ManTrans)
        hit->Append(
            engine::tween::AnchorX(m_ManTrans.get(), -140, 0.5f)->SetEase(engine::Ease::Linear));
    else
        hit->AppendInterval(0.5f);
    hit->AppendCallback([this] {
        Show(m_HummerImage);
        engine::Image* train = ImageOf(m_TrainTrans);
        // The damage is shown by replacing the sprite on the train's own image; without a
        // replacement sprite the train keeps its look.
        if (train && m_TrainBreak) train->sprite = m_TrainBreak;
        OpenWakeWindow(false, false, 1);
    });
}

void Mission35::Btn_Hole() {
    if (!UseSelected(kHammer)) return;
    BlockInput();
    Show(m_HoleImage);
    if (m_ManTrans) engine::tween::AnchorY(m_ManTrans.get(), -950, 1);
    OpenWakeWindow(true, true, 1.5f);
}
