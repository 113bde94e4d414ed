// Pictures go with what shows them: once a level closes, a picture no live object shows any
// more is released; one still shown stays the very object the bundle hands out; a released one
// loads again from its bundle.
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "assets/ABMgr.h"
#include "platform/engine/asset.h"
#include "platform/engine/bundle.h"
#include "platform/engine/ui/graphic.h"
#include "tests/levels/level_fixture.h"

namespace {

using Pictures = std::map<const engine::Texture2D*, std::string>;

// Every picture an image shows (or would show once active) anywhere in the loaded scenes,
// with its name in the bundle.
Pictures PicturesShown() {
    Pictures out;
    for (engine::Scene* s : engine::Engine::Get().loadedScenes())
        for (auto& root : s->roots())
            for (engine::Image* image : root->GetComponentsInChildren<engine::Image>(true))
                for (const auto& sprite : {image->sprite, image->overrideSprite})
                    if (sprite && sprite->texture) out[sprite->texture.get()] = sprite->name;
    return out;
}

class PictureRelease : public level_test::LevelGame {};

TEST_F(PictureRelease, ClosedLevelsPicturesGoAndLoadAgain) {
    // Without room for pictures no one shows (the default keeps the last few).
    struct NoUnusedBudget {
        NoUnusedBudget() { engine::AssetBundle::SetUnusedBudget(0); }
        ~NoUnusedBudget() {
            engine::AssetBundle::SetUnusedBudget(engine::AssetBundle::kDefaultUnusedBudget);
        }
    } budget;
    OpenLevel(1);
    const Pictures before = PicturesShown();
    struct Held {
        std::string name;
        std::weak_ptr<const engine::Texture2D> texture;
        int width = 0, height = 0;
    };
    std::vector<Held> held;
    for (auto& [texture, name] : before) {
        auto sprite = ABMgr::LoadAsset<engine::Sprite>(ABNames::textures, name);
        if (!sprite || sprite->texture.get() != texture) continue;  // not from the bundle
        held.push_back({name, sprite->texture, texture->width, texture->height});
    }
    ASSERT_FALSE(held.empty());

    OpenLevel(2);
    StepSeconds(0.1f);
    const Pictures after = PicturesShown();
    int released = 0, kept = 0;
    for (const Held& h : held) {
        SCOPED_TRACE(h.name);
        auto live = h.texture.lock();
        bool shown = false;
        for (auto& [texture, name] : after)
            shown = shown || texture == live.get();
        if (live && shown) {
            // Still on the screen: the bundle hands out the same picture, not a second copy.
            ++kept;
            auto again = ABMgr::LoadAsset<engine::Sprite>(ABNames::textures, h.name);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->texture.get(), live.get());
            continue;
        }
        EXPECT_FALSE(live) << "shown by nothing, yet still in memory";
        if (live) continue;
        ++released;
        auto again = ABMgr::LoadAsset<engine::Sprite>(ABNames::textures, h.name);
        ASSERT_TRUE(again);
        ASSERT_TRUE(again->texture);
        EXPECT_EQ(again->texture->width, h.width);
        EXPECT_EQ(again->texture->height, h.height);
        EXPECT_EQ(again->texture->pixels().size(),
                  static_cast<std::size_t>(h.width) * static_cast<std::size_t>(h.height) * 4u);
    }
    EXPECT_GT(released, 0) << "level 1 showed no picture of its own";
    EXPECT_GT(kept, 0) << "no picture stayed on the screen across the levels";
}

}  // namespace
