// The text language (stored, or taken once from the system language) and the look-ups of the
// text table "LanguageText" and the hint table "Tipsword".
#pragma once

#include <map>
#include <string>

#include "core/Singleton.h"
#include "game/shell/GameDataManager.h"

class LanguageManager : public Korvane::Core::Singleton<LanguageManager> {
  public:
    // Picks the language, reads both tables and answers the UI's text look-ups from then on.
    void Init();
    // The column for the system language: 1 Chinese, 2 English (also any other), 3 German,
    // 4 Russian, 5 French, 6 Japanese, 7 Korean.
    static int GetNowLanguage();
    void RefreshTexts();
    void RefreshTips();
    // The text, or "" with an error line when the key is missing.
    std::string GetText(const std::string& id) const;
    std::string GetText(TextID id) const { return GetText(TextKey(id)); }

    std::map<std::string, std::string> m_TextDic;
    int m_LanguageNow = 2;
    std::map<int, TipsInfo> m_TipsDic;
    static TipsData tipData;

  private:
    friend class Korvane::Core::SingletonCreator;
    LanguageManager() = default;
};
