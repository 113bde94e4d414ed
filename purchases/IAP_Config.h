// The channel's product catalogue: one row a product, looked up by the game's config ID or by
// the store's product id.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/json_util.h"

namespace K_SDK {

struct IAPItem {
    std::string ID;
    std::string ProductId;
    int BuyNum = 0;
    float Price = 0;
    int ProductType = 0;  // 0 non-consumable, 1 consumable, 3 subscription
    std::string ProductName;
    std::string Describe;
    int SubscriptionTime = 0;  // seconds of one period
    int FirstBuyGiveNum = 0;
    // Filled in at run time.
    std::string _price;
    std::string _priceCurrencyCode;
    std::string payload;

    bool IsNonConsumable() const { return ProductType == 0; }
    bool IsConsumable() const { return ProductType == 1; }
    bool IsSubscription() const { return ProductType == 3; }
    // The store's text, else the fallback price in its shortest decimal form.
    std::string PriceString() const;
    std::string PriceCurrencyCode() const { return _priceCurrencyCode; }
    void SetPriceString(std::string price) { _price = std::move(price); }
    void SetPriceCurrencyCode(std::string code) { _priceCurrencyCode = std::move(code); }
};
KORVANE_JSON_RECORD(IAPItem, ID, ProductId, BuyNum, Price, ProductType, ProductName, Describe,
                    SubscriptionTime, FirstBuyGiveNum)

class IAP_Config {
  public:
    using Row = std::shared_ptr<IAPItem>;

    // None when the text is not a catalogue object (rows of the wrong shape included).
    static std::optional<IAP_Config> Parse(const std::string& text);

    // Builds the lookups; a second row with an ID or ProductId already taken is left out of
    // that lookup with a warning, so the first row of a catalogue keeps its ids.
    void AfterLoaded();

    const std::vector<Row>& datas() const { return Datas; }
    Row GetCfgByID(const std::string& Id) const;
    Row GetCfgByProductID(const std::string& productId) const;
    std::string GetIDByProductID(const std::string& productId) const;
    std::string GetProductIDByID(const std::string& Id) const;
    std::vector<Row> GetSubscriptionCfgs() const { return OfType(3); }
    std::vector<Row> GetConsumableCfgs() const { return OfType(1); }
    std::vector<Row> GetNonConsumableCfgs() const { return OfType(0); }
    // 0 for an id outside the catalogue.
    int GetBuyNumByID(const std::string& id) const;
    int GetFirstBuyGiveNum(const std::string& Id) const;
    std::string GetProdectPrice(const std::string& Id) const;
    std::string GetPriceCurrencyCode(const std::string& Id) const;

    std::vector<Row> Datas;
    bool hasDatas = false;  // the text had a "Datas" member
    std::string cfgText;

  private:
    std::vector<Row> OfType(int type) const;
    std::map<std::string, Row> _dicId;
    std::map<std::string, Row> _dicProductId;
};

}  // namespace K_SDK
