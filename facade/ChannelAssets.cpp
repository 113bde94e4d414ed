/*
 * Turns a store's configuration text into a typed record: Load finds the text resource by the
 * record's kName and passes its text to Parse, which has the core JSON helper fill the fields.
 */
#include "facade/ChannelAssets.h"

#include "core/log.h"
#include "platform/engine/asset.h"
#include "platform/engine/resources.h"

namespace K_SDK {

template <class A>
std::optional<A> ChannelAssets::Parse(std::string_view json) {
    return Korvane::Core::JsonUtil::FromJsonByField<A>(json, A::kName);
}

template <class A>
std::optional<A> ChannelAssets::Load() {
    // The + operator doesn't join a std::string and a string_view, hence the explicit conversion;
    // HonorAsset gives "ChannelConfig/HonorAsset".
    const std::string path = "ChannelConfig/" + std::string(A::kName);
    auto text = engine::Resources::Load<engine::TextAsset>(path);
    if (!text) {
        Log::e("no channel configuration " + path);
        return std::nullopt;
    }
    return Parse<A>(text->text());
}

// The template bodies are visible only here, so other files can link just these instantiations; a
// new record type needs both a Parse and a Load line.
template std::optional<HonorAsset> ChannelAssets::Parse<HonorAsset>(std::string_view);
template std::optional<HuaWeiAsset> ChannelAssets::Parse<HuaWeiAsset>(std::string_view);
template std::optional<OppoAsset> ChannelAssets::Parse<OppoAsset>(std::string_view);
template std::optional<VivoAsset> ChannelAssets::Parse<VivoAsset>(std::string_view);
template std::optional<XiaoMiAsset> ChannelAssets::Parse<XiaoMiAsset>(std::string_view);
template std::optional<HonorAsset> ChannelAssets::Load<HonorAsset>();
template std::optional<HuaWeiAsset> ChannelAssets::Load<HuaWeiAsset>();
template std::optional<OppoAsset> ChannelAssets::Load<OppoAsset>();
template std::optional<VivoAsset> ChannelAssets::Load<VivoAsset>();
template std::optional<XiaoMiAsset> ChannelAssets::Load<XiaoMiAsset>();

}  // namespace K_SDK
