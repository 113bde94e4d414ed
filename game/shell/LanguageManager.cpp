/*
 * Loads the texts of one language into a map and answers look-ups from it. Init settles the
 * language number first, because RefreshTexts uses it as a column index, then reads both tables
 * and installs the core text hook. The tables come from the asset bundles, so a failed load leaves
 * the map empty or the hint data at its default.
 */
#include "game/shell/LanguageManager.h"

#include "assets/ABMgr.h"
#include "core/hooks.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

TipsData LanguageManager::tipData;

namespace {

std::shared_ptr<engine::TextAsset> LoadTable(const char* name) {
    AssetBundleManager* assets = AssetBundleManager::Instance();
    auto text =
        assets ? assets->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, name) : nullptr;
    if (!text) engine::LogError(std::string("数据表 ") + name + " 读取失败");
    return text;
}

}  // namespace

void LanguageManager::Init() {
    m_LanguageNow = GameDataManager::Language();
    // A value no column has (an old or hand-edited setting) is chosen again.
    if (m_LanguageNow < 1 || m_LanguageNow > 7) {
        m_LanguageNow = GetNowLanguage();
        GameDataManager::SetLanguage(m_LanguageNow);
    }
    RefreshTexts();
    RefreshTips();
    // The hook captures nothing and finds the instance on each call, so it sees the new map after
    // a later RefreshTexts.
    Korvane::Core::CoreHooks::Get().languageText = [](std::string_view id) {
        return Instance()->GetText(std::string(id));
    };
}

int LanguageManager::GetNowLanguage() {
    using engine::SystemLanguage;
    switch (engine::Application::systemLanguage()) {
        case SystemLanguage::Chinese:
        case SystemLanguage::ChineseSimplified:
        case SystemLanguage::ChineseTraditional:
            return 1;
        case SystemLanguage::German:
            return 3;
        case SystemLanguage::Russian:
            return 4;
        case SystemLanguage::French:
            return 5;
        case SystemLanguage::Japanese:
            return 6;
        case SystemLanguage::Korean:
            return 7;
        default:
            return 2;
    }
}

void LanguageManager::RefreshTexts() {
    // Cleared before loading, so a failed load leaves no texts of the previous language behind.
    m_TextDic.clear();
    auto text = LoadTable("LanguageText");
    if (!text) return;
    auto datas = Korvane::Core::JsonUtil::FromJson<GameDatas>(text->text(), "LanguageText");
    if (!datas) return;
    // Column 0 holds the ID, so language numbers index the row directly: language 3 reads
    // Texts[3]. A row with only three entries then stores "", which GetText returns without an
    // error line.
    const auto column = static_cast<std::size_t>(m_LanguageNow);
    for (const GameData& row : datas->Infos) {
        if (row.Texts.empty()) continue;
        std::string value = column < row.Texts.size() ? row.Texts[column] : std::string();
        // emplace does not overwrite an existing key, which is how the first of two rows with the
        // same ID wins.
        if (!m_TextDic.emplace(row.Texts[0], std::move(value)).second)
            engine::LogWarning("LanguageText 重复的 ID = " + row.Texts[0] + "，保留第一行");
    }
}

void LanguageManager::RefreshTips() {
    tipData = TipsData();
    auto text = LoadTable("Tipsword");
    if (!text) return;
    if (auto data = Korvane::Core::JsonUtil::FromJson<TipsData>(text->text(), "Tipsword"))
        tipData = std::move(*data);
    tipData.Init();
}

std::string LanguageManager::GetText(const std::string& id) const {
    auto it = m_TextDic.find(id);
    if (it == m_TextDic.end()) {
        engine::LogError("ID = " + id + " Language Not Found");
        return {};
    }
    return it->second;
}
