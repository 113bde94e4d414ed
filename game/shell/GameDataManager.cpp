/*
 * Loads the item table lazily, indexes the hint rows by ID, and reads and writes the game's
 * settings as stored integers. Item lookups go through Items(), which parses the bundle's JSON
 * once per run and then serves the same map. Hint and answer flags belong to the open level: their
 * keys are built from the level's name, so without a level reads give false and writes do nothing.
 * The other settings use fixed keys.
 */
#include "game/shell/GameDataManager.h"

#include <charconv>

#include "assets/ABMgr.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "game/shell/MissionManager.h"
#include "game/shell/mission_interface.h"
#include "platform/engine/log.h"

std::string TextKey(TextID id) {
    return std::to_string(static_cast<int>(id));
}

void TipsData::Init() {
    // Emptied first, so a second Init rebuilds the index from the rows instead of reporting each
    // of them as a repeat.
    m_Dic.clear();
    for (const TipsInfo& row : tipsword) {
        // A row without TextCN is left out even if its other languages are filled, so looking up
        // its ID gives none.
        if (row.TextCN.empty()) continue;
        if (!m_Dic.emplace(row.ID, row).second)
            engine::LogWarning("Tipsword ID = " + std::to_string(row.ID) + " 重复，保留第一行");
    }
}

// The pointer leads into m_Dic, so it is valid only until the next Init clears the map.
const TipsInfo* TipsData::GetTipInfoByID(int id) const {
    auto it = m_Dic.find(id);
    return it == m_Dic.end() ? nullptr : &it->second;
}

bool GameDataManager::ServerBackInfo = false;
bool GameDataManager::IsShowAd = true;

namespace {

struct ItemTable {
    bool loaded = false;
    std::map<std::string, std::vector<std::string>> rows;
};

ItemTable& Items() {
    static Korvane::Core::RunLocal<ItemTable> perRun;
    ItemTable& table = perRun.get();
    if (table.loaded) return table;
    // Set before the load is tried, so a failure is logged once and not retried: later calls in
    // the run get the empty table.
    table.loaded = true;
    // These statics are not part of the per-run table, so they are put back to their defaults when
    // a run first uses it.
    GameDataManager::ServerBackInfo = false;
    GameDataManager::IsShowAd = true;
    AssetBundleManager* assets = AssetBundleManager::Instance();
    auto text = assets
                    ? assets->LoadAsset<engine::TextAsset>(AssetBundleNames::gamedatas, "BagItems")
                    : nullptr;
    if (!text) {
        engine::LogError("道具表 BagItems 读取失败");
        return table;
    }
    auto datas = Korvane::Core::JsonUtil::FromJson<GameDatas>(text->text(), "BagItems");
    if (!datas) return table;
    for (GameData& row : datas->Infos) {
        if (row.Texts.empty() || row.Texts[0].empty()) {
            engine::LogWarning("道具表 BagItems 有一行没有名字，已跳过");
            continue;
        }
        // Pads short rows to four texts, because GetItemInfo indexes 1 to 3 unchecked. A row of
        // two texts gains two empty ones; a row of six keeps all six.
        row.Texts.resize(std::max<std::size_t>(row.Texts.size(), 4));
        // Copied before the row is moved into the map, since the warning below still needs the
        // name.
        const std::string name = row.Texts[0];
        if (!table.rows.emplace(name, std::move(row.Texts)).second)
            engine::LogWarning("道具表 BagItems 重复的道具:" + name + "，保留第一行");
    }
    return table;
}

std::shared_ptr<engine::Sprite> LoadSprite(const std::string& name) {
    AssetBundleManager* assets = AssetBundleManager::Instance();
    return assets ? assets->LoadAsset<engine::Sprite>(AssetBundleNames::textures, name) : nullptr;
}

// Accepts only a whole decimal number from 0 to 4: "2" gives Tip, while "2x" stops early and "5"
// is out of range. Those, and an empty text, are logged and become Normal.
ItemType ParseItemType(const std::string& itemName, const std::string& text) {
    int value = -1;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0 || value > 4) {
        engine::LogError("道具:" + itemName + "的类型无效:" + text);
        return ItemType::Normal;
    }
    return static_cast<ItemType>(value);
}

// The stored key of a flag of the open level, or none without one.
std::optional<std::string> CurrentLevelKey(const char* suffix) {
    MissionManager* missions = MissionManager::Instance();
    IMission* level = missions ? missions->m_MissionNow.get() : nullptr;
    if (!level) return std::nullopt;
    return MemberName(level->m_MissionName) + suffix;
}

// Only a stored 1 counts as true; another number reads as false.
bool StoredFlag(std::string_view key, int defaultValue) {
    return Korvane::Core::StoredInt(key, defaultValue) == 1;
}

}  // namespace

const std::map<std::string, std::vector<std::string>>& GameDataManager::m_BagItemDic() {
    return Items().rows;
}

std::optional<ItemInfo> GameDataManager::GetItemInfo(const std::string& ItemName) {
    const auto& rows = Items().rows;
    auto it = rows.find(ItemName);
    if (it == rows.end()) {
        engine::LogError("没有道具:" + ItemName + "的信息");
        return std::nullopt;
    }
    const std::vector<std::string>& texts = it->second;
    // An empty fourth text means the item has no big picture, so no load is tried for it.
    std::shared_ptr<engine::Sprite> big = texts[3].empty() ? nullptr : LoadSprite(texts[3]);
    return ItemInfo(ItemName, LoadSprite(texts[1]), ParseItemType(ItemName, texts[2]),
                    std::move(big));
}

bool GameDataManager::IsGetTip() {
    // For a level whose member name is "Mission3" the key is "Mission3Tip"; the answer flag uses
    // "Mission3TipFull", so the two are stored apart.
    auto key = CurrentLevelKey("Tip");
    return key && StoredFlag(*key, 0);
}
void GameDataManager::SetIsGetTip(bool value) {
    if (auto key = CurrentLevelKey("Tip")) Korvane::Core::SetStoredInt(*key, value ? 1 : 0);
}
bool GameDataManager::IsGetTipFull() {
    auto key = CurrentLevelKey("TipFull");
    return key && StoredFlag(*key, 0);
}
void GameDataManager::SetIsGetTipFull(bool value) {
    if (auto key = CurrentLevelKey("TipFull")) Korvane::Core::SetStoredInt(*key, value ? 1 : 0);
}
bool GameDataManager::IsBuyAd() {
    return StoredFlag("r17_remove_ad", 0);
}
bool GameDataManager::IsApprise() {
    return StoredFlag("IsApprise", 0);
}
void GameDataManager::SetIsApprise(bool value) {
    Korvane::Core::SetStoredInt("IsApprise", value ? 1 : 0);
}
bool GameDataManager::IsOpenSound() {
    // The default is 1, unlike the other flags, so sound is on until the player stores a choice.
    return StoredFlag("Sound", 1);
}
void GameDataManager::SetIsOpenSound(bool value) {
    Korvane::Core::SetStoredInt("Sound", value ? 1 : 0);
}
int GameDataManager::Language() {
    return Korvane::Core::StoredInt("Language", -1);
}
void GameDataManager::SetLanguage(int value) {
    Korvane::Core::SetStoredInt("Language", value);
}
