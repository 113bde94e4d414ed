// Asynchronous typed loads from a bundle into a callback or an image element. Each load is
// an object a routine can wait on; it lives until it has called back or given up.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/engine/asset.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class Image;
}

// The untyped body of one load; AssetAsync<T> gives it its type.
class AssetAsyncLoad : public engine::CustomWait {
  public:
    using Callback = std::function<void(std::shared_ptr<engine::Asset>)>;

    // The picture that stands in for a missing one: "KorvaneMask_a", or a clear pixel.
    static std::shared_ptr<engine::Sprite> TransparentSprite();

    // Waits until the load has called back, or given up without a callback.
    bool keepWaiting() override { return !isDone(); }
    bool isDone() const { return done_; }
    // What the load gave its callback; none before that.
    const std::shared_ptr<engine::Asset>& result() const { return result_; }

    std::string abName;
    std::string fileName;
    engine::AssetType type = engine::AssetType::Text;
    bool isShowLoad = false;
    Callback callBack;
    engine::Ref<engine::Image> _image;

  protected:
    static void Begin(const std::shared_ptr<AssetAsyncLoad>& load, engine::Image* img);

  private:
    static void Fetch(const std::shared_ptr<AssetAsyncLoad>& load);
    static void Deliver(const std::shared_ptr<AssetAsyncLoad>& load,
                        std::shared_ptr<engine::Asset> found);
    static engine::Routine WaitThenFetch(std::shared_ptr<AssetAsyncLoad> load);
    bool done_ = false;
    std::shared_ptr<engine::Asset> result_;
};

// One load of a T: LoadRes starts one, ILoadRes also hands it back to wait on.
template <class T>
class AssetAsync : public AssetAsyncLoad {
  public:
    using CallBack = std::function<void(std::shared_ptr<T>)>;

    static void LoadRes(const std::string& abName, const std::string& fileName, bool isShowLoad,
                        CallBack callbanc) {
        Make(abName, fileName, isShowLoad, std::move(callbanc), nullptr);
    }
    static void LoadRes(const std::string& abName, const std::string& fileName, CallBack callbanc) {
        Make(abName, fileName, false, std::move(callbanc), nullptr);
    }
    // The load object, for a routine to wait on.
    static std::shared_ptr<AssetAsync<T>> ILoadRes(const std::string& abName,
                                                   const std::string& fileName, CallBack callbanc) {
        return Make(abName, fileName, false, std::move(callbanc), nullptr);
    }
    static void LoadRes(const std::string& abName, const std::string& fileName,
                        engine::Image* img) {
        Make(abName, fileName, false, nullptr, img);
    }

    std::shared_ptr<T> asset() const { return std::static_pointer_cast<T>(result()); }

  private:
    static std::shared_ptr<AssetAsync<T>> Make(const std::string& abName,
                                               const std::string& fileName, bool isShowLoad,
                                               CallBack callback, engine::Image* img) {
        auto load = std::make_shared<AssetAsync<T>>();
        load->abName = abName;
        load->fileName = fileName;
        load->type = T::kType;
        load->isShowLoad = isShowLoad;
        if (callback)
            load->callBack = [callback = std::move(callback)](std::shared_ptr<engine::Asset> a) {
                callback(std::static_pointer_cast<T>(std::move(a)));
            };
        Begin(load, img);
        return load;
    }
};
