#include "game/shell/MissionManager.h"

void PopBase::Describe(engine::ClassBuilder<PopBase>& c) {
    c.field("m_CutOut", &PopBase::m_CutOut)
        .handler("Btn_Open", &PopBase::Btn_Open)
        .handler("Btn_Close", &PopBase::Btn_Close);
}
void PopBase::Init(const std::vector<std::string>&) {}
void PopBase::Btn_Open() {}
void PopBase::Btn_Close() {}
void PopBase::Open() {}
void PopBase::Close() {}

void BagPopBase::Describe(engine::ClassBuilder<BagPopBase>& c) {
    c.field("m_BagItemName", &BagPopBase::m_BagItemName)
        .field("m_IsDelete", &BagPopBase::m_IsDelete);
}
void BagPopBase::Init(const std::vector<std::string>&) {}
void BagPopBase::Close() {}

void PanelBase::Describe(engine::ClassBuilder<PanelBase>& c) {
    c.field("m_IsDrakOpenClose", &PanelBase::m_IsDrakOpenClose)
        .handler("Btn_Open", &PanelBase::Btn_Open);
}
void PanelBase::Btn_Open() {}
void PanelBase::Init() {}
void PanelBase::Open() {}
void PanelBase::Close() {}

MissionManager* MissionManager::Instance() {
    return nullptr;
}
void MissionManager::Init() {}
void MissionManager::OpenMission(MissionName) {}
void MissionManager::CloseMissionNow() {}
void MissionManager::OpenPop(PopBase*) {}
void MissionManager::OpenBagPop(const std::string&) {}
void MissionManager::ClosePop() {}
void MissionManager::CloseAllPop() {}
void MissionManager::DestroyAllPop() {}
void MissionManager::DestroyBagPop(const std::string&) {}
void MissionManager::OpenPanel(PanelBase*) {}
void MissionManager::ClosePanel() {}
void MissionManager::CloseAllPanel() {}
void MissionManager::ClearAll() {}
void MissionManager::ShowOpenedPops(PopBase*) {}
std::shared_ptr<engine::ObjectTemplate> MissionManager::MissionTemplate(const std::string&) {
    return nullptr;
}
