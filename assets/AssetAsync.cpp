/*
 * Carries one typed load from request to callback. Begin waits out a load of the same bundle
 * already in flight or goes straight to Fetch, which asks the facade for the bundle; what comes
 * back reaches the image element and the callback through Deliver. The lambdas and the waiting
 * routine hold shared pointers to the load, which keep it alive when the starter drops its own.
 */
#include "assets/AssetAsync.h"

#include "assets/Asset.h"
#include "core/RunLocal.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "platform/engine/ui/graphic.h"

using Korvane::Asset::Asset;

void AssetAsyncLoad::Begin(const std::shared_ptr<AssetAsyncLoad>& load, engine::Image* img) {
    load->_image = img;
    if (Asset::IsLoading(load->abName)) {
        if (Asset* host = Asset::Instance()) {
            engine::StartRoutine(host, WaitThenFetch(load));
            return;
        }
    }
    Fetch(load);
}

void AssetAsyncLoad::Deliver(const std::shared_ptr<AssetAsyncLoad>& load,
                             std::shared_ptr<engine::Asset> found) {
    if (load->type == engine::AssetType::Sprite) {
        if (!found) {
            engine::LogInfo("===未找到资源[" + load->fileName + "] int ABName[" + load->abName +
                            "] 默认使用透明图片代替");
            found = TransparentSprite();
        }
        if (load->_image) load->_image->sprite = std::static_pointer_cast<engine::Sprite>(found);
    }
    // The result and the done flag are set before the callback, so a callback that looks at the
    // load already sees it finished.
    load->result_ = found;
    load->done_ = true;
    if (load->callBack) load->callBack(std::move(found));
}

void AssetAsyncLoad::Fetch(const std::shared_ptr<AssetAsyncLoad>& load) {
    Asset::LoadABAsync(
        load->abName, load->isShowLoad,
        [load] { Deliver(load, Asset::LoadAsset(load->abName, load->fileName, load->type)); },
        [load] {
            if (load->type == engine::AssetType::Sprite)
                Deliver(load, nullptr);
            else
                load->done_ = true;
        });
}

// Waits out the bundle's load in flight. A load that failed ends the wait too, and the
// asset then comes back as none (a picture as the stand-in), as from a completed load.
engine::Routine AssetAsyncLoad::WaitThenFetch(std::shared_ptr<AssetAsyncLoad> load) {
    while (Asset::IsLoading(load->abName))
        co_await engine::NextFrame();
    if (Asset::HasAb(load->abName))
        Fetch(load);
    else
        Deliver(load, nullptr);
}

std::shared_ptr<engine::Sprite> AssetAsyncLoad::TransparentSprite() {
    if (auto shipped = engine::Resources::Load<engine::Sprite>("KorvaneMask_a")) return shipped;
    static Korvane::Core::RunLocal<std::shared_ptr<engine::Sprite>> perRun;
    auto& clear = perRun.get();
    // Built on first need and then shared, so callers must not change it.
    if (!clear) {
        auto texture = std::make_shared<engine::Texture2D>();
        texture->name = "KorvaneMask_a";
        texture->width = texture->height = 1;
        texture->SetPixels({0, 0, 0, 0});
        clear = std::make_shared<engine::Sprite>();
        clear->name = "KorvaneMask_a";
        clear->texture = texture;
        clear->rect = engine::Rect{0, 0, 1, 1};
    }
    return clear;
}
