// The registry's plug-ins by network type, kept and walked in registration order.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "ads/ADTYPE.h"

class AdBase;

namespace K_SDK {

class AdMap {
  public:
    using Entry = std::pair<ADTYPE, std::unique_ptr<AdBase>>;

    AdMap();
    ~AdMap();
    AdMap(AdMap&&) noexcept;
    AdMap& operator=(AdMap&&) noexcept;

    bool empty() const { return entries_.empty(); }
    std::size_t size() const { return entries_.size(); }
    bool ContainsKey(ADTYPE type) const { return Find(type) != nullptr; }
    // The plug-in registered under the type; none when there is none.
    AdBase* Find(ADTYPE type) const;
    // Takes the plug-in under the key; false (and the plug-in is dropped) when the key is
    // already taken or the plug-in is null.
    bool Add(ADTYPE type, std::unique_ptr<AdBase> ad);
    // Takes the plug-in out; none when the key is free.
    std::unique_ptr<AdBase> Remove(ADTYPE type);
    // The plug-ins in registration order.
    std::vector<AdBase*> Values() const;
    // The registered types in registration order.
    std::vector<ADTYPE> Keys() const;

  private:
    std::vector<Entry> entries_;
};

}  // namespace K_SDK
