/*
 * Keeps the ad plug-ins in a vector of type and owner pairs, so a lookup is a linear scan and
 * walks follow registration order. The constructor, destructor and moves are defined here because
 * destroying the owned plug-ins needs the complete AdBase, which the header only declares.
 */
#include "ads/AdMap.h"

#include "ads/AdBase.h"

namespace K_SDK {

AdMap::AdMap() = default;
AdMap::~AdMap() = default;
AdMap::AdMap(AdMap&&) noexcept = default;
AdMap& AdMap::operator=(AdMap&&) noexcept = default;

AdBase* AdMap::Find(ADTYPE type) const {
    for (const auto& [key, ad] : entries_)
        if (key == type) return ad.get();
    return nullptr;
}

bool AdMap::Add(ADTYPE type, std::unique_ptr<AdBase> ad) {
    if (!ad || ContainsKey(type)) return false;
    entries_.emplace_back(type, std::move(ad));
    return true;
}

std::unique_ptr<AdBase> AdMap::Remove(ADTYPE type) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->first != type) continue;
        std::unique_ptr<AdBase> ad = std::move(it->second);
        // The plug-in has already been moved out, so erasing drops just the emptied entry; later
        // entries keep their order.
        entries_.erase(it);
        return ad;
    }
    return nullptr;
}

std::vector<AdBase*> AdMap::Values() const {
    std::vector<AdBase*> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_)
        out.push_back(entry.second.get());
    return out;
}

std::vector<ADTYPE> AdMap::Keys() const {
    std::vector<ADTYPE> out;
    out.reserve(entries_.size());
    for (const auto& entry : entries_)
        out.push_back(entry.first);
    return out;
}

}  // namespace K_SDK
