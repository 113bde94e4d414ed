/*
 * Asks two Java helpers for the install referrer shortly after start-up on the Google Play channel
 * and turns their JSON answers into property maps. Each Parse refills one shared map and sends it
 * out through EventCenter. The Meta answer takes a longer path: the JSON inside utm_content yields
 * hex cipher text and nonce, these are decrypted, and the decrypted fields land in the map, while
 * failures go under one error key. That map is then copied into an InstallReferrerSend, which
 * after a delay logs one event and sends the entries as user properties once Firebase reports
 * ready.
 */
#include "analytics/InstallReferrer.h"

#include <cctype>
#include <mutex>
#include <stdexcept>

#include "analytics/AnalyticsGA.h"
#include "analytics/AnalyticsServices.h"
#include "core/DelayCallAction.h"
#include "core/EventCenter.h"
#include "core/RunLocal.h"
#include "core/TimeMgr.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"
#include "platform/java/bridge.h"

namespace K_SDK {

KORVANE_JSON_RECORD(FBInstallReferrerAsset, FB_Install_Referrer_Decryption_Key)

namespace {

using Korvane::Core::Json;

// The maps live here and not in the reader objects, so all instances of a reader share one map.
struct State {
    ReferrerMap googlePlay;
    ReferrerMap meta;
};

State& Run() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

// A JSON value as a property's text: strings as they are, anything else as its compact JSON.
std::string ValueText(const Json& value) {
    // dump() would put quotes around a string, so strings take the other branch. The string "abc"
    // gives abc, the number 5 gives 5, and a nested object stays JSON text.
    return value.is_string() ? value.get<std::string>() : value.dump();
}

// The first count characters of UTF-8 text, never splitting one.
std::string FirstCharacters(const std::string& text, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
        // Steps over a lead byte, then over its continuation bytes (bit pattern 10xxxxxx), so the
        // cut falls between code points. For "aé", three bytes long, a count of 1 returns one byte
        // and a count of 2 returns all three.
        ++at;
        while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
            ++at;
    }
    return text.substr(0, at);
}

bool OnAndroidDevice() {
    return Platform::IsAndroid() && !Platform::IsEditor();
}

// A per-frame task that, once more than delay seconds of game time have passed, asks Java.
void AfterDelay(float delay, void (*ask)(), const char* who) {
    auto* timeMgr = Korvane::Core::TimeMgr::Instance();
    if (!timeMgr) return;
    // The total sits behind a shared pointer because the lambda is not mutable and could not
    // change a float captured by value; copies of the lambda also go on counting the same total.
    auto elapsed = std::make_shared<float>(0.0f);
    timeMgr->ActionUpdate([elapsed, delay, ask, who](float dt) {
        *elapsed += dt;
        // The comparison is strict: with a delay of 1.0 and frames of 0.25 s, the fourth frame
        // reaches exactly 1.0 and still waits, and the fifth asks.
        if (*elapsed <= delay) return false;
        try {
            ask();
        } catch (const std::exception& e) {
            engine::LogWarning(std::string(who) + ": " + e.what());
        }
        // Also reached after a caught exception, so a failed request is logged once and the task
        // still reports itself finished.
        return true;
    });
}

void AskJava(const char* className, const java::Args& args) {
    std::shared_ptr<java::Object> helper = java::New(className);
    // Releases the Java object on the way out even when the Init call throws; the exception then
    // travels on to the catch in AfterDelay. It is declared after helper, so it is destroyed
    // first, while helper still holds the object.
    struct Release {
        java::Object* object;
        ~Release() { object->Release(); }
    } release{helper.get()};
    helper->CallValue("Init", args);
}

void Publish(Korvane::Core::EventCenterName name, const ReferrerMap& map) {
    Korvane::Core::EventCenter::SendEvent(name, map);
}

}  // namespace

// ---- FBInstallReferrerAsset ----

std::optional<FBInstallReferrerAsset> FBInstallReferrerAsset::GetConfig() {
    std::optional<std::string> text = Korvane::Core::LoadTextResource(kName);
    if (!text) return std::nullopt;
    auto asset = Korvane::Core::JsonUtil::FromJson<FBInstallReferrerAsset>(*text, kName);
    if (!asset) {
        engine::LogError("FBInstallReferrerAsset cannot be read, ignored");
        return std::nullopt;
    }
    // A key in the record wins over the one from the build's settings. Both may be empty, so
    // callers must still check the key, as DecryptInto does.
    if (asset->FB_Install_Referrer_Decryption_Key.empty())
        asset->FB_Install_Referrer_Decryption_Key = AnalyticsSettings::Get().fbInstallReferrerKey;
    return asset;
}

// ---- Google Play ----

ReferrerMap& GooglePlayInstallReferrer::dicProperty() {
    // A live reference, not a snapshot: the next non-empty answer clears and refills the same map.
    return Run().googlePlay;
}

void GooglePlayInstallReferrer::i(const std::string& text) {
    engine::LogInfo("==[<color=#FF1493>InstallReferrer</color>]==" + text);
}

void GooglePlayInstallReferrer::e(const std::string& text) {
    engine::LogError("==[<color=#FF1493>InstallReferrer</color>]==" + text);
}

void GooglePlayInstallReferrer::Init() {
    AfterDelay(kStartDelay, &GooglePlayInstallReferrer::GetInstallReferrer,
               "GooglePlayInstallReferrer");
}

void GooglePlayInstallReferrer::GetInstallReferrer() {
    if (!OnAndroidDevice()) return;
    AskJava(kJavaClass, {});
}

void GooglePlayInstallReferrer::Parse(const std::string& referrer) {
    i("GooglePlayInstallReferrer->Parse:" + referrer);
    // Returns before the clear, so an empty answer leaves the previous fields in place and
    // publishes nothing.
    if (referrer.empty()) return;
    ReferrerMap& map = dicProperty();
    map.clear();
    // With exceptions switched off, unreadable text yields a discarded value, which is no object.
    // The map then stays empty and is still published.
    const Json parsed = Json::parse(referrer, nullptr, false);
    if (parsed.is_object()) {
        for (const auto& [name, value] : parsed.items()) {
            // Drops entries that cannot become a property: {"a":1,"b":null,"":"x"} leaves a single
            // entry, a with the text 1.
            if (name.empty() || value.is_null()) continue;
            const std::string text = ValueText(value);
            map[name] = text;
            i("===GooglePlay InstallReferrer Parse key:" + name + " value:" + text);
        }
    }
    Publish(Korvane::Core::EventCenterName::InstallReferrer_gp, map);
}

// ---- Meta ----

ReferrerMap& MetaInstallReferrer::dicProperty() {
    return Run().meta;
}

void MetaInstallReferrer::i(const std::string& text) {
    engine::LogInfo("==[<color=#FF1493>MetaInstallReferrer</color>]==" + text);
}

void MetaInstallReferrer::e(const std::string& text) {
    engine::LogError("==[<color=#FF1493>MetaInstallReferrer</color>]==" + text);
}

void MetaInstallReferrer::Init() {
    AfterDelay(kStartDelay, &MetaInstallReferrer::GetInstallReferrer, "MetaInstallReferrer");
}

void MetaInstallReferrer::GetInstallReferrer() {
    if (!OnAndroidDevice()) return;
    // The app id comes from a callback that may not be set; an unset one counts as an empty id,
    // and Java is then not asked.
    const auto& fbAppId = AnalyticsServices::Get().fbAppId;
    const std::string appId = fbAppId ? fbAppId() : std::string();
    if (appId.empty()) {
        engine::LogWarning("FbId Is Null Skip Init MetaInstallReferrer");
        return;
    }
    AskJava(kJavaClass, {appId});
}

std::vector<std::uint8_t> MetaInstallReferrer::HexStringToBytes(const std::string& hex) {
    // Checked ahead of decoding so that the message can give the length: "0a1" throws here, while
    // "0aFF" becomes the bytes 10 and 255. DecryptInto lets these exceptions pass up to Parse.
    if (hex.size() % 2 != 0)
        throw std::invalid_argument("Hex string must have an even length.  string length:" +
                                    std::to_string(hex.size()));
    std::optional<crypto::Bytes> bytes = crypto::HexDecode(hex);
    if (!bytes) throw std::invalid_argument("Hex string holds a character that is no hex digit");
    return *bytes;
}

std::optional<std::vector<std::uint8_t>> MetaInstallReferrer::Decrypt(
    const std::vector<std::uint8_t>& ciphertext, const std::vector<std::uint8_t>& nonce,
    const std::vector<std::uint8_t>& key) {
    // The order of arguments differs from this method's own (cipher text, nonce, key). All are
    // byte vectors, so a swapped pair would compile and show up just as a failed decryption.
    std::optional<crypto::Bytes> plain = crypto::AesGcmDecrypt(key, nonce, ciphertext);
    if (!plain) e("AES-GCM: the key, nonce or tag does not verify");
    return plain;
}

void MetaInstallReferrer::Parse(const std::string& referrer) {
    i("MetaInstallReferrer->Parse:" + referrer);
    ReferrerMap& map = dicProperty();
    // One answer's fields only: an earlier answer's error or fields must not linger.
    map.clear();
    const Json parsed = Json::parse(referrer, nullptr, false);
    // Text that is not JSON is taken as an error message and stored as it came: an answer of not
    // ready is published as InstallReferrerError with the value not ready.
    if (parsed.is_discarded()) {
        if (referrer.empty()) i("=== referrer is null");
        map[kErrorKey] = referrer.empty() ? "referrer is null" : referrer;
        Publish(Korvane::Core::EventCenterName::InstallReferrer, map);
        return;
    }
    // The outer fields are gathered apart from the shared map, because utm_content is the one used
    // further on and the others are not published.
    ReferrerMap fields;
    if (!parsed.is_object()) return;
    for (const auto& [name, value] : parsed.items()) {
        if (!value.is_string()) return;
        fields[name] = value.get<std::string>();
    }
    auto utm = fields.find("utm_content");
    if (utm == fields.end()) {
        map[kErrorKey] = "utm_content is null";
        Publish(Korvane::Core::EventCenterName::InstallReferrer, map);
        i("MetaInstallReferrer->Parse utm_content.Contains() false");
        AnalyticsGA::OnEvent("MetaInstallReferrer", {{"not_utm_content", std::string("1")}});
        return;
    }
    try {
        // Both stay empty when extraction finds nothing, and DecryptInto checks for that before it
        // uses them.
        std::string cipher, nonce;
        ExtractUtmContent(utm->second, cipher, nonce);
        DecryptInto(cipher, nonce);
    } catch (const std::exception& ex) {
        // Hostile text from an install link: recorded as this answer's error, and the answer
        // is published as every other failure is.
        e(std::string("MetaInstallReferrer->Parse Error ") + ex.what());
        map[kErrorKey] = ex.what();
    }
    // Must be owned by a shared_ptr, since SetInstallReferrerInfo calls shared_from_this; the
    // delayed callback then keeps the object alive after this method returns. Errors met from
    // utm_content onward are forwarded too, whereas an answer that is not JSON or lacks
    // utm_content has returned earlier and is published without being forwarded.
    auto send = std::make_shared<InstallReferrerSend>();
    send->SetInstallReferrerInfo(map);
    Publish(Korvane::Core::EventCenterName::InstallReferrer, map);
}

void MetaInstallReferrer::ExtractUtmContent(const std::string& utmContent, std::string& cipher,
                                            std::string& nonce) {
    // The field's value is itself JSON text, hence a second parse. The expected shape is
    // {"source":{"data":"...","nonce":"..."}}, with both inner values in hex.
    const Json content = Json::parse(utmContent, nullptr, false);
    if (!content.is_object()) {
        dicProperty()[kErrorKey] = "utm_content not have data and nonce";
        e("MetaInstallReferrer->utm_content Json.Deserialize Error");
        return;
    }
    auto source = content.find("source");
    // Records nothing itself: the outputs stay empty, and DecryptInto enters the error.
    if (source == content.end()) return;
    if (source->is_object() && source->contains("data") && source->contains("nonce")) {
        cipher = ValueText((*source)["data"]);
        nonce = ValueText((*source)["nonce"]);
        return;
    }
    e("MetaInstallReferrer->utm_content not have data and nonce");
    dicProperty()[kErrorKey] = "utm_content not have data and nonce";
}

void MetaInstallReferrer::DecryptInto(const std::string& cipher, const std::string& nonce) {
    ReferrerMap& map = dicProperty();
    if (cipher.empty() || nonce.empty()) {
        map[kErrorKey] = "cipher or nonce is null";
        e("MetaInstallReferrer->Parse cipher Or nonce is NULL");
        return;
    }
    const std::optional<FBInstallReferrerAsset> asset = FBInstallReferrerAsset::GetConfig();
    if (!asset || asset->FB_Install_Referrer_Decryption_Key.empty()) {
        e("===未配置 FB_Install_Referrer_Decryption_Key");
        map[kErrorKey] = "未配置 FB_Install_Referrer_Decryption_Key";
        return;
    }
    // Each of these conversions throws on malformed hex. Parse catches that and stores the
    // exception's text as the error, so no partial fields reach the map.
    const auto key = HexStringToBytes(asset->FB_Install_Referrer_Decryption_Key);
    const auto iv = HexStringToBytes(nonce);
    const auto data = HexStringToBytes(cipher);
    const std::optional<std::vector<std::uint8_t>> plain = Decrypt(data, iv, key);
    // The two error texts tell the cases apart: "Decrypt Error 2" means the decryption itself
    // failed and also sends an analytics event, while "Decrypt Error" means it succeeded but gave
    // no text.
    if (!plain) {
        e("MetaInstallReferrer->Decrypt Error");
        map[kErrorKey] = "Decrypt Error 2";
        AnalyticsGA::OnEvent("MetaInstallReferrer", {{"DecryptError", std::string("1")}});
        return;
    }
    const std::string text = crypto::ToText(*plain);
    if (text.empty()) {
        e("MetaInstallReferrer->Decrypt Error 1");
        map[kErrorKey] = "Decrypt Error";
        return;
    }
    const Json fields = Json::parse(text, nullptr, false);
    if (!fields.is_object()) return;
    // Decrypted fields go straight into the shared map under their own names, by the same rules as
    // in the Google Play parser.
    for (const auto& [name, value] : fields.items()) {
        if (name.empty() || value.is_null()) continue;
        const std::string valueText = ValueText(value);
        map[name] = valueText;
        i("===InstallReferrer Parse key:" + name + " value:" + valueText);
    }
}

// ---- optional analytics libraries ----

namespace {

struct Sinks {
    std::mutex lock;
    std::map<std::string, std::shared_ptr<AnalyticsSink>> byName;
};

// Built on first use, so a library may register itself during static initialisation without
// depending on the order of source files.
Sinks& SinkRegistry() {
    static Sinks sinks;
    return sinks;
}

}  // namespace

void AnalyticsSinks::Register(const std::string& name, std::shared_ptr<AnalyticsSink> sink) {
    std::lock_guard guard(SinkRegistry().lock);
    // A second registration under the same name replaces the first.
    SinkRegistry().byName[name] = std::move(sink);
}

void AnalyticsSinks::Unregister(const std::string& name) {
    std::lock_guard guard(SinkRegistry().lock);
    SinkRegistry().byName.erase(name);
}

std::shared_ptr<AnalyticsSink> AnalyticsSinks::Find(const std::string& name) {
    std::lock_guard guard(SinkRegistry().lock);
    auto it = SinkRegistry().byName.find(name);
    // The shared_ptr is copied while the lock is held, so a sink in use by a caller survives an
    // Unregister from elsewhere.
    return it == SinkRegistry().byName.end() ? nullptr : it->second;
}

// ---- forwarding ----

void InstallReferrerSend::SetInstallReferrerInfo(const ReferrerMap& map) {
    // A copy, because the shared map may be cleared by another answer before the delay has run
    // out.
    dic = map;
    auto* host = Korvane::Core::DelayCallAction::Instance();
    if (!host) return;
    // Capturing the shared pointer keeps this object alive until the callback runs; a bare this
    // would dangle once Parse has dropped its own pointer.
    host->DelayStart(kSendDelay, [self = shared_from_this()] { self->SendUserProperty(); });
}

void InstallReferrerSend::SendUserProperty() {
    engine::LogInfo("===SendUserProperty");
    if (auto* host = Korvane::Core::DelayCallAction::Instance())
        host->AddCoroutine(kRoutineName, SendUserPropertyRoutine(shared_from_this()));
    // The event goes out at once with the whole map and does not wait for the Firebase ready
    // check; that wait applies to the user properties in the routine.
    OnEvent("install_referrer", dic);
}

// Static, with the owner passed by value, so that the coroutine's frame holds a share of the
// object across its suspensions.
engine::Routine InstallReferrerSend::SendUserPropertyRoutine(
    std::shared_ptr<InstallReferrerSend> self) {
    auto firebaseReady = [] {
        // Looked up anew on each poll, so a ready callback installed later is still noticed; until
        // then the answer is not ready.
        const auto& ready = AnalyticsServices::Get().isFirebaseInitSuc;
        return ready && ready();
    };
    engine::LogInfo(std::string("===isFirebaseInitSuc") + (firebaseReady() ? "True" : "False"));
    // There is no time limit: if Firebase never becomes ready, no user property is sent.
    co_await engine::WaitUntil(firebaseReady);
    for (const auto& [name, value] : self->dic) {
        SetUserProperty(name, value);
        // Spaces the properties out: four entries are sent at about 0, 0.5, 1.0 and 1.5 s after
        // Firebase is ready.
        co_await engine::WaitForSeconds(kPropertyInterval);
    }
}

void InstallReferrerSend::SetUserProperty(const std::string& key, const std::string& value) {
    std::shared_ptr<AnalyticsSink> sink = AnalyticsSinks::Find(AnalyticsSinks::kFirebase);
    if (!sink) {
        engine::LogWarning("GooglePlayInstallReferrer-> assmbly is null");
        return;
    }
    // Firebase Analytics allows 24 characters in a property name and 36 in a value. The prefix
    // takes three, leaving 21 for the key: campaign_group_identifier becomes
    // at_campaign_group_identi. Keys that agree in their first 21 characters therefore end up as
    // the same property.
    const std::string name = FirstCharacters("at_" + key, 24);
    sink->SetUserProperty(name, FirstCharacters(value, 36));
    engine::LogInfo("===Firebase SetUserProperty key:" + name + " value:" + value);
}

void InstallReferrerSend::OnEvent(const std::string& actionId, const ReferrerMap& parameters) {
    std::shared_ptr<AnalyticsSink> sink = AnalyticsSinks::Find(AnalyticsSinks::kFirebase);
    if (!sink) {
        engine::LogError("FirebaseAnalytics or Parameter type not found.");
        return;
    }
    sink->LogEvent(actionId, parameters);
    engine::LogInfo("Successfully called LogEvent using reflection.");
}

// ---- start-up ----

void InstallReferrerStart::OnAfterSceneLoad() {
    if (Tools::Channel() != ChannelID::GooglePlay) return;
    // Each reader runs on its own timer, 1.0 s here and 1.2 s for Meta, so neither waits for the
    // other's answer.
    GooglePlayInstallReferrer::Init();
    MetaInstallReferrer::Init();
}

}  // namespace K_SDK
