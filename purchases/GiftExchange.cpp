// Gift codes: the facade exchanges a code at the maker's web API for a catalogue reward.
#include "core/log.h"
#include "core/platform.h"
#include "core/tools.h"
#include "core/vexa_extensions.h"
#include "facade/OverlayPopups.h"
#include "net/HttpClient.h"
#include "purchases/IAPManager.h"
#include "purchases/PurchaseSettings.h"

#ifndef GAME_GIFT_API_HOST
#define GAME_GIFT_API_HOST ""
#endif
#ifndef GAME_PAY_APP_ID
#define GAME_PAY_APP_ID ""
#endif
#ifndef GAME_PAY_MERCHANT_KEY
#define GAME_PAY_MERCHANT_KEY ""
#endif

namespace K_SDK {

namespace {

using Korvane::Core::Json;

// Percent-encodes byte by byte, so a multi-byte UTF-8 character becomes several escapes; "a b"
// gives "a%20b". The loop variable is unsigned because a negative char would index outside kHex.
std::string UrlEscape(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char ch : text) {
        const bool unreserved = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                                (ch >= '0' && ch <= '9') || ch == '-' || ch == '_' || ch == '.' ||
                                ch == '~';
        if (unreserved) {
            out += static_cast<char>(ch);
        } else {
            out += '%';
            out += kHex[ch >> 4];
            out += kHex[ch & 15];
        }
    }
    return out;
}

std::string HostOf(const std::string& url, std::size_t schemeLength) {
    std::string rest = url.substr(schemeLength);
    rest = rest.substr(0, rest.find('/'));
    if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

// The reward the reply names; none for a refusal or a reply that doesn't read.
std::optional<GiftInfo> ReadReply(const std::string& body) {
    // The body is Base64 around a JSON object. The parse is told not to throw, so broken text ends
    // as a non-object and is turned away by the check below.
    const std::string decoded = Tools::Base64Decode(body);
    if (decoded.empty()) return std::nullopt;
    const Json reply = Json::parse(decoded, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    GiftInfo info;
    if (auto it = reply.find("propType"); it != reply.end() && it->is_string())
        info.propType = it->get<std::string>();
    // "num" is a config ID, not an amount: "3" looks up row "3", and if that row's BuyNum is 500
    // the value becomes "500". A "num" sent as a JSON number is ignored.
    if (auto it = reply.find("num"); it != reply.end() && it->is_string()) {
        const IAP_Config* cfg = IAPManager::Catalogue();
        if (auto row = cfg ? cfg->GetCfgByID(it->get<std::string>()) : nullptr) {
            info.value = std::to_string(row->BuyNum);
            info.configId = row->ID;
        }
    }
    auto status = reply.find("status");
    if (status != reply.end() && status->is_string() && status->get<std::string>() == "-1")
        return std::nullopt;
    // Without a catalogue or a matching row there is no amount to grant, so the exchange counts as
    // failed even if the reply was not a refusal.
    if (info.value.empty()) return std::nullopt;
    return info;
}

}  // namespace

PurchaseSettings& PurchaseSettings::Get() {
    // Built once, on the first call. Callers get a reference to the one shared object, and
    // KorvaneGiftExchange reads the host from it anew for each exchange.
    static PurchaseSettings settings{GAME_GIFT_API_HOST, GAME_PAY_APP_ID, GAME_PAY_MERCHANT_KEY};
    return settings;
}

bool PurchaseSettings::IsAcceptedHost(const std::string& host) {
    if (host.rfind("https://", 0) == 0) return host.size() > 8;
    if (host.rfind("http://", 0) == 0) {
        const std::string name = HostOf(host, 7);
        return name == "127.0.0.1" || name == "localhost" || name == "[::1]";
    }
    return false;
}

std::string GiftInfo::ProductId() const {
    if (propType != "golds") return {};
    const IAP_Config* cfg = IAPManager::Catalogue();
    if (!cfg) return {};
    // The named ID counts only while the catalogue still has that row; otherwise the amount
    // decides, and among rows with equal BuyNum the first in Datas wins.
    if (!configId.empty() && cfg->GetCfgByID(configId)) return configId;
    const int amount = Korvane::Core::VexaExtensions::ToInt(value, 0);
    for (const auto& row : cfg->Datas)
        if (row->BuyNum == amount) return row->ID;
    return {};
}

void IAPManager::GiftExchange(const std::string& giftCode, GiftCallback giftCall) {
    if (Platform::IsEditor() || Platform::IsQvm()) {
        // The back-end is handed no callback, because the caller is answered below; passing it on
        // could answer twice.
        if (Platform::IsQvm() && iap) iap->GiftExchange(giftCode, nullptr);
        // In the editor the answer is row "2"'s reward; QVM builds have no exchange, and the
        // caller is told so rather than left waiting.
        std::optional<GiftInfo> info;
        if (Platform::IsEditor())
            if (auto row = GetIAPItemByID("2")) {
                info.emplace();
                info->value = std::to_string(row->BuyNum);
                info->configId = row->ID;
            }
        if (giftCall) giftCall(info);
        return;
    }
    KorvaneGiftExchange(giftCode, std::move(giftCall));
}

void IAPManager::KorvaneGiftExchange(const std::string& giftCode, GiftCallback giftCall) {
    // With a do-nothing callback in place, the paths below can call it without checking.
    if (!giftCall) giftCall = [](std::optional<GiftInfo>) {};
    if (giftCode.empty()) {
        giftCall(std::nullopt);
        return;
    }
    const std::string host = PurchaseSettings::Get().giftApiHost;
    if (!PurchaseSettings::IsAcceptedHost(host)) {
        Log::w("GiftExchange: the gift host is not an https address; no exchange");
        giftCall(std::nullopt);
        return;
    }
    // Shown only once the request is certain to be sent: the early returns above have nothing that
    // would hide it again.
    KVLoading::Show("Please Wait...");
    const std::string url =
        host + "/littlegametime.php?gameid=" + UrlEscape(giftCode) + "&exchange=yes";
    // The reply handler holds its own copy of the callback and not the manager, so it can run
    // after the manager is gone; ReadReply then finds no catalogue and the answer is none.
    Korvane::Core::HttpClient::Get(url, 10, [giftCall](Korvane::Core::HttpRet& ret) {
        KVLoading::Hide();
        if (!ret.isOk()) {
            Log::w("GiftExchange failed: " + ret.msg());
            giftCall(std::nullopt);
            return;
        }
        giftCall(ReadReply(ret.text()));
    });
}

}  // namespace K_SDK
