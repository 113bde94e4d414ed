#include "game/levels/Mission26.h"

#include "game/levels/LevelCommon.h"

namespace {

constexpr int kWheelsNeeded = 3;
// How far down, in pixels, the drag must push him once the wheels are on.
constexpr float kFlattenPixels = -100;

}  // namespace

void Mission26::Describe(engine::ClassBuilder<Mission26>& c) {
    c.field("m_Whells", &Mission26::m_Whells)
        .field("m_DownMan", &Mission26::m_DownMan)
        .field("m_UpMan", &Mission26::m_UpMan)
        .field("m_ManDie", &Mission26::m_ManDie)
        .field("m_DownWhells", &Mission26::m_DownWhells)
        .field("m_UpWhells", &Mission26::m_UpWhells)
        .field("m_WhellIndex", &Mission26::m_WhellIndex)
        .handler("Btn_ManClick", &Mission26::Btn_ManClick)
        .handler("Btn_AddWhell", &Mission26::Btn_AddWhell)
        .handler("Success", &Mission26::Success);
}

void Mission26::Btn_AddWhell(int index) {
    const auto placed = static_cast<std::size_t>(m_WhellIndex);
    // Once every place on the man holds a wheel, the wall's other wheels stay where they are.
    if (placed >= m_DownWhells.size() || placed >= m_UpWhells.size()) return;
    if (!At(m_Whells, index)) return;
    // A wheel rolls onto the man once; its picture stops taking taps.
    Hide(At(m_Whells, index), false);
    Activate(m_DownWhells[placed], true);
    Activate(m_UpWhells[placed], true);
    ++m_WhellIndex;
}

void Mission26::Btn_ManClick() {
    Activate(m_DownMan, false);
    Activate(m_UpMan, true);
    engine::StartRoutine(this, Wait(), "Wait");
}

engine::Routine Mission26::Wait() {
    co_await engine::WaitForSeconds(3);
    BlockInput();
    OpenWakeWindow(false, false, 0);
}

void Mission26::Success() {
    // A win in the man's last seconds on the road cancels his walk-off.
    engine::StopAllRoutines(this);
    BlockInput();
    Activate(m_UpMan, false);
    Activate(m_ManDie, true);
    OpenWakeWindow(true, true, 1);
}

// ---- M26Down ----

void M26Down::Describe(engine::ClassBuilder<M26Down>& c) {
    c.field("m_Mission", &M26Down::m_Mission).field("m_value", &M26Down::m_value);
}

void M26Down::OnDrag(engine::PointerEventData& eventData) {
    Mission26* level = m_Mission.get();
    // A drag that goes on under the input mask neither wins twice nor wins after the loss.
    if (!level || level->IsEnded() || level->m_WhellIndex < kWheelsNeeded) return;
    if (eventData.delta.y < 0) m_value += eventData.delta.y;
    if (m_value < kFlattenPixels) level->Success();
}
