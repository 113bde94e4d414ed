#include "game/levels/MissionBase.h"

#include "game/shell/Window_Bag.h"

void MissionBase::Describe(engine::ClassBuilder<MissionBase>& c) {
    c.field("m_PanelsTrans", &MissionBase::m_PanelsTrans)
        .field("m_PanelNums", &MissionBase::m_PanelNums);
}
void MissionBase::Init(MissionName name) {
    m_MissionName = name;
}
void MissionBase::Open() {}
void MissionBase::Close() {}
void MissionBase::OpenWakeWindow(bool, bool, float) {}
bool MissionBase::BeginEnding() {
    if (m_IsEnded) return false;
    m_IsEnded = true;
    return true;
}
