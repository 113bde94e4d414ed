/*
 * Puts off making bytes until the first read: Make runs the stored maker under a once flag, so
 * threads reading at the same time share one result.
 */
#include "platform/engine/asset.h"

#include "platform/engine/log.h"

namespace engine {

void DeferredBytes::Make() const {
    std::call_once(once_, [this] {
        if (!maker_) return;
        Maker maker = std::move(maker_);
        maker_ = nullptr;
        std::vector<std::uint8_t> out;
        std::string error;
        if (maker(&out, &error))
            bytes_ = std::move(out);
        else
            LogError(what_ + ": " + error);
    });
}

const std::vector<std::uint8_t>& DeferredBytes::get() const {
    Make();
    return bytes_;
}

void DeferredBytes::Set(std::vector<std::uint8_t> bytes) {
    // With no maker left, a later first read keeps these bytes instead of replacing them.
    maker_ = nullptr;
    bytes_ = std::move(bytes);
}

void DeferredBytes::Defer(Maker maker, std::string what) {
    maker_ = std::move(maker);
    what_ = std::move(what);
    bytes_.clear();
}

bool DeferredBytes::made() const {
    return !maker_;
}

}  // namespace engine
