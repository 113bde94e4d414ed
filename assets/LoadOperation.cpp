/*
 * Wraps an asset load from a bundle and a scene load as operations a routine can wait on. The wait
 * polls IsDown through keepWaiting, and that poll also delivers the callback, so an operation
 * nobody polls never calls back.
 */
#include "assets/LoadOperation.h"

#include "platform/engine/log.h"

namespace Korvane::Asset {

LoadAssetOperation::LoadAssetOperation(std::shared_ptr<engine::AssetBundleRequest> Request)
    : LoadAssetOperation(std::move(Request), nullptr) {}

LoadAssetOperation::LoadAssetOperation(std::shared_ptr<engine::AssetBundleRequest> Request,
                                       LoadFinishCallBack CallBack)
    : m_Request(std::move(Request)), m_CallBack(std::move(CallBack)) {
    // Without a request there is nothing to wait for: done at once, with no asset.
    if (!m_Request) engine::LogError("LoadAssetOperation: no asset load to wait for");
}

bool LoadAssetOperation::IsDown() {
    const bool done = !m_Request || m_Request->isDone();
    if (done && !m_Called) {
        // Set before the call, so a callback that asks IsDown again does not run a second time.
        // Without a request the callback still runs, with a null asset.
        m_Called = true;
        if (m_CallBack) m_CallBack(m_Request ? m_Request->asset() : nullptr);
    }
    return done;
}

float LoadAssetOperation::GetPrograss() {
    return m_Request ? m_Request->progress() : 1.0f;
}

std::shared_ptr<engine::Asset> LoadAssetOperation::GetAsset(engine::AssetType type) {
    if (!m_Request || !m_Request->isDone()) return nullptr;
    const auto& asset = m_Request->asset();
    // The type check is what makes the unchecked cast in the header's GetAsset template valid.
    return asset && asset->type() == type ? asset : nullptr;
}

LoadLevelOperation::LoadLevelOperation(const std::string& LevelName, engine::LoadSceneMode LoadMode,
                                       std::function<void()> CallBack)
    : m_Request(engine::Engine::Get().LoadSceneAsync(LevelName, LoadMode)),
      m_CallBack(std::move(CallBack)) {}

bool LoadLevelOperation::IsDown() {
    const bool done = m_Request->isDone();
    if (done && !m_Called) {
        m_Called = true;
        if (m_CallBack) m_CallBack();
    }
    return done;
}

float LoadLevelOperation::GetPrograss() {
    return m_Request->progress();
}

}  // namespace Korvane::Asset
