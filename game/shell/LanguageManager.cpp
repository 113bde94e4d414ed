#include "game/shell/LanguageManager.h"

TipsData LanguageManager::tipData;

void LanguageManager::Init() {}
int LanguageManager::GetNowLanguage() {
    return 2;
}
void LanguageManager::RefreshTexts() {}
void LanguageManager::RefreshTips() {}
std::string LanguageManager::GetText(const std::string&) const {
    return {};
}
