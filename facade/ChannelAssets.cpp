#include "facade/ChannelAssets.h"

#include "core/log.h"
#include "platform/engine/asset.h"
#include "platform/engine/json.h"
#include "platform/engine/resources.h"

namespace K_SDK {

namespace {

struct Reader {
    const nlohmann::json& j;
    std::string_view asset;

    template <class M>
    void operator()(const char* key, M& member) const {
        auto it = j.find(key);
        if (it == j.end()) return;
        try {
            member = it->template get<M>();
        } catch (const nlohmann::json::exception&) {
            Log::w(std::string(asset) + ": member \"" + key +
                   "\" has the wrong kind; default kept");
        }
    }
};

}  // namespace

template <class A>
std::optional<A> ChannelAssets::Parse(std::string_view json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        Log::e(std::string(A::kName) + ": not a JSON object");
        return std::nullopt;
    }
    A a;
    a.Visit(Reader{j, A::kName});
    return a;
}

template <class A>
std::optional<A> ChannelAssets::Load() {
    const std::string path = "ChannelConfig/" + std::string(A::kName);
    auto text = engine::Resources::Load<engine::TextAsset>(path);
    if (!text) {
        Log::e("no channel configuration " + path);
        return std::nullopt;
    }
    return Parse<A>(text->text());
}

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
