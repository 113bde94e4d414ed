// The real-name service's settings: the configuration asset shipped with the app, the reply of
// the maker's settings endpoint, and the fetch after the first scene load that fills the
// client's ids from it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace K_SDK {

class AuthenticationAsset {
  public:
    enum class GameTag { Nuvra = 1, Pelko = 2, Drosk = 3, Wimba = 4, Universal = 99 };
    static constexpr const char* kResource = "AuthenticationAsset";

    int netCfg = 99;
    // Empty in the shipped asset: the build's settings stand in for them.
    std::string appID;
    std::string secretKey;
    std::string bizId;
    bool isTest = false;
    std::string appID_test;
    std::string secretKey_test;
    std::string bizId_test;

    // The cached asset once found; otherwise loads it ("未发现实名认证配置文件" when missing,
    // and the next call tries again).
    static const AuthenticationAsset* GetConfig();
    // Forgets the cached asset (a new run reads it afresh).
    static void Reset();
    // The reply's row name of a tag; empty for a value outside the table.
    static std::string RowName(int netCfg);

    // Registers the settings fetch to run after the first scene load, once per process.
    static void Install();
    // The fetch's steps; public for the start-up hook.
    static void RequestSetting();
    // Applies a settings reply: the row netCfg names (the first for another value) when its
    // ids are well formed, then the flow's two flags. False for a reply that does not read.
    static bool ApplyReply(const std::string& text);
    // The pause before the next round of the fetch after n failed rounds: 3 s doubling, at
    // most 60 s.
    static float RetryDelay(int failedRounds);
};

struct DataItem {
    std::string name, appID, secretKey, bizId;
};

struct RootName {
    std::vector<DataItem> data;
    bool selfAntiAddiction = false;
    const DataItem* GetByName(const std::string& name) const;
    static std::optional<RootName> Parse(const std::string& text);
};

class AntiAddictionAsset {
  public:
    std::string taptapClientID;
    std::string hykbGameID;
    static std::string getTapTapClientID();
};

}  // namespace K_SDK
