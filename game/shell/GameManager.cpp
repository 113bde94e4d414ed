#include "game/shell/GameManager.h"

#include "game/shell/GameDataManager.h"

GameManager* GameManager::Instance() {
    return nullptr;
}
void GameManager::ServerBackInfo(const AdInfo&) {
    GameDataManager::ServerBackInfo = true;
    GameDataManager::IsShowAd = true;
}
void GameManager::Awake() {}
void GameManager::Start() {}
void GameManager::OnApplicationPause(bool) {}
engine::Routine GameManager::AsyncLoadAssetBunld() {
    co_return;
}
void GameManager::Init() {}
void GameManager::StartMission(MissionName, bool) {}
void GameManager::GoNext() {}
void GameManager::GoTo(MissionName) {}
void GameManager::BackToStart() {}
void GameManager::GameTimeScale(float) {}
