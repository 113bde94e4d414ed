#include "assets/AssetRequest.h"

#include <filesystem>
#include <system_error>

#include "assets/Asset.h"
#include "assets/AssetConfig.h"
#include "core/MonoSingleton.h"
#include "core/RunLocal.h"
#include "core/build_setting.h"
#include "core/random.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace Korvane::Asset {

engine::SceneObject* AssetRequestBase::MakeObject() {
    auto* parent = Core::MonoSingletonCreator::FindGameObject("[AssetRequest]", true, true);
    const auto id = Core::SharedRandom::Range(10000, 99999999 - 1);
    return engine::SceneObject::Create(std::to_string(id), parent);
}

void AssetRequestBase::Create(const std::string& sbName, bool isShowLoadUI,
                              std::function<void()> complete, std::function<void()> fiald) {
    abName = sbName;
    gameObject()->set_name(sbName);
    isShowLoad = isShowLoadUI;
    if (complete) onComplete = std::move(complete);
    if (fiald) onFiald = std::move(fiald);
    if (auto config = AssetConfig::GetAbConfig(sbName)) {
        realName = config->RealName;
        if (!config->Md5.empty()) md5 = config->Md5;
    } else {
        realName = sbName;
    }
}

void AssetRequestBase::Destroy() {
    if (gameObject()) engine::Destroy(gameObject());
}

void AssetRequestBase::OnComplete() {
    Destroy();
    if (auto& hide = Asset::OnHideResLoad()) hide(isShowLoad);
    // Callbacks may start new loads of the same name; run a copy.
    if (auto callback = onComplete) callback();
}

void AssetRequestBase::OnFiald() {
    Destroy();
    try {
        if (auto& hide = Asset::OnHideResLoad()) hide(isShowLoad);
        if (auto callback = onFiald) callback();
    } catch (const std::exception& e) {
        engine::LogError(e.what());
    }
}

void AssetRequestBase::SetUseTime() {
    useTime = AssetUtility::NowTime() - startTime;
}

void AssetRequestBase::Log(const std::string& text) {
    if (AssetConfig::ShowLog()) engine::LogInfo(text);
}

void AssetRequestBase::Finish() {
    if (finished_) return;
    finished_ = true;
    if (OnDone) OnDone(this);
}

std::string& AssetRequest_Builtin::playAssetPackRequest() {
    static Core::RunLocal<std::string> perRun;
    return perRun.get();
}

engine::Routine AssetRequest_Builtin::LoadGoogleAppBundlePack() {
    if (!K_SDK::BuildSetting::IsAppBundle()) {
        engine::LogInfo("====is not aab");
        co_await engine::NextFrame();
        co_return;
    }
    // The asset pack stands beside the streaming assets as the folder AssetPacks/pack.
    const std::filesystem::path pack =
        std::filesystem::path(engine::Application::streamingAssetsPath()).parent_path() /
        "AssetPacks" / "pack";
    std::error_code ec;
    if (std::filesystem::is_directory(pack, ec)) {
        engine::LogWarning("====Pack 资源加载成功");
        playAssetPackRequest() = pack.string();
    } else {
        engine::LogError("==Couldn't load google bundle pack : " +
                         std::string(ec ? ec.message() : "PackUnavailable"));
    }
    co_await engine::NextFrame();
}

void AssetRequest_Builtin::LoadAB() {
    Log("AssetRequest_Builtin->开始加载AB:" + realName);
    std::string path;
    if (!K_SDK::BuildSetting::IsAppBundle())
        path = AssetUtility::GetAbPath(realName);
    else if (!playAssetPackRequest().empty() && AssetUtility::IsSafeName(realName))
        path = playAssetPackRequest() + "/" + realName;
    if (!path.empty()) {
        startTime = AssetUtility::NowTime();
        abRequest = engine::AssetBundle::LoadFromFileAsync(path);
    }
    engine::StopRoutine(this, "IWait");
    engine::StartRoutine(this, IWait(), "IWait");
}

void AssetRequest_Builtin::Start() {
    if (abRequest && startTime > 0) {
        engine::StopRoutine(this, "IWait");
        engine::StartRoutine(this, IWait(), "IWait");
    }
}

bool AssetRequest_Builtin::isDone() {
    const bool done = abRequest && abRequest->isDone() && abRequest->assetBundle();
    if (done && useTime <= 0) SetUseTime();
    return done;
}

engine::Routine AssetRequest_Builtin::IWait() {
    if (!abRequest) {
        // Nothing to load (no pack, or a name that is no file name): fail, never hang.
        co_await engine::NextFrame();
        Finish();
        co_return;
    }
    auto request = abRequest;
    co_await request;
    _assetBundle = request->assetBundle();
    SetUseTime();
    Finish();
}

void AssetRequest_Unsupported::LoadAB() {
    engine::LogError("==AssetBundle [" + abName + "]: this build loads built-in bundles only");
    engine::StartRoutine(this, IWait(), "IWait");
}

engine::Routine AssetRequest_Unsupported::IWait() {
    co_await engine::NextFrame();
    Finish();
}

}  // namespace Korvane::Asset
