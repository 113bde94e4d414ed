/*
 * Decides a race from settings the player changes beforehand: two knob values and the car index.
 * The wrench links the earlier steps: raising the sleeper makes it tappable, and once in the bag
 * and selected it removes the damper or swaps the car. Btn_Go reads the settings once, blocks
 * input and plays a sequence that ends in the wake window; only the second car with the second
 * knob at 1 wins.
 */
#include "game/levels/Mission13.h"

#include <string>

#include "core/extension.h"
#include "game/levels/LevelCommon.h"
#include "platform/engine/log.h"
#include "platform/engine/tween.h"

using Korvane::Core::Extension;

namespace {

constexpr const char* kWrench = "Wrench";

}  // namespace

void Mission13::Describe(engine::ClassBuilder<Mission13>& c) {
    c.field("m_CarImages", &Mission13::m_CarImages)
        .field("m_FaceImages", &Mission13::m_FaceImages)
        .field("m_Trigger2", &Mission13::m_Trigger2)
        .field("m_WrenchImage", &Mission13::m_WrenchImage)
        .field("m_DampImage", &Mission13::m_DampImage)
        .field("m_WrenchSprite", &Mission13::m_WrenchSprite)
        .field("m_SleepManTrans", &Mission13::m_SleepManTrans)
        .field("m_ValueTrans", &Mission13::m_ValueTrans)
        .field("m_value1Pos", &Mission13::m_value1Pos)
        .field("m_value2Pos", &Mission13::m_value2Pos)
        .field("m_value1", &Mission13::m_value1)
        .field("m_value2", &Mission13::m_value2)
        .field("m_carIndex", &Mission13::m_carIndex)
        .handler("Btn_UpSleepMan", &Mission13::Btn_UpSleepMan)
        .handler("Btn_GetWrench", &Mission13::Btn_GetWrench)
        .handler("Btn_RemoveDamp", &Mission13::Btn_RemoveDamp)
        .handler("Btn_ExchangeCar", &Mission13::Btn_ExchangeCar)
        .handler("Btn_Value1Change", &Mission13::Btn_Value1Change)
        .handler("Btn_Value2Change", &Mission13::Btn_Value2Change)
        .handler("Btn_Go", &Mission13::Btn_Go);
}

void Mission13::Btn_UpSleepMan() {
    if (m_SleepManTrans) engine::tween::AnchorY(m_SleepManTrans.get(), 80, 1);
    SetTaps(m_WrenchImage, true);
}

void Mission13::Btn_GetWrench() {
    TakeItem(kWrench, m_WrenchSprite);
    Extension::HideImage(m_WrenchImage.get(), false);
}

void Mission13::Btn_RemoveDamp() {
    // The wrench is only lent to the damper: it stays in the bag.
    if (!UseSelected(kWrench, false)) return;
    Hide(m_DampImage, false);
    SetTaps(m_Trigger2, true);
}

void Mission13::Btn_ExchangeCar() {
    // The wrench need only be selected here. No handler sets m_carIndex back to 0, so the swap is
    // final.
    if (!Selected(kWrench)) return;
    m_carIndex = 1;
    Hide(At(m_CarImages, 0), false);
    Show(At(m_CarImages, 1));
}

void Mission13::MoveKnob(std::size_t knob, const std::vector<float>& positions, int position) {
    engine::RectTransform* rect = At(m_ValueTrans, static_cast<int>(knob));
    // The caller has already advanced the value, so a missing knob or a short list leaves the
    // picture behind while the setting still counts.
    if (!rect || position < 0 || static_cast<std::size_t>(position) >= positions.size()) return;
    // Completed at once: the knob snaps into its notch.
    engine::tween::AnchorY(rect, positions[static_cast<std::size_t>(position)], 0.1f)->Complete();
}

void Mission13::Btn_Value1Change() {
    m_value1 = (m_value1 + 1) % 3;
    MoveKnob(0, m_value1Pos, m_value1);
}

void Mission13::Btn_Value2Change() {
    m_value2 = (m_value2 + 1) % 2;
    MoveKnob(1, m_value2Pos, m_value2);
}

void Mission13::Btn_Go() {
    BlockInput();
    // The second knob at 1 overrides the first: the run out takes 0.1 s whatever m_value1 says.
    // With the first car that is still a loss and shows face 0; with the second it wins and shows
    // face 2.
    const bool fast = m_value2 == 1;
    const bool win = fast && m_carIndex == 1;
    engine::Image* car = At(m_CarImages, m_carIndex);
    engine::Ref<engine::Image> face = At(m_FaceImages, win ? 2 : m_carIndex);
    if (!car) {
        engine::LogError("Mission13: no car " + std::to_string(m_carIndex));
        OpenWakeWindow(false, false, 1);
        return;
    }
    static constexpr float kLapSeconds[] = {3, 2, 1};
    // An m_value1 outside 0 to 2 falls back to index 0, the 3 s run.
    const float out = fast ? 0.1f : kLapSeconds[m_value1 >= 0 && m_value1 < 3 ? m_value1 : 0];
    engine::Ref<engine::RectTransform> carTrans = car->rectTransform();
    auto race = engine::tween::NewSequence();
    race->Append(engine::tween::AnchorX(carTrans.get(), -620, out));
    // The car leaves at -620 and is set down at 620, to come in from the other side. With both
    // knobs at 0 the race takes 3 + 1 + 1 = 5 s; fast, it takes 0.1 + 1 + 0.1 = 1.2 s.
    race->AppendCallback([carTrans, face] {
        if (carTrans) carTrans->set_anchoredPosition({620, -129.5f});
        Show(face);
    });
    race->AppendInterval(1);
    race->Append(engine::tween::AnchorX(carTrans.get(), 20, fast ? 0.1f : 1));
    race->AppendCallback([this, win] { OpenWakeWindow(win, win, 1); });
    race->SetTarget(this);
}
