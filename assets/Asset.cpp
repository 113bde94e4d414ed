/*
 * Loads asset bundles by name, keeps them, and finds assets in them. Asset is the static front: it
 * lower-cases bundle names and forwards to the loader that Init creates. AssetMobile, that loader,
 * runs a limited number of requests and queues the rest; each finished request frees its slot,
 * starts a waiting one, stores its bundle in an ABObject and then runs its callbacks.
 * MultipleAbLoad joins several loads into one answer, and AssetAsyncYieid turns that answer into
 * something a routine can await. The queues, limit, hooks and loader share one QueueState.
 */
#include "assets/Asset.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>

#include "assets/AssetConfig.h"
#include "assets/AssetRequest.h"
#include "assets/AssetRequest_WebGL.h"
#include "core/RunLocal.h"
#include "core/file_util.h"
#include "platform/engine/application.h"
#include "platform/engine/asset.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"

namespace Korvane::Asset {
namespace {

struct QueueState {
    std::vector<engine::Ref<AssetRequestBase>> abReqQueue;    // running
    std::vector<engine::Ref<AssetRequestBase>> assetReqList;  // waiting, oldest first
    // Upper bound for abReqQueue; AssetMobile::Init raises it to 200 for built-in bundles.
    int maxReqCount = 3;
    std::function<void(bool)> onShow;
    std::function<void(bool)> onHide;
    std::unique_ptr<IAssetInterface> loader;
};

QueueState& Queue() {
    static Core::RunLocal<QueueState> perRun;
    return perRun.get();
}

// Also drops references that have become empty, so a vanished request does not keep occupying a
// slot.
void Remove(std::vector<engine::Ref<AssetRequestBase>>& list, AssetRequestBase* request) {
    std::erase_if(list, [request](const auto& r) { return r.get() == request || !r; });
}

}  // namespace

std::string ToLower(std::string text) {
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// ---- ABObject

ABObject* ABObject::Create(const std::string& abname,
                           std::shared_ptr<engine::AssetBundle> abundle) {
    // The holder is a component on a scene object named after the bundle, below a common group.
    // Callers keep only a reference to it, which is why AssetMobile checks entries for a holder
    // that is gone.
    auto* group = Core::MonoSingletonCreator::FindGameObject("[ABGroup]", true, true);
    auto* object = engine::SceneObject::Create(abname, group);
    auto* holder = object->AddComponent<ABObject>();
    holder->abName = abname;
    holder->bundle = std::move(abundle);
    return holder;
}

std::shared_ptr<engine::Asset> ABObject::LoadAsset(const std::string& name) {
    // The order decides when one name exists in several types: a text is returned before a texture
    // of the same name.
    for (auto type : {engine::AssetType::Text, engine::AssetType::Texture, engine::AssetType::Audio,
                      engine::AssetType::Font, engine::AssetType::Template})
        if (auto found = LoadAsset(name, type)) return found;
    return nullptr;
}

std::shared_ptr<engine::Asset> ABObject::LoadAsset(const std::string& name,
                                                   engine::AssetType type) {
    return bundle ? bundle->LoadAsset(name, type) : nullptr;
}

void ABObject::Unload(bool unloadAllLoadedObjects) {
    if (bundle) bundle->Unload(unloadAllLoadedObjects);
    // Cleared before the object is destroyed, so that OnDestroy finds no bundle and does not
    // unload it a second time.
    bundle.reset();
    if (gameObject()) engine::Destroy(gameObject());
}

// Covers a scene object destroyed without Unload, so the bundle does not stay loaded with no
// holder. After Unload there is nothing left to do here.
void ABObject::OnDestroy() {
    if (bundle && bundle->loaded()) bundle->Unload(false);
    bundle.reset();
}

// ---- AssetMobile

int& AssetMobile::maxReqCount() {
    return Queue().maxReqCount;
}
std::size_t AssetMobile::RunningCount() {
    return Queue().abReqQueue.size();
}
std::size_t AssetMobile::WaitingCount() {
    return Queue().assetReqList.size();
}

std::size_t AssetMobile::Loaded::count(const std::string& name) const {
    return std::count_if(items.begin(), items.end(),
                         [&](const auto& e) { return e.first == name; });
}
// Null means the name has no entry; a pointer to an empty reference means the entry exists but its
// holder is gone. The pointer leads into the vector, so do not keep it across set or erase.
engine::Ref<ABObject>* AssetMobile::Loaded::find(const std::string& name) {
    for (auto& e : items)
        if (e.first == name) return &e.second;
    return nullptr;
}
// A known name keeps its position and a new one goes to the end. LoadAsset searches in this order,
// so the position decides which bundle wins.
void AssetMobile::Loaded::set(const std::string& name, ABObject* object) {
    if (auto* slot = find(name))
        *slot = object;
    else
        items.emplace_back(name, object);
}
void AssetMobile::Loaded::erase(const std::string& name) {
    std::erase_if(items, [&](const auto& e) { return e.first == name; });
}

void AssetMobile::Init() {
    // Reads the request type once, so the type has to be chosen before Asset::Init gets here.
    if (AssetConfig::requestType() == AssetConfig::AssetRequestEnum::Builtin) maxReqCount() = 200;
}

void AssetMobile::Log(const std::string& text) {
    if (AssetConfig::ShowLog()) engine::LogInfo(text);
}

void AssetMobile::LoadABAsync(const std::string& sAbName, Action onComplete, Action onFiald) {
    LoadABAsync(sAbName, false, std::move(onComplete), std::move(onFiald));
}

void AssetMobile::LoadAB(const std::string& sAbName, Action onComplete, Action onFiald) {
    LoadABAsync(sAbName, false, std::move(onComplete), std::move(onFiald));
}

// Handles three cases in turn: a bundle already loaded answers at once, one in progress takes on
// the extra callbacks, and otherwise a new request is made and either started or queued.
void AssetMobile::LoadABAsync(const std::string& sAbName, bool isShowLoad, Action onComplete,
                              Action onFiald) {
    if (HasAb(sAbName)) {
        if (onComplete) onComplete();
        return;
    }
    if (auto it = _AssetRequests.find(sAbName); it != _AssetRequests.end() && it->second) {
        AssetRequestBase* request = it->second.get();
        if (onComplete) {
            // Chains the callbacks instead of starting a second request: after three calls for one
            // name, a single completion runs all three in call order. The first caller's
            // isShowLoad stays in force.
            request->onComplete = [first = std::move(request->onComplete),
                                   next = std::move(onComplete)] {
                if (first) first();
                next();
            };
        }
        if (onFiald) {
            request->onFiald = [first = std::move(request->onFiald), next = std::move(onFiald)] {
                if (first) first();
                next();
            };
        }
        engine::LogInfo("==" + sAbName + " 正在加载中...");
        return;
    }
    if (!AssetConfig::GetAbConfig(sAbName)) {
        engine::LogInfo("未发现 AB:[" + sAbName + "]的映射文件");
        return;
    }
    AssetRequestBase* request = GetAssetRequest();
    request->Create(sAbName, isShowLoad, std::move(onComplete), std::move(onFiald));
    // Captures the loader itself, so the loader must outlive its requests.
    request->OnDone = [this](AssetRequestBase* done) { AssetRequestDone(done); };
    // Registered before LoadAB, because a request that finishes immediately erases this entry in
    // AssetRequestDone; adding it afterwards would leave a finished request listed as loading.
    _AssetRequests[sAbName] = request;
    QueueState& q = Queue();
    q.assetReqList.emplace_back(request);
    // With a limit of 3 and three requests running, a fourth stays in assetReqList until
    // AssetRequestDone starts it.
    if (static_cast<int>(q.abReqQueue.size()) < q.maxReqCount) {
        q.abReqQueue.emplace_back(request);
        // Leaves the waiting list before it starts, or a request finishing inside LoadAB could be
        // picked from there and started again.
        Remove(q.assetReqList, request);
        request->LoadAB();
    }
}

// Any type other than Builtin and Remote gets the WebGL request.
AssetRequestBase* AssetMobile::GetAssetRequest() {
    if (AssetConfig::requestType() == AssetConfig::AssetRequestEnum::Builtin)
        return AssetRequest_Builtin::alloc();
    if (AssetConfig::requestType() == AssetConfig::AssetRequestEnum::Remote)
        return AssetRequest_AppRemote::alloc();
    return AssetRequest_WebGL::alloc();
}

void AssetMobile::AssetRequestDone(AssetRequestBase* abRequest) {
    QueueState& q = Queue();
    Remove(q.abReqQueue, abRequest);
    const std::string name = abRequest->abName;
    // Erased before the callbacks run, so a callback that asks for the same bundle after a failure
    // gets a new request and does not join the finished one.
    _AssetRequests.erase(name);
    // The freed slot is refilled before this result is handled, so slow callbacks do not hold up
    // the queue.
    if (!q.assetReqList.empty() && static_cast<int>(q.abReqQueue.size()) < q.maxReqCount) {
        engine::Ref<AssetRequestBase> next = q.assetReqList.front();
        q.assetReqList.erase(q.assetReqList.begin());
        if (next) {
            q.abReqQueue.push_back(next);
            next->LoadAB();
        }
    }
    auto bundle = abRequest->assetBundle();
    if (!bundle) {
        engine::LogError("==AssetBundle [" + name + "] 未能加载成功!");
        abRequest->OnComplete();
        return;
    }
    // Stored before OnComplete, so that callbacks can already load assets from the bundle.
    _ABLoaded.set(name, ABObject::Create(name, bundle));
    // Read in advance, like name above: the request is not touched again once OnComplete has run.
    const double useTime = abRequest->useTime;
    abRequest->OnComplete();
    Log("AssetBundle:[" + name +
        "] 加载成功 耗时:" + std::to_string(static_cast<long long>(useTime)) + "ms");
}

std::shared_ptr<engine::Asset> AssetMobile::LoadAsset(const std::string& sAbName,
                                                      const std::string& assetName,
                                                      engine::AssetType type) {
    if (assetName.empty()) {
        engine::LogError("==加载的资源名称为[空]");
        return nullptr;
    }
    try {
        // Tries every loaded bundle in list order and skips entries whose holder is gone.
        auto searchAll = [&]() -> std::shared_ptr<engine::Asset> {
            for (auto& [name, holder] : _ABLoaded.items)
                if (holder)
                    if (auto found = holder->LoadAsset(assetName, type)) return found;
            return nullptr;
        };
        // The named bundle only has priority. If it lacks the asset, or is not listed at all, the
        // other bundles are searched, so asking "prefabs" for an asset that lies in "textures"
        // still finds it. An entry without a holder ends the search with null.
        if (auto* slot = _ABLoaded.find(sAbName)) {
            if (!*slot) {
                engine::LogError("==AB[" + sAbName + "]未加载");
                return nullptr;
            }
            if (auto found = (*slot)->LoadAsset(assetName, type)) return found;
            return searchAll();
        }
        if (auto found = searchAll()) return found;
        engine::LogError("==AB 资源[" + sAbName + "]还未加载!");
    } catch (const std::exception& e) {
        engine::LogError("==LoadAsset ABName:[" + sAbName + "] AssetName:[" + assetName +
                         "]  Error:" + e.what());
    }
    return nullptr;
}

// An unknown name is ignored. An entry whose holder is already gone is still erased, which lets
// the name be loaded afresh.
void AssetMobile::Unload(const std::string& sAbName, bool unloadAllLoadedObjects) {
    auto* slot = _ABLoaded.find(sAbName);
    if (!slot) return;
    if (*slot) (*slot)->Unload(unloadAllLoadedObjects);
    _ABLoaded.erase(sAbName);
}

std::vector<std::string> AssetMobile::GetLoadedABNames() {
    std::vector<std::string> names;
    for (auto& entry : _AssetRequests)
        names.push_back(entry.first);
    return names;
}

// Takes in a bundle obtained elsewhere, past the queue and without callbacks; an entry of the same
// name is replaced.
void AssetMobile::RegisterAB(const std::string& abName,
                             std::shared_ptr<engine::AssetBundle> bundle) {
    _ABLoaded.set(abName, ABObject::Create(abName, std::move(bundle)));
}

std::shared_ptr<engine::AssetBundle> AssetMobile::GetAssetBundle(const std::string& abName) {
    auto* slot = _ABLoaded.find(abName);
    return slot && *slot ? (*slot)->bundle : nullptr;
}

// ---- MultipleAbLoad

MultipleAbLoad::MultipleAbLoad(std::vector<std::string> names, bool showLoad, Action complete,
                               Action fiald)
    : abNames(std::move(names)),
      onComplete(std::move(complete)),
      onFiald(std::move(fiald)),
      isShowLoad(showLoad) {}

// Moves the callbacks out of the object, so it is good for a single call.
void MultipleAbLoad::Load() {
    // Uses the same test as the loop below, or the count could never reach the total. For {"a",
    // "", "a"} the total is 2: the repeated name is asked for twice and each request answers.
    const auto total = static_cast<int>(
        std::count_if(abNames.begin(), abNames.end(), [](const auto& n) { return !n.empty(); }));
    if (total == 0) {
        if (auto done = std::move(onComplete)) done();
        return;
    }
    // Shared, so the callbacks outlive this object whichever runs last.
    struct Shared {
        Action complete, fiald;
        int count = 0, total = 0;
    };
    auto shared =
        std::make_shared<Shared>(Shared{std::move(onComplete), std::move(onFiald), 0, total});
    for (const auto& name : abNames) {
        if (name.empty()) continue;
        Asset::LoadABAsync(
            name, isShowLoad,
            [shared] {
                if (++shared->count == shared->total)
                    if (auto done = std::move(shared->complete)) done();
            },
            [shared] {
                // A failure does not raise count: with a total of 3 and one failure it stops at 2,
                // and complete is not called.
                if (auto fail = std::move(shared->fiald)) fail();
            });
    }
    // Counts only the bundles that answered during the loop, such as those already loaded; later
    // answers change the shared count alone.
    loadCout = shared->count;
}

// ---- AssetAsyncYieid

std::shared_ptr<AssetAsyncYieid> AssetAsyncYieid::LoadAb(std::vector<std::string> names) {
    auto wait = std::make_shared<AssetAsyncYieid>();
    wait->abNames = std::move(names);
    // A weak reference lets the wait be dropped while the load goes on; the late answer then does
    // nothing.
    std::weak_ptr<AssetAsyncYieid> weak = wait;
    // With no names, or with all bundles loaded, the callback runs inside this call and the wait
    // is returned already complete.
    Asset::LoadABAsync(
        wait->abNames,
        [weak] {
            if (auto w = weak.lock()) w->isLoadOk = true;
        },
        nullptr);
    return wait;
}

// ---- Asset

std::function<void(bool)>& Asset::OnShowResLoad() {
    return Queue().onShow;
}
std::function<void(bool)>& Asset::OnHideResLoad() {
    return Queue().onHide;
}
std::unique_ptr<IAssetInterface>& Asset::_Loader() {
    return Queue().loader;
}
IAssetInterface* Asset::Loader() {
    return _Loader().get();
}

engine::Routine Asset::Init() {
    (void)Instance();
    if (AssetConfig::requestType() == AssetConfig::AssetRequestEnum::Builtin)
        co_await AssetRequest_Builtin::LoadGoogleAppBundlePack();
    co_await engine::NextFrame();
    // A repeated Init keeps the existing loader, and with it the loaded bundles and running
    // requests.
    if (!_Loader()) {
        AssetConfig::Parse();
        _Loader() = std::make_unique<AssetMobile>();
        _Loader()->Init();
    }
    // The process-wide HTTP connection limit is left to the web layer, which has no cap.
    co_await engine::NextFrame();
}

bool Asset::IsAnyLoading() {
    return Loader() && Loader()->IsAnyLoading();
}
bool Asset::IsLoading(const std::string& sAbName) {
    return Loader() && Loader()->IsLoading(ToLower(sAbName));
}
std::optional<std::vector<std::string>> Asset::GetLoadedABNames() {
    if (!Loader()) return std::nullopt;
    return Loader()->GetLoadedABNames();
}

void Asset::LoadABAsync(const std::vector<std::string>& abNames, Action callback, Action onFiald) {
    LoadABAsync(abNames, false, std::move(callback), std::move(onFiald));
}
void Asset::LoadABAsync(const std::vector<std::string>& abNames, bool isShowLoad, Action callback,
                        Action onFiald) {
    // The temporary is gone when this statement ends, while loads may still be running; their
    // callbacks hold the shared state and not the object.
    MultipleAbLoad(abNames, isShowLoad, std::move(callback), std::move(onFiald)).Load();
}
void Asset::LoadABAsync(const std::string& sAbName, Action callback, Action onFiald) {
    if (Loader()) Loader()->LoadABAsync(ToLower(sAbName), std::move(callback), std::move(onFiald));
}
void Asset::LoadABAsync(const std::string& sAbName, bool isShowLoad, Action callback,
                        Action onFiald) {
    if (Loader())
        Loader()->LoadABAsync(ToLower(sAbName), isShowLoad, std::move(callback),
                              std::move(onFiald));
}

engine::Routine Asset::LoadAb(std::string abName, bool /*isShowLoad*/) {
    std::vector<std::string> names{ToLower(std::move(abName))};
    co_await AssetAsyncYieid::LoadAb(std::move(names));
}

engine::Routine Asset::LoadAb(std::vector<std::string>& abNames, bool /*isShowLoad*/) {
    // Changes the caller's own list; the wait then gets a copy of it.
    for (auto& name : abNames)
        name = ToLower(name);
    co_await AssetAsyncYieid::LoadAb(abNames);
}

std::shared_ptr<engine::Asset> Asset::LoadAsset(const std::string& abName,
                                                const std::string& assetName,
                                                engine::AssetType type) {
    const std::string name = ToLower(abName);
    auto result = Loader() ? Loader()->LoadAsset(name, assetName, type) : nullptr;
    // The missing asset is reported here only while logging is on; the caller sees it as null
    // either way.
    if (!result && AssetConfig::ShowLog())
        engine::LogError(std::string("AssetBundle加载 ") + engine::AssetTypeName(type) + " [" +
                         assetName + "]  in AB  [" + name + "]  失败");
    return result;
}

void Asset::Unload(const std::string& abName, bool unloadAllLoadedObjects) {
    if (!Loader()) throw std::logic_error("Asset::Unload before Asset::Init");
    Loader()->Unload(ToLower(abName), unloadAllLoadedObjects);
}
bool Asset::HasAb(const std::string& abName) {
    return Loader() && Loader()->HasAb(ToLower(abName));
}
std::shared_ptr<engine::AssetBundle> Asset::GetAssetBundle(const std::string& abName) {
    return Loader() ? Loader()->GetAssetBundle(ToLower(abName)) : nullptr;
}
void Asset::RegisterAB(const std::string& abName, std::shared_ptr<engine::AssetBundle> bundle) {
    if (Loader()) Loader()->RegisterAB(ToLower(abName), std::move(bundle));
}

void Asset::DeleteCacheAB(const std::string& abName, bool UnloadAb) {
    const std::string name = ToLower(abName);
    // The name becomes part of a file path below, so it is checked before anything is deleted.
    if (!AssetUtility::IsSafeName(name)) {
        engine::LogError("DeleteCacheAB: \"" + abName + "\" is not a bundle name");
        return;
    }
    Core::FileUtil::DeleteFileByPath(
        (std::filesystem::path(engine::Application::persistentDataPath()) / "abRes" / name)
            .string());
    // The stored entry goes together with the file: "Prefabs" removes abRes/prefabs and the key
    // md5_prefabs.
    engine::StoredSettings::DeleteKey("md5_" + name);
    engine::StoredSettings::Save();
    // Unload throws when there is no loader, so UnloadAb may be true only after Init.
    if (UnloadAb) Unload(name, false);
}

// Does nothing until Init has created the loader, so earlier calls are harmless.
void Asset::Update() {
    if (Loader()) Loader()->Update();
}

}  // namespace Korvane::Asset
