/*
 * Finds the promotion entry meant for this app and hands its name, picture address and download
 * address to Pop_SelfAD::OpenSelfAD. Init picks the route by channel: a coroutine that waits for
 * the remote configuration and searches a list of entries, or a web request whose answer is a
 * single entry. Both compare packages through NamesPackage, but only the list carries texts per
 * language. A failed fetch, unreadable text or an entry for another package ends without a popup.
 */
#include "ads/Pop_SelfADRequest.h"

#include "ads/Pop_SelfAD.h"
#include "core/DelayCallAction.h"
#include "core/hooks.h"
#include "core/log.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "platform/engine/application.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

// The names must be equal character for character. The result points into I18N, so it is valid
// only while this entry lives and its list is unchanged.
const SelfADInfo* SelfADCfg::GetInfo() const {
    if (I18N.empty()) return nullptr;
    const std::string language = engine::SystemLanguageName(engine::Application::systemLanguage());
    for (const SelfADInfo& info : I18N)
        if (info.systemLanguage == language) return &info;
    return &I18N.front();
}

std::tuple<std::string, std::string, std::string> SelfADCfgs::GetInfo() const {
    std::string AppName, ImageUrl, DownUrl;
    const std::string package = SelfADRequest::PackageName();
    for (const SelfADCfg& cfg : data) {
        if (!SelfADRequest::NamesPackage(cfg.packageName, package)) continue;
        DownUrl = cfg.DownUrl;
        if (const SelfADInfo* info = cfg.GetInfo()) {
            AppName = info->AppName;
            ImageUrl = info->ImageUrl;
        }
    }
    // With no matching entry all three are empty, which OpenSelfAD takes as nothing to show.
    return {AppName, ImageUrl, DownUrl};
}

SelfADRequest::Services& SelfADRequest::Services::Get() {
    static Services services;
    return services;
}

// The core hook, when set, takes precedence over the identifier the engine reports.
std::string SelfADRequest::PackageName() {
    const auto& hook = Korvane::Core::CoreHooks::Get().packageName;
    return hook ? hook() : engine::Application::identifier();
}

// Compares piece by piece without trimming, so a space after a comma counts as part of the name.
// For "com.a,com.b" and "com.b", the piece at 0 differs, start moves to 6, and the last piece
// matches. A part of a name, such as "com", does not match.
bool SelfADRequest::NamesPackage(const std::string& list, const std::string& name) {
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        if (list.compare(start, comma == std::string::npos ? std::string::npos : comma - start,
                         name) == 0)
            return true;
        if (comma == std::string::npos) return false;
        start = comma + 1;
    }
}

void SelfADRequest::Init() {
    const K_SDK::ChannelID channel = K_SDK::Tools::GetChannelID();
    if (channel == K_SDK::ChannelID::GooglePlay || channel == K_SDK::ChannelID::IOS_EN)
        FirebaseRequest();
    else
        UrlRequest();
}

void SelfADRequest::FirebaseRequest() {
    // The coroutine runs on this host; without one, nothing is requested.
    if (auto* host = Korvane::Core::DelayCallAction::Instance())
        engine::StartRoutine(host, IFirebaseRequest());
}

engine::Routine SelfADRequest::IFirebaseRequest() {
    // Looks the hook up anew at each check, so one filled in after the wait began is still
    // noticed. While it is empty the wait goes on.
    auto complete = [] {
        const auto& done = Services::Get().isFetchComplete;
        return done && done();
    };
    // The text is read only after the fetch completes; read earlier, it might not yet hold the
    // fetched values.
    co_await engine::WaitUntil(complete);
    const auto& read = Services::Get().remoteString;
    const std::string text = read ? read(kRemoteKey) : std::string();
    if (text.empty()) co_return;
    K_SDK::Log::i("Self_AD:" + text);
    auto cfgs = Korvane::Core::JsonUtil::FromJson<SelfADCfgs>(text);
    if (!cfgs) co_return;
    auto [AppName, ImageUrl, DownUrl] = cfgs->GetInfo();
    Pop_SelfAD::OpenSelfAD(AppName, ImageUrl, DownUrl);
}

void SelfADRequest::UrlRequest() {
    const Services& services = Services::Get();
    if (services.isEn && services.isEn()) return;
    if (!K_SDK::KorvaneWebServices::IsSecure(services.web.cnHost)) {
        engine::LogError("SelfADRequest: the web API host is not https; no request");
        return;
    }
    Korvane::Core::HttpClient::Get(
        K_SDK::KorvaneWebServices::SelfPromotionUrl(services.web), [](Korvane::Core::HttpRet& ret) {
            if (!ret.isOk()) return;
            // The false turns parse exceptions off; malformed text comes back as a discarded
            // value, which the next line tests.
            auto j = nlohmann::json::parse(ret.text(), nullptr, false);
            if (j.is_discarded() || !j.is_object()) return;
            // A missing key or a value that is not a string reads as empty, so an incomplete
            // answer cannot throw here.
            auto text = [&j](const char* key) {
                auto it = j.find(key);
                return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
            };
            if (!NamesPackage(text("packageName"), PackageName())) return;
            Pop_SelfAD::OpenSelfAD(text("AppName"), text("ImageUrl"), text("DownUrl"));
        });
}
