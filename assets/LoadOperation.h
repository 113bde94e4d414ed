// Loads in progress that a routine can wait on (co_await the operation): an asset from a
// loaded bundle, or a scene. The routine resumes once the load is done.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/asset.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/routine.h"

namespace Korvane::Asset {

class LoadOperationBase : public engine::CustomWait {
  public:
    // The enumerator's step: true while the load goes on.
    virtual bool MoveNext() { return !IsDown(); }
    virtual void Reset() {}
    virtual bool IsDown() = 0;
    // From 0 to 1.
    virtual float GetPrograss() = 0;
    float Current() { return GetPrograss(); }

    bool keepWaiting() override { return MoveNext(); }
};

class LoadAssetOperationBase : public LoadOperationBase {
  public:
    // The loaded asset when it is of that type; none otherwise, and before it is done.
    virtual std::shared_ptr<engine::Asset> GetAsset(engine::AssetType type) = 0;
    template <class T>
    std::shared_ptr<T> GetAsset() {
        return std::static_pointer_cast<T>(GetAsset(T::kType));
    }
};

using LoadFinishCallBack = std::function<void(std::shared_ptr<engine::Asset>)>;

// Over the engine's asynchronous asset load from a bundle. The callback runs once, from the
// first IsDown that finds the load done.
class LoadAssetOperation : public LoadAssetOperationBase {
  public:
    explicit LoadAssetOperation(std::shared_ptr<engine::AssetBundleRequest> Request);
    LoadAssetOperation(std::shared_ptr<engine::AssetBundleRequest> Request,
                       LoadFinishCallBack CallBack);

    bool IsDown() override;
    float GetPrograss() override;
    using LoadAssetOperationBase::GetAsset;
    std::shared_ptr<engine::Asset> GetAsset(engine::AssetType type) override;

  private:
    std::shared_ptr<engine::AssetBundleRequest> m_Request;
    LoadFinishCallBack m_CallBack;
    bool m_Called = false;
};

// Starts loading a scene when made. The callback runs once, from the first IsDown that finds
// the scene loaded.
class LoadLevelOperation : public LoadOperationBase {
  public:
    LoadLevelOperation(const std::string& LevelName, engine::LoadSceneMode LoadMode,
                       std::function<void()> CallBack);

    bool IsDown() override;
    float GetPrograss() override;

  private:
    std::shared_ptr<engine::AsyncOperation> m_Request;
    std::function<void()> m_CallBack;
    bool m_Called = false;
};

}  // namespace Korvane::Asset
