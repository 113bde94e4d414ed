/*
 * Supplies the real-name ids and key, first from a bundled resource and then from the web API.
 * GetConfig reads the resource into a cache and fills gaps from AccountSettings. Install hooks
 * RequestSetting to start-up; a successful fetch goes to ApplyReply, which picks the row for this
 * game's netCfg and copies it into the static fields of Authentication. Paths that end without a
 * retry set isReqAuthenticationOk, which releases the waiting flow in AuthData.cpp.
 */
#include "accounts/AuthenticationAsset.h"

#include <algorithm>
#include <mutex>

#include "accounts/AccountSettings.h"
#include "accounts/AuthData.h"
#include "accounts/Authentication.h"
#include "core/DelayCallAction.h"
#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"

namespace K_SDK {

namespace {

using Korvane::Core::Json;

struct Cache {
    std::optional<AuthenticationAsset> asset;
    int failedRounds = 0;
};
Korvane::Core::RunLocal<Cache>& CacheOf() {
    static Korvane::Core::RunLocal<Cache> cache;
    return cache;
}

std::string Text(const Json& j, const char* key) {
    auto it = j.find(key);
    // A missing key and a value of another type both read as empty, so a bizId written as a JSON
    // number counts as absent.
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

std::optional<Json> LoadJson(std::string_view path) {
    auto text = Korvane::Core::LoadTextResource(path);
    if (!text) return std::nullopt;
    Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    return j;
}

bool Wanted() {
    // The order matters: the resource is loaded only when the channel needs the check and the
    // player has not yet passed it.
    return RealName::AuthData::IsUseAuthUser() && !RealName::Authentication_Flow::isAuth() &&
           AuthenticationAsset::GetConfig();
}

void Fetch(int attempt);

void Failed(int attempt) {
    // The first failure is retried at once; the second ends the round and sets a delay. The flow's
    // flag is not set here, so during retries its wait ends by its own time limit.
    if (attempt == 0) {
        Fetch(1);
        return;
    }
    Cache& cache = CacheOf().get();
    // Read before the count goes up, so the first failed round waits 3 seconds and the second 6.
    const float wait = AuthenticationAsset::RetryDelay(cache.failedRounds);
    ++cache.failedRounds;
    if (auto* delay = Korvane::Core::DelayCallAction::Instance())
        delay->DelayStart(wait, [] { AuthenticationAsset::RequestSetting(); });
}

void Fetch(int attempt) {
    const std::string host = AccountSettings::Get().webApiHost;
    if (!AccountSettings::IsAcceptedHost(host)) {
        engine::LogWarning("get_authentication_setting: the web API host is not https, skipped");
        // No retry is planned for a refused host, so the flow is released at once to go on with
        // the settings it has.
        RealName::Authentication_Flow::isReqAuthenticationOk() = true;
        return;
    }
    Korvane::Core::HttpClient::Get(
        host + "/api/get_authentication_setting.php", 10, [attempt](Korvane::Core::HttpRet& ret) {
            if (!ret.isOk()) {
                Failed(attempt);
                return;
            }
            CacheOf().get().failedRounds = 0;
            // The reply holds the service key: only its size is
            // written.
            if (Tools::IsDev())
                engine::LogInfo("==get_authentication_setting: <" +
                                std::to_string(ret.text().size()) + " bytes>");
            AuthenticationAsset::ApplyReply(ret.text());
        });
}

}  // namespace

const AuthenticationAsset* AuthenticationAsset::GetConfig() {
    Cache& cache = CacheOf().get();
    // The pointer leads into the cache and holds only until Reset. A missing resource is not
    // remembered, so each later call looks for it and warns again.
    if (cache.asset) return &*cache.asset;
    auto j = LoadJson(kResource);
    if (!j) {
        engine::LogWarning("未发现实名认证配置文件");
        return nullptr;
    }
    AuthenticationAsset a;
    if (auto it = j->find("netCfg"); it != j->end() && it->is_number_integer())
        a.netCfg = it->get<int>();
    a.appID = Text(*j, "appID");
    a.secretKey = Text(*j, "secretKey");
    a.bizId = Text(*j, "bizId");
    if (auto it = j->find("isTest"); it != j->end() && it->is_boolean()) a.isTest = it->get<bool>();
    a.appID_test = Text(*j, "appID_test");
    a.secretKey_test = Text(*j, "secretKey_test");
    a.bizId_test = Text(*j, "bizId_test");
    const AccountSettings& build = AccountSettings::Get();
    // Each empty field is filled on its own, so ids from the resource can be joined by a key from
    // the build. The test fields get no such fallback.
    if (a.appID.empty()) a.appID = build.appID;
    if (a.secretKey.empty()) a.secretKey = build.secretKey;
    if (a.bizId.empty()) a.bizId = build.bizId;
    cache.asset = std::move(a);
    return &*cache.asset;
}

void AuthenticationAsset::Reset() {
    // Clears the count of failed rounds too, so delays start again at 3 seconds. Ids already
    // copied into Authentication stay.
    CacheOf().get() = {};
}

std::string AuthenticationAsset::RowName(int netCfg) {
    switch (netCfg) {
        case 1:
            return "nv";
        case 2:
            return "pel";
        case 3:
            return "drs";
        case 4:
            return "wmb";
        case 99:
            return "universal";
        default:
            // An empty name makes ApplyReply take the first row of the reply.
            return {};
    }
}

float AuthenticationAsset::RetryDelay(int failedRounds) {
    float wait = 3.0f;
    // The waits run 3, 6, 12, 24, 48 and then 60, where 96 is cut to the limit. The loop stops
    // once 60 is reached, so a large count cannot overflow the float.
    for (int i = 0; i < failedRounds && wait < 60.0f; ++i)
        wait *= 2;
    return std::min(wait, 60.0f);
}

void AuthenticationAsset::Install() {
    static std::once_flag once;
    // A repeated install would otherwise add a second hook and send the request twice.
    std::call_once(once, [] {
        engine::TypeRegistry::Get().AddStartupHook(engine::StartupMoment::AfterSceneLoad,
                                                   "AuthenticationAsset.RequestSetting",
                                                   &AuthenticationAsset::RequestSetting);
    });
}

void AuthenticationAsset::RequestSetting() {
    if (!Wanted()) {
        RealName::Authentication_Flow::isReqAuthenticationOk() = true;
        return;
    }
    Fetch(0);
}

bool AuthenticationAsset::ApplyReply(const std::string& text) {
    auto& flow = RealName::Authentication_Flow::isReqAuthenticationOk();
    auto reply = RootName::Parse(text);
    if (!reply) {
        engine::LogWarning("get_authentication_setting: the reply does not read, settings kept");
        flow = true;
        return false;
    }
    const AuthenticationAsset* asset = GetConfig();
    const std::string wanted = RowName(asset ? asset->netCfg : 99);
    const DataItem* row = nullptr;
    // A known name must match exactly: if no row bears it, row stays null and the present settings
    // are kept, with no fallback to the first row.
    if (!wanted.empty()) {
        row = reply->GetByName(wanted);
    } else if (!reply->data.empty()) {
        row = &reply->data.front();
    }
    if (row) {
        // All three values are tested before the first is copied, so a bad row cannot leave a mix
        // of old and new. InitConfig then keeps them unless test mode is on.
        if (AccountSettings::IsHex32(row->appID) && AccountSettings::IsHex32(row->secretKey) &&
            AccountSettings::IsDigits(row->bizId)) {
            Korvane::Authentication::Authentication::appID = row->appID;
            Korvane::Authentication::Authentication::secretKey = row->secretKey;
            Korvane::Authentication::Authentication::bizId = row->bizId;
        } else {
            engine::LogWarning("get_authentication_setting: the row '" + row->name +
                               "' is not well formed, settings kept");
        }
    }
    // Set even when no row was applied. Likewise the true returned below says that the reply was
    // readable, not that ids changed.
    flow = true;
    RealName::Authentication_Flow::isUseSelf() = reply->selfAntiAddiction;
    return true;
}

const DataItem* RootName::GetByName(const std::string& name) const {
    // With duplicate names the first row wins. The pointer leads into data, so it must not outlive
    // this object.
    for (const DataItem& item : data)
        if (item.name == name) return &item;
    return nullptr;
}

std::optional<RootName> RootName::Parse(const std::string& text) {
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    RootName r;
    if (auto it = j.find("data"); it != j.end() && it->is_array()) {
        for (const Json& row : *it) {
            // Damaged rows are skipped one by one, and a missing list gives an empty one; only a
            // reply that is not a JSON object fails as a whole.
            if (!row.is_object()) continue;
            r.data.push_back({Text(row, "name"), Text(row, "appID"), Text(row, "secretKey"),
                              Text(row, "bizId")});
        }
    }
    if (auto it = j.find("selfAntiAddiction"); it != j.end() && it->is_boolean())
        r.selfAntiAddiction = it->get<bool>();
    return r;
}

std::string AntiAddictionAsset::getTapTapClientID() {
    if (auto j = LoadJson("AntiAddictionAsset")) {
        const std::string id = Text(*j, "taptapClientID");
        if (!id.empty()) return id;
    }
    // Reached when the resource is missing or its id is empty. The caller still gets an empty
    // string and goes on, so the alert is the only sign of the gap.
    Tools::ShowNativeAlert("Error", "没有在AntiAddictionAsset中配置TapTap ClinetID", "确定", "",
                           nullptr, nullptr);
    return {};
}

}  // namespace K_SDK
