#include "game/shell/GameDataManager.h"

std::string TextKey(TextID id) {
    return std::to_string(static_cast<int>(id));
}

void TipsData::Init() {}
const TipsInfo* TipsData::GetTipInfoByID(int) const {
    return nullptr;
}

bool GameDataManager::ServerBackInfo = false;
bool GameDataManager::IsShowAd = true;

const std::map<std::string, std::vector<std::string>>& GameDataManager::m_BagItemDic() {
    static const std::map<std::string, std::vector<std::string>> empty;
    return empty;
}
std::optional<ItemInfo> GameDataManager::GetItemInfo(const std::string&) {
    return std::nullopt;
}
bool GameDataManager::IsGetTip() {
    return false;
}
void GameDataManager::SetIsGetTip(bool) {}
bool GameDataManager::IsGetTipFull() {
    return false;
}
void GameDataManager::SetIsGetTipFull(bool) {}
bool GameDataManager::IsBuyAd() {
    return false;
}
bool GameDataManager::IsApprise() {
    return false;
}
void GameDataManager::SetIsApprise(bool) {}
bool GameDataManager::IsOpenSound() {
    return true;
}
void GameDataManager::SetIsOpenSound(bool) {}
int GameDataManager::Language() {
    return -1;
}
void GameDataManager::SetLanguage(int) {}
