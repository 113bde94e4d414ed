// Where the self-promotion entry comes from: the remote configuration on the Google Play and
// English iOS channels, the maker's web API elsewhere. An entry is kept only when it names
// this app's package, and then opens the popup.
#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "core/json_util.h"
#include "facade/KorvaneWebServices.h"
#include "platform/engine/routine.h"

struct SelfADInfo {
    std::string systemLanguage;
    std::string AppName;
    std::string ImageUrl;
};
KORVANE_JSON_RECORD(SelfADInfo, systemLanguage, AppName, ImageUrl)

struct SelfADCfg {
    std::string ID;
    std::string packageName;
    std::string DownUrl;
    std::vector<SelfADInfo> I18N;

    // The record for the device's language, else the first, else none.
    const SelfADInfo* GetInfo() const;
};
KORVANE_JSON_RECORD(SelfADCfg, ID, packageName, DownUrl, I18N)

struct SelfADCfgs {
    std::vector<SelfADCfg> data;

    // (AppName, ImageUrl, DownUrl) of the last entry naming this app; empty texts otherwise.
    std::tuple<std::string, std::string, std::string> GetInfo() const;
};
KORVANE_JSON_RECORD(SelfADCfgs, data)

class SelfADRequest {
  public:
    static constexpr const char* kRemoteKey = "Self_AD";

    // What the request asks of the services beside it, filled in at start-up. Empty: the
    // remote configuration never completes a fetch and reads empty, and the player is not
    // taken as an English one.
    struct Services {
        std::function<bool()> isFetchComplete;
        std::function<std::string(const std::string& key)> remoteString;
        std::function<bool()> isEn;
        K_SDK::WebServiceSettings web;
        static Services& Get();
    };

    static void Init();
    static void FirebaseRequest();
    static void UrlRequest();

    // The app's package name, as entries name it.
    static std::string PackageName();
    // Whether a comma-separated list holds the name exactly.
    static bool NamesPackage(const std::string& list, const std::string& name);

  private:
    static engine::Routine IFirebaseRequest();
};
