// The configuration records of the ad networks a plug-in can serve: app ids, ad unit ids and
// a few switches per network, shipped as text resources per platform and channel (see
// AdBase::GetConfig). Shipped values are public identifiers only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/json.h"

namespace K_SDK {

struct AdmobAsset {
    static constexpr std::string_view kName = "AdmobAsset";
    std::string AdMobAppId, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID;

    template <class V>
    void Visit(V&& v) {
        v("AdMobAppId", AdMobAppId), v("BannerCodeID", BannerCodeID);
        v("CubeCodeID", CubeCodeID), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID);
    }
};

struct FBAdAsset {
    static constexpr std::string_view kName = "FBAdAsset";
    std::string BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID;
    std::vector<std::string> TestDeviceID;  // none while unset
    std::string GameName, PackageName;

    template <class V>
    void Visit(V&& v) {
        v("BannerCodeID", BannerCodeID), v("CubeCodeID", CubeCodeID);
        v("InterteristalCodeID", InterteristalCodeID), v("RewardVideoCodeID", RewardVideoCodeID);
        v("TestDeviceID", TestDeviceID), v("GameName", GameName), v("PackageName", PackageName);
    }
};

struct GDTAdAsset {
    static constexpr std::string_view kName = "GDTAdAsset";
    std::string AdAppId, SplashCodeID, BannerCodeID, CubeCodeID, NativeExpressID,
        InterteristalCodeID, RewardVideoCodeID, GameName, PackageName;

    template <class V>
    void Visit(V&& v) {
        v("AdAppId", AdAppId), v("SplashCodeID", SplashCodeID), v("BannerCodeID", BannerCodeID);
        v("CubeCodeID", CubeCodeID), v("NativeExpressID", NativeExpressID);
        v("InterteristalCodeID", InterteristalCodeID), v("RewardVideoCodeID", RewardVideoCodeID);
        v("GameName", GameName), v("PackageName", PackageName);
    }
};

// The 233 mini-game platform.
struct M233Asset {
    static constexpr std::string_view kName = "M233Asset";
    std::string AdAppId;
    std::string InterteristalCodeID = "999000003";
    std::string RewardVideoCodeID = "999000000";
    std::string FullScreenVideoCodeID = "999000001";

    template <class V>
    void Visit(V&& v) {
        v("AdAppId", AdAppId), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID);
        v("FullScreenVideoCodeID", FullScreenVideoCodeID);
    }
};

struct M4399Asset {
    static constexpr std::string_view kName = "M4399Asset";
    std::string AdAppId, BannerCodeID, CubeCodeID, InterteristalCodeID, InterteristalCodeID2,
        RewardVideoCodeID, SplashCodeID, FullScreenVideoCodeID;

    template <class V>
    void Visit(V&& v) {
        v("AdAppId", AdAppId), v("BannerCodeID", BannerCodeID), v("CubeCodeID", CubeCodeID);
        v("InterteristalCodeID", InterteristalCodeID);
        v("InterteristalCodeID2", InterteristalCodeID2);
        v("RewardVideoCodeID", RewardVideoCodeID), v("SplashCodeID", SplashCodeID);
        v("FullScreenVideoCodeID", FullScreenVideoCodeID);
    }
};

struct MTGAdAsset {
    static constexpr std::string_view kName = "MTGAdAsset";
    std::string AdAppId, AppKey, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID,
        FullScreenVideoCodeID, SplashCodeID, GameName, PackageName;

    template <class V>
    void Visit(V&& v) {
        v("AdAppId", AdAppId), v("AppKey", AppKey), v("BannerCodeID", BannerCodeID);
        v("CubeCodeID", CubeCodeID), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID);
        v("FullScreenVideoCodeID", FullScreenVideoCodeID), v("SplashCodeID", SplashCodeID);
        v("GameName", GameName), v("PackageName", PackageName);
    }
};

// A publishing partner's network.
struct BreloADAsset {
    static constexpr std::string_view kName = "BreloADAsset";
    std::string UserId, AdAppId, AppKey;
    bool HaveInterteristalAd = false;
    bool HaveRecommendAd = false;
    std::string AdmobID;
    bool isCheckUmeng = true;
    std::string payTitle, GameName, PackageName;

    template <class V>
    void Visit(V&& v) {
        v("UserId", UserId), v("AdAppId", AdAppId), v("AppKey", AppKey);
        v("HaveInterteristalAd", HaveInterteristalAd), v("HaveRecommendAd", HaveRecommendAd);
        v("AdmobID", AdmobID), v("isCheckUmeng", isCheckUmeng), v("payTitle", payTitle);
        v("GameName", GameName), v("PackageName", PackageName);
    }
};

struct TTAdAsset {
    static constexpr std::string_view kName = "TTAdAsset";
    std::string AdAppId, AppName, BannerCodeID, CubeCodeID, InterteristalCodeID, RewardVideoCodeID,
        FullScreenVideoCodeID, SplashCodeID, FeedCodeID, GameName, PackageName;

    template <class V>
    void Visit(V&& v) {
        v("AdAppId", AdAppId), v("AppName", AppName), v("BannerCodeID", BannerCodeID);
        v("CubeCodeID", CubeCodeID), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID);
        v("FullScreenVideoCodeID", FullScreenVideoCodeID), v("SplashCodeID", SplashCodeID);
        v("FeedCodeID", FeedCodeID), v("GameName", GameName), v("PackageName", PackageName);
    }
};

struct VexaAdAsset {
    static constexpr std::string_view kName = "VexaAdAsset";
    std::string AdId;

    template <class V>
    void Visit(V&& v) {
        v("AdId", AdId);
    }
};

struct VungleAdAsset {
    static constexpr std::string_view kName = "VungleAdAsset";
    std::string AdId, DefaultID, RewardedID;

    template <class V>
    void Visit(V&& v) {
        v("AdId", AdId), v("DefaultID", DefaultID), v("RewardedID", RewardedID);
    }
};

struct ToBidCfg {
    std::string appId, InterteristalCodeID, RewardVideoCodeID, BannerCodeID, AdmobID, Name;

    template <class V>
    void Visit(V&& v) {
        v("appId", appId), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID), v("BannerCodeID", BannerCodeID);
        v("AdmobID", AdmobID), v("Name", Name);
    }
};

// A bidding mediation platform, per platform.
struct ToBidAsset {
    static constexpr std::string_view kName = "ToBidAsset";
    ToBidCfg android, ios;

    template <class V>
    void Visit(V&& v) {
        v("android", android), v("ios", ios);
    }
};

struct TopOnCfg {
    // The app key is a secret: it comes from the build (KORVANE_TOPON_APP_KEY), which has no
    // default, unless the asset carries one of its own.
    static std::string BuildAppKey();

    std::string appId;
    std::string appKey = BuildAppKey();
    std::string InterteristalCodeID, RewardVideoCodeID, BannerCodeID, AdmobID, Name;

    bool IsConfigured() const { return !appKey.empty(); }

    template <class V>
    void Visit(V&& v) {
        v("appId", appId), v("appKey", appKey), v("InterteristalCodeID", InterteristalCodeID);
        v("RewardVideoCodeID", RewardVideoCodeID), v("BannerCodeID", BannerCodeID);
        v("AdmobID", AdmobID), v("Name", Name);
    }
};

// A second mediation platform, per platform.
struct TopOnAsset {
    static constexpr std::string_view kName = "TopOnAsset";
    TopOnCfg android, ios;

    template <class V>
    void Visit(V&& v) {
        v("android", android), v("ios", ios);
    }
    // A warning for each platform left without an app key.
    void CheckConfigured() const;
};

// Reading and writing the records by field name.
class AdNetworkAssets {
  public:
    using Json = nlohmann::ordered_json;

    // The record from its JSON text: members of the wrong kind keep their defaults with a
    // warning naming the member, unknown members are ignored. None (logged) when the text is
    // not a JSON object.
    template <class A>
    static std::optional<A> Parse(std::string_view text) {
        Json j = Json::parse(text, nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            NotAnObject(A::kName);
            return std::nullopt;
        }
        A a;
        Read(j, a, A::kName);
        if constexpr (requires { a.CheckConfigured(); }) a.CheckConfigured();
        return a;
    }
    template <class A>
    static std::string ToJson(A& a) {
        return Write(a).dump();
    }

  private:
    template <class M>
    static constexpr bool IsRecord = requires(M& m) {
        m.Visit([](const char*, auto&) {});
    };

    template <class A>
    static void Read(const Json& j, A& a, std::string_view asset) {
        a.Visit([&](const char* key, auto& member) {
            using M = std::remove_reference_t<decltype(member)>;
            auto it = j.find(key);
            if (it == j.end()) return;
            if constexpr (IsRecord<M>) {
                if (it->is_object())
                    Read(*it, member, asset);
                else
                    WrongKind(asset, key);
            } else {
                try {
                    member = it->template get<M>();
                } catch (const nlohmann::json::exception&) {
                    WrongKind(asset, key);
                }
            }
        });
    }
    template <class A>
    static Json Write(A& a) {
        Json j = Json::object();
        a.Visit([&](const char* key, auto& member) {
            using M = std::remove_reference_t<decltype(member)>;
            if constexpr (IsRecord<M>)
                j[key] = Write(member);
            else
                j[key] = member;
        });
        return j;
    }
    static void NotAnObject(std::string_view asset);
    static void WrongKind(std::string_view asset, const char* key);
};

}  // namespace K_SDK
