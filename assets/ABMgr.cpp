#include "assets/ABMgr.h"

#include "assets/AssetConfig.h"
#include "core/RunLocal.h"
#include "core/platform.h"
#include "core/tools.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/graphic.h"

using Korvane::Asset::Asset;
using Korvane::Asset::AssetConfig;

const char* MemberName(ABNames name) {
    switch (name) {
        case ABNames::gamedatas:
            return "gamedatas";
        case ABNames::prefabs:
            return "prefabs";
        case ABNames::sounds:
            return "sounds";
        case ABNames::textures:
            return "textures";
    }
    return "";
}

const char* MemberName(AssetBundleNames name) {
    switch (name) {
        case AssetBundleNames::gamedatas:
            return "gamedatas";
        case AssetBundleNames::textures:
            return "textures";
        case AssetBundleNames::prefabs:
            return "prefabs";
        case AssetBundleNames::sounds:
            return "sounds";
    }
    return "";
}

std::vector<std::string> StartupBundleNames() {
    return {MemberName(ABNames::gamedatas), MemberName(ABNames::prefabs),
            MemberName(ABNames::sounds), MemberName(ABNames::textures)};
}

engine::Routine ABMgr::Init() {
    AssetConfig::requestType() = AssetConfig::AssetRequestEnum::Builtin;
    if (K_SDK::Platform::IsEditor() || K_SDK::Tools::IsDev()) AssetConfig::ShowLog() = true;
    co_await Asset::Init();
}

void ABMgr::LoadABAsync(const std::string& sAbName, Action callback, Action onFiald) {
    Asset::LoadABAsync(sAbName, false, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::string& sAbName, bool isShowLoad, Action callback,
                        Action onFiald) {
    Asset::LoadABAsync(sAbName, isShowLoad, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::vector<std::string>& abNames, Action callback, Action onFiald) {
    Asset::LoadABAsync(abNames, false, std::move(callback), std::move(onFiald));
}
void ABMgr::LoadABAsync(const std::vector<std::string>& abNames, bool isShowLoad, Action callback,
                        Action onFiald) {
    Asset::LoadABAsync(abNames, isShowLoad, std::move(callback), std::move(onFiald));
}
engine::Routine ABMgr::ILoadAb(std::string abName) {
    co_await Asset::LoadAb(std::move(abName), false);
}
engine::Routine ABMgr::ILoadAb(std::vector<std::string>& abNames) {
    co_await Asset::LoadAb(abNames, false);
}

bool ABMgr::IsAnyLoading() {
    return Asset::IsAnyLoading();
}
bool ABMgr::IsLoading(const std::string& sAbName) {
    return Asset::IsLoading(sAbName);
}
std::optional<std::vector<std::string>> ABMgr::GetLoadedABNames() {
    return Asset::GetLoadedABNames();
}
void ABMgr::Unload(const std::string& abName, bool unloadAll) {
    Asset::Unload(abName, unloadAll);
}
bool ABMgr::HasAb(const std::string& abName) {
    return Asset::HasAb(abName);
}
std::shared_ptr<engine::AssetBundle> ABMgr::GetAssetBundle(const std::string& abName) {
    return Asset::GetAssetBundle(abName);
}

namespace {

struct LoadState {
    std::string abName;
    std::string fileName;
    engine::AssetType type;
    bool isShowLoad;
    AssetAsyncLoad::Callback callBack;
    engine::Ref<engine::Image> image;
};

void Deliver(const std::shared_ptr<LoadState>& s, std::shared_ptr<engine::Asset> result) {
    if (s->type == engine::AssetType::Sprite) {
        if (!result) {
            engine::LogInfo("===未找到资源[" + s->fileName + "] int ABName[" + s->abName +
                            "] 默认使用透明图片代替");
            result = AssetAsyncLoad::TransparentSprite();
        }
        if (s->image) s->image->sprite = std::static_pointer_cast<engine::Sprite>(result);
    }
    if (s->callBack) s->callBack(std::move(result));
}

void Fetch(const std::shared_ptr<LoadState>& s) {
    Asset::LoadABAsync(
        s->abName, s->isShowLoad,
        [s] { Deliver(s, Asset::LoadAsset(s->abName, s->fileName, s->type)); },
        [s] {
            if (s->type == engine::AssetType::Sprite) Deliver(s, nullptr);
        });
}

// Waits out the bundle's load in flight. A load that failed ends the wait too, and the
// asset then comes back as none (a picture as the stand-in), as from a completed load.
engine::Routine WaitThenFetch(std::shared_ptr<LoadState> s) {
    while (Asset::IsLoading(s->abName))
        co_await engine::NextFrame();
    if (Asset::HasAb(s->abName))
        Fetch(s);
    else
        Deliver(s, nullptr);
}

}  // namespace

void AssetAsyncLoad::Start(std::string abName, std::string fileName, engine::AssetType type,
                           bool isShowLoad, Callback callBack, engine::Image* img) {
    auto s = std::make_shared<LoadState>(LoadState{std::move(abName), std::move(fileName), type,
                                                   isShowLoad, std::move(callBack), img});
    if (Asset::IsLoading(s->abName)) {
        if (Asset* host = Asset::Instance()) {
            engine::StartRoutine(host, WaitThenFetch(s));
            return;
        }
    }
    Fetch(s);
}

std::shared_ptr<engine::Sprite> AssetAsyncLoad::TransparentSprite() {
    if (auto shipped = engine::Resources::Load<engine::Sprite>("KorvaneMask_a")) return shipped;
    static Korvane::Core::RunLocal<std::shared_ptr<engine::Sprite>> perRun;
    auto& clear = perRun.get();
    if (!clear) {
        auto texture = std::make_shared<engine::Texture2D>();
        texture->name = "KorvaneMask_a";
        texture->width = texture->height = 1;
        texture->pixels = {0, 0, 0, 0};
        clear = std::make_shared<engine::Sprite>();
        clear->name = "KorvaneMask_a";
        clear->texture = texture;
        clear->rect = engine::Rect{0, 0, 1, 1};
    }
    return clear;
}
