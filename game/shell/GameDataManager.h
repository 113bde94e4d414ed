// The game's data: the item table "BagItems", the row shapes shared with the text and hint
// tables, the text keys, and the game's stored settings (hint flags, rated, sound, language).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"
#include "platform/engine/asset.h"

// Keys of the text table "LanguageText"; the value in decimal is the key.
enum class TextID : int {
    Language = 100,
    SettingTitle = 101,
    PurchaseSuccess = 102,
    PurchaseFailed = 103,
    TrapedTitle = 104,
    UseGoldContent = 105,
    AdRewardGold = 106,
    AdEnough = 107,
    AdNotReady = 108,
    SkipContent = 109,
    RewardGold = 110,
    GoldNotEnough = 111,
    ConnectionFailedTitle = 112,
    ConnectionFailedContent = 113,
    CongratulationTitle = 114,
    CongratulationContent = 115,
    RestoreSuccess = 116,
    RestoreFailed = 117,
    ApriseContent = 118,
    LanguageTitle = 119,
    SoundTitle = 120,
    StoreTitle = 121,
    DeleteSaveContent = 122,
    TipTitle = 123,
    Build = 124,
    TipText = 125,
    BtnRestorePurchase = 200,
    BtnRemoveAd = 201,
    BtnYes = 202,
    BtnCancel = 203,
    BtnBuyGold = 204,
    BtnFreeGold = 205,
    BtnGetGold = 206,
    BtnWatchAd = 207,
    BtnSkip = 208,
    BtnAppraise = 209,
    BtnRestry = 210,
    BtnBackToStart = 211,
    BtnMoreGame = 212,
    BtnTip = 213,
};

// The key of a text: the value in decimal.
std::string TextKey(TextID id);

// One row of the item or text table.
struct GameData {
    std::vector<std::string> Texts;
};
KORVANE_JSON_RECORD(GameData, Texts)

struct GameDatas {
    std::vector<GameData> Infos;
};
KORVANE_JSON_RECORD(GameDatas, Infos)

// One row of the hint table "Tipsword".
struct TipsInfo {
    int ID = 0;
    std::string TextCN;
    std::string TextEN;
    std::string TextJP;
};
KORVANE_JSON_RECORD(TipsInfo, ID, TextCN, TextEN, TextJP)

struct TipsData {
    std::vector<TipsInfo> tipsword;
    std::map<int, TipsInfo> m_Dic;

    // Indexes the rows with a text; the first of a repeated ID is kept.
    void Init();
    // The row, or none.
    const TipsInfo* GetTipInfoByID(int id) const;
};
KORVANE_JSON_RECORD(TipsData, tipsword)

// The kind of a bag item; stored as its decimal value in the item table.
enum class ItemType : int { Normal = 0, BagPop = 1, Tip = 2, Combi = 3, Split = 4 };

// One bag item: its key in "BagItems" (also its bag pop-up's template name), its kind and
// its pictures.
struct ItemInfo {
    ItemInfo() = default;
    ItemInfo(std::string name, std::shared_ptr<engine::Sprite> sprite, ItemType type,
             std::shared_ptr<engine::Sprite> bigSprite)
        : m_ItemName(std::move(name)),
          m_ItemType(type),
          m_Sprite(std::move(sprite)),
          m_BigSprite(std::move(bigSprite)) {}
    ItemInfo(std::string name, ItemType type) : m_ItemName(std::move(name)), m_ItemType(type) {}

    std::string m_ItemName;
    ItemType m_ItemType = ItemType::Normal;
    std::shared_ptr<engine::Sprite> m_Sprite;
    std::shared_ptr<engine::Sprite> m_BigSprite;  // may be none
};

class GameDataManager {
  public:
    enum class ProductName : int { r17_remove_ad = 0 };

    // Item name to its table row; read from "BagItems" on first use in a run.
    static const std::map<std::string, std::vector<std::string>>& m_BagItemDic();
    // Written only by GameManager::ServerBackInfo; nothing reads them.
    static bool ServerBackInfo;
    static bool IsShowAd;

    // The item of that name with its pictures, or none (logged) when the table lacks it.
    static std::optional<ItemInfo> GetItemInfo(const std::string& ItemName);

    // The current level's hint and answer flags; false (and no write) without an open level.
    static bool IsGetTip();
    static void SetIsGetTip(bool value);
    static bool IsGetTipFull();
    static void SetIsGetTipFull(bool value);
    static bool IsBuyAd();
    static bool IsApprise();
    static void SetIsApprise(bool value);
    static bool IsOpenSound();
    static void SetIsOpenSound(bool value);
    // Text language column 1 to 7; -1 follows the system language.
    static int Language();
    static void SetLanguage(int value);
};
