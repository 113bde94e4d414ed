/*
 * Reads the purchase catalogue from JSON text and answers lookups by ID and by product ID. Parse
 * fills the row list; AfterLoaded builds the two maps those lookups use, so it has to run before
 * them and again after the list changes. Rows are shared pointers, so a change to one is seen by
 * every holder.
 */
#include "purchases/IAP_Config.h"

#include <charconv>

#include "core/log.h"

namespace K_SDK {

std::string IAPItem::PriceString() const {
    if (!_price.empty()) return _price;
    char buffer[32];
    // to_chars ignores the locale and writes no terminator, so the text is built from the range; a
    // Price of 6 reads "6".
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, Price);
    if (ec != std::errc()) return "0";
    return std::string(buffer, end);
}

std::optional<IAP_Config> IAP_Config::Parse(const std::string& text) {
    using Korvane::Core::Json;
    Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    IAP_Config cfg;
    auto it = parsed.find("Datas");
    // A catalogue without rows counts as a readable, empty one; nullopt is kept for unreadable
    // text or a wrong shape.
    if (it == parsed.end() || it->is_null()) return cfg;
    if (!it->is_array()) return std::nullopt;
    cfg.hasDatas = true;
    // One row that doesn't convert discards the whole catalogue, rows already read included.
    try {
        for (const Json& row : *it)
            cfg.Datas.push_back(std::make_shared<IAPItem>(row.get<IAPItem>()));
    } catch (const std::exception& e) {
        Log::w(std::string("IAP catalogue row unreadable: ") + e.what());
        return std::nullopt;
    }
    return cfg;
}

void IAP_Config::AfterLoaded() {
    _dicId.clear();
    _dicProductId.clear();
    for (const Row& row : Datas) {
        // emplace keeps the first row. A second row with the same ID but its own ProductId is
        // still found by ProductId.
        if (!row->ID.empty() && !_dicId.emplace(row->ID, row).second)
            Log::w("IAP catalogue: ID " + row->ID + " appears twice; the first row is kept");
        if (!row->ProductId.empty() && !_dicProductId.emplace(row->ProductId, row).second)
            Log::w("IAP catalogue: ProductId " + row->ProductId +
                   " appears twice; the first row is kept");
    }
}

IAP_Config::Row IAP_Config::GetCfgByID(const std::string& Id) const {
    auto it = _dicId.find(Id);
    return it == _dicId.end() ? nullptr : it->second;
}

IAP_Config::Row IAP_Config::GetCfgByProductID(const std::string& productId) const {
    auto it = _dicProductId.find(productId);
    return it == _dicProductId.end() ? nullptr : it->second;
}

std::string IAP_Config::GetIDByProductID(const std::string& productId) const {
    Row row = GetCfgByProductID(productId);
    return row ? row->ID : std::string();
}

std::string IAP_Config::GetProductIDByID(const std::string& Id) const {
    Row row = GetCfgByID(Id);
    return row ? row->ProductId : std::string();
}

int IAP_Config::GetBuyNumByID(const std::string& id) const {
    Row row = GetCfgByID(id);
    return row ? row->BuyNum : 0;
}

int IAP_Config::GetFirstBuyGiveNum(const std::string& Id) const {
    Row row = GetCfgByID(Id);
    return row ? row->FirstBuyGiveNum : 0;
}

std::string IAP_Config::GetProdectPrice(const std::string& Id) const {
    Row row = GetCfgByID(Id);
    if (!row) {
        Log::w("未发现IAPID:" + Id + "的内购配置项,返回价格0");
        return "0";
    }
    return row->PriceString();
}

std::string IAP_Config::GetPriceCurrencyCode(const std::string& Id) const {
    Row row = GetCfgByID(Id);
    return row ? row->PriceCurrencyCode() : std::string();
}

// Scans the list, not the maps, so it works before AfterLoaded and includes rows with repeated
// IDs.
std::vector<IAP_Config::Row> IAP_Config::OfType(int type) const {
    std::vector<Row> out;
    for (const Row& row : Datas)
        if (row->ProductType == type) out.push_back(row);
    return out;
}

}  // namespace K_SDK
