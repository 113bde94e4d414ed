/*
 * Shows a picture advert as a popup with a download link. OpenSelfAD checks its arguments and
 * waits for authentication where needed; Opening then starts the picture download and a delayed
 * CreatePopup, which fills the popup through SetData. Start reads the address SetData stored, so
 * SetData has to run first. LoadTexture takes the picture from the cache or waits for its fetch.
 * Shows and clicks are reported both to analytics and to the event centre.
 */
#include "ads/Pop_SelfAD.h"

#include <any>
#include <memory>
#include <mutex>

#include "ads/Pop_SelfADCache.h"
#include "analytics/TalkingDataGA.h"
#include "core/DelayCallAction.h"
#include "core/EventCenter.h"
#include "facade/Authentication_Flow.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"

namespace {

void OnEvent(const std::string& eventId, const std::map<std::string, std::string>& parameters) {
    if (const auto& onEvent = Pop_SelfAD::Services::Get().onEvent) {
        onEvent(eventId, parameters);
        return;
    }
    K_SDK::AnalyticsParameters values;
    for (const auto& [name, value] : parameters)
        values.emplace(name, value);
    K_SDK::TalkingDataGA::OnEvent(eventId, values);
}

// "https://host/a/promo_7.png?v=2" gives "promo_7".
std::string PictureKey(std::string_view url) {
    url = url.substr(0, url.find_first_of("?#"));
    if (auto slash = url.rfind('/'); slash != std::string_view::npos) url = url.substr(slash + 1);
    // With dot > 0 a name such as ".png" is kept whole rather than becoming empty.
    if (auto dot = url.rfind('.'); dot != std::string_view::npos && dot > 0)
        url = url.substr(0, dot);
    return std::string(url);
}

}  // namespace

Pop_SelfAD::Services& Pop_SelfAD::Services::Get() {
    static Services services;
    return services;
}

void Pop_SelfAD::Describe(engine::ClassBuilder<Pop_SelfAD>& c) {
    c.field("m_AppName", &Pop_SelfAD::m_AppName);
    c.field("m_AdImage", &Pop_SelfAD::m_AdImage);
    c.field("m_DownUrl", &Pop_SelfAD::m_DownUrl);
    c.field("m_AdImageUrl", &Pop_SelfAD::m_AdImageUrl);
    c.handler("Btn_DownApp", &Pop_SelfAD::Btn_DownApp);
    c.handler("Btn_Close", &Pop_SelfAD::Btn_Close);
}

void Pop_SelfAD::Install() {
    static std::once_flag once;
    std::call_once(once, [] { engine::TypeRegistry::Get().Register<Pop_SelfAD>(); });
}

// With no isAuth set the player counts as authenticated; otherwise OpenSelfAD would wait without
// end.
bool Pop_SelfAD::IsAuth() {
    const auto& isAuth = Services::Get().isAuth;
    return !isAuth || isAuth();
}

void Pop_SelfAD::OpenSelfAD(const std::string& AppName, const std::string& ImageUrl,
                            const std::string& DownUrl) {
    if (AppName.empty() || ImageUrl.empty() || DownUrl.empty()) return;
    // A picture or link of another scheme (file:, intent:, an app's own) could reach local
    // files or other apps: only web pages over TLS are offered.
    if (!SelfADPictureCache::IsHttpsUrl(ImageUrl) || !SelfADPictureCache::IsHttpsUrl(DownUrl)) {
        engine::LogWarning("Pop_SelfAD: picture or download address is not https; not shown");
        return;
    }
    auto* host = Korvane::Core::DelayCallAction::Instance();
    if (!host) return;
    if (IsAuth()) {
        Opening(AppName, ImageUrl, DownUrl);
        return;
    }
    engine::StartRoutine(host, WaitAuthThenOpen(AppName, ImageUrl, DownUrl));
}

// The strings are taken by value because the coroutine can outlive the caller's; references could
// dangle after the first wait. The wait has no time limit.
engine::Routine Pop_SelfAD::WaitAuthThenOpen(std::string AppName, std::string ImageUrl,
                                             std::string DownUrl) {
    auto done = [] { return IsAuth(); };
    co_await engine::WaitUntil(done);
    Opening(AppName, ImageUrl, DownUrl);
}

void Pop_SelfAD::Opening(const std::string& AppName, const std::string& ImageUrl,
                         const std::string& DownUrl) {
    auto* host = Korvane::Core::DelayCallAction::Instance();
    if (!host) return;
    // The lambda copies the strings because it runs after this call has returned. CacheImage
    // starts now, so the download has the whole delay as a head start.
    host->DelayStart(kOpenDelay,
                     [AppName, ImageUrl, DownUrl] { CreatePopup(AppName, ImageUrl, DownUrl); });
    CacheImage(ImageUrl);
}

void Pop_SelfAD::CreatePopup(const std::string& AppName, const std::string& ImageUrl,
                             const std::string& DownUrl) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(kTemplate);
    if (!tpl) {
        engine::LogError("Pop_SelfAD: no template " + std::string(kTemplate));
        return;
    }
    engine::SceneObject* object = engine::Instantiate(tpl);
    auto* pop = object ? object->GetComponent<Pop_SelfAD>() : nullptr;
    if (!pop) {
        engine::LogError("Pop_SelfAD: the template has no Pop_SelfAD");
        // Removes the instance just made, which would otherwise stay in the scene with nothing to
        // fill or close it.
        if (object) engine::Destroy(object);
        return;
    }
    K_SDK::Authentication_Flow::AddChild(object->transform(), true);
    pop->SetData(AppName, ImageUrl, DownUrl);
}

void Pop_SelfAD::SetData(const std::string& AppName, const std::string& ImageUrl,
                         const std::string& DownUrl) {
    if (m_AppName) m_AppName->set_text(AppName);
    m_DownUrl = DownUrl;
    m_AdImageUrl = ImageUrl;
    // Sent before the picture is on screen, so it counts popups opened, even where the picture
    // fails to load.
    OnEvent("onSelfAdShow", {{"参数", "1"}});
    Korvane::Core::EventCenter::SendEvent("onSelfAdShow");
}

void Pop_SelfAD::Start() {
    engine::StartRoutine(this, LoadTexture(m_AdImageUrl));
}

void Pop_SelfAD::CacheImage(const std::string& url) {
    if (SelfADPictureCache::ReadCached(url)) return;
    SelfADPictureCache::Request(url);
}

// The fetch is held by shared_ptr across the wait, so it stays alive until its result is read. If
// it ends with no texture, the image is left as it was.
engine::Routine Pop_SelfAD::LoadTexture(std::string url) {
    if (url.empty()) co_return;
    std::shared_ptr<engine::Texture2D> texture = SelfADPictureCache::ReadCached(url);
    if (!texture) {
        std::shared_ptr<SelfADPictureCache::Fetch> fetch = SelfADPictureCache::Request(url);
        auto fetched = [fetch] { return fetch->done; };
        co_await engine::WaitUntil(fetched);
        texture = fetch->texture;
    }
    if (texture) ShowPicture(texture);
}

void Pop_SelfAD::ShowPicture(const std::shared_ptr<engine::Texture2D>& texture) {
    if (!m_AdImage) return;
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = texture;
    // The rect covers the whole texture: 640 by 360 gives {0, 0, 640, 360}.
    sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    sprite->pivot = {0.5f, 0.5f};
    m_AdImage->sprite = sprite;
    m_AdImage->set_color({1, 1, 1, 1});
}

void Pop_SelfAD::Btn_DownApp() {
    // Checked again here because m_DownUrl is also a registered field and may hold a value that
    // did not pass through OpenSelfAD.
    if (!SelfADPictureCache::IsHttpsUrl(m_DownUrl)) {
        engine::LogWarning("Pop_SelfAD: download address is not https; not opened");
        return;
    }
    engine::Application::OpenURL(m_DownUrl);
    const std::string key = PictureKey(m_AdImageUrl);
    // The picture's key is the parameter name, not its value: promo_7.png is reported as
    // {"promo_7", "1"}.
    OnEvent("onSelfAdClick", {{key, "1"}});
    Korvane::Core::EventCenter::SendEvent("onSelfAdClick", key);
}

void Pop_SelfAD::Btn_Close() {
    K_SDK::Authentication_Flow::RemoveChild(transform());
}
