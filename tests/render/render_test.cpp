/*
 * Draws small scenes off-screen with the software renderer and checks single pixels, pixel counts
 * and lit areas against positions worked out from the layout. Most tests build objects under a 200
 * by 200 canvas, call Render, which draws the scene as it stands without stepping the engine, and
 * read the resulting Frame by bottom-left coordinates. Tests that need a canvas refit or a GUI
 * pass must call Step first. The screenshot tests go through a PNG on disk and Load instead, and
 * the last two start the real game as a separate process and inspect the files it leaves behind.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/bundle.h"
#include "platform/engine/engine.h"
#include "platform/engine/gui.h"
#include "platform/engine/template.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/mask.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/fs/atomic_file.h"
#include "platform/render/renderer.h"
#include "tools/packer/packer.h"

namespace render {
namespace {

using engine::Color;
using engine::Image;
using engine::SceneObject;
using engine::Vector2;

// Side of the square test screen. Its centre is (100, 100), so a box offset by (dx, dy) covers 100
// + dx and 100 + dy, plus or minus half its size; the sample points in the tests come from that
// sum.
constexpr int kSize = 200;
// The text fixture skips its tests when this file is absent, because their glyph positions and
// pixel counts need a real font.
constexpr const char* kSystemFont = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Channels run from 0 to 255 but are held as int, so the sums and differences taken in the tests
// cannot wrap as bytes would.
struct Rgba {
    int r, g, b, a;
};

// One frame drawn off-screen over black, read back by screen point (origin bottom-left).
class Frame {
  public:
    // Keeps a converted copy, so the caller still owns the surface it passed in and may free it at
    // once. RGBA32 means the bytes lie in memory as r, g, b, a on any byte order, which At relies
    // on.
    explicit Frame(SDL_Surface* s) : s_(SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {}
    ~Frame() { SDL_FreeSurface(s_); }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    // These are the surface's own dimensions, which differ from kSize when a test resizes the
    // screen or loads the game's picture.
    int width() const { return s_->w; }
    int height() const { return s_->h; }
    // There is no bounds check: x must be below width() and y below height(), neither negative.
    Rgba At(int x, int y) const {
        // SDL stores the top row first, so y is turned over: in a frame 200 high, y = 170 reads
        // row 29. Rows are stepped by pitch, which may be larger than width times 4.
        const auto* row = static_cast<const Uint8*>(s_->pixels) + (s_->h - 1 - y) * s_->pitch;
        const Uint8* p = row + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    // Tells drawn from black background by the sum of the channels, ignoring alpha. The limit is
    // exclusive: (20, 20, 20) sums to 60 and counts as unlit, while a pure 128 blue is lit.
    bool Lit(int x, int y) const {
        Rgba c = At(x, y);
        return c.r + c.g + c.b > 60;
    }

  private:
    SDL_Surface* s_;
};

// Draws at the engine's current screen size, so a test may change that size between calls. Each
// call uses a new surface and renderer, and nothing of an earlier frame can remain in the picture.
std::unique_ptr<Frame> Render(engine::Engine& e) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, e.screen().width, e.screen().height, 32,
                                                    SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    {
        // The inner scope ends the Renderer before SDL_DestroyRenderer, so its destructor still
        // runs against a live SDL renderer.
        Renderer renderer(r);
        SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
        SDL_RenderClear(r);
        renderer.Draw(e);
        // SDL may queue draw commands; flushing carries them out so the pixels are in the surface
        // before it is copied.
        SDL_RenderFlush(r);
    }
    // The software renderer draws into the surface but does not own it. It goes first, then the
    // Frame takes its copy, and only then is the surface freed.
    SDL_DestroyRenderer(r);
    auto frame = std::make_unique<Frame>(s);
    SDL_FreeSurface(s);
    return frame;
}

// Returns null when the picture is missing or cannot be decoded, so callers assert on the result
// before reading pixels.
std::unique_ptr<Frame> Load(const std::string& path) {
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) return nullptr;
    auto frame = std::make_unique<Frame>(s);
    SDL_FreeSurface(s);
    return frame;
}

// A picture whose top half is red and bottom half blue, so a flip shows.
std::shared_ptr<engine::Sprite> TwoToneSprite() {
    auto tex = std::make_shared<engine::Texture2D>();
    tex->name = "two-tone";
    tex->width = 4;
    tex->height = 4;
    std::vector<std::uint8_t> pixels;
    // Rows 0 and 1 are red and rows 2 and 3 blue. The first stored row is the top of the picture,
    // so red is expected at the higher y of a Frame.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            pixels.insert(pixels.end(), {static_cast<std::uint8_t>(y < 2 ? 255 : 0), 0,
                                         static_cast<std::uint8_t>(y < 2 ? 0 : 255), 255});
    tex->SetPixels(std::move(pixels));
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->texture = tex;
    sprite->rect = {0, 0, 4, 4};
    return sprite;
}

// Holds an engine with a square screen and one canvas of sorting order 0. Objects are referred to
// by raw pointers that the fixture never deletes.
class RenderTest : public ::testing::Test {
  protected:
    RenderTest() {
        // The size is set before the canvas is made, so the canvas starts out fitted to it. A test
        // that resizes the screen afterwards has to step the engine to refit the canvas.
        engine.screen().width = kSize;
        engine.screen().height = kSize;
        canvas = MakeCanvas("Canvas", 0);
    }

    SceneObject* MakeCanvas(const std::string& name, int order) {
        auto* o = SceneObject::Create(name, nullptr, true);
        o->AddComponent<engine::Canvas>()->sortingOrder = order;
        return o;
    }
    // Centred on its parent's centre, offset by `at`.
    SceneObject* Box(SceneObject* parent, Vector2 at, Vector2 size) {
        auto* o = SceneObject::Create("Box", parent, true);
        o->rectTransform()->set_anchoredPosition(at);
        o->rectTransform()->set_sizeDelta(size);
        return o;
    }
    // The image has no sprite unless the test gives it one, so it shows as a plain rectangle in
    // its colour.
    Image* MakeImage(SceneObject* parent, Vector2 at, Vector2 size, Color color) {
        auto* img = Box(parent, at, size)->AddComponent<Image>();
        img->set_color(color);
        return img;
    }

    engine::Engine engine;
    SceneObject* canvas = nullptr;
};

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kGreen{0, 1, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kWhite{1, 1, 1, 1};

// The green square covers 50 to 150 and the red one 110 to 150 across, so x = 70 shows green alone
// and x = 130 lies where both overlap. The two-tone picture covers 20 to 60 across and 140 to 180
// up, with its halves meeting at y = 160.
TEST_F(RenderTest, ImagesDrawTheirColourAndPictureInSiblingOrder) {
    MakeImage(canvas, {0, 0}, {100, 100}, kGreen);
    MakeImage(canvas, {30, 0}, {40, 40}, kRed);  // later sibling, on top
    Image* picture = MakeImage(canvas, {-60, 60}, {40, 40}, kWhite);
    picture->sprite = TwoToneSprite();
    MakeImage(canvas, {60, 60}, {20, 20}, kWhite)->gameObject()->SetActive(false);
    MakeImage(canvas, {60, -60}, {20, 20}, kWhite)->set_enabled(false);

    auto f = Render(engine);
    Rgba c = f->At(70, 100);
    EXPECT_EQ(c.g, 255);
    EXPECT_EQ(c.r, 0);
    c = f->At(130, 100);
    EXPECT_EQ(c.r, 255);
    EXPECT_EQ(c.g, 0);
    // The picture's top rows are red, its bottom rows blue, as stored.
    EXPECT_GT(f->At(40, 170).r, 200);
    EXPECT_GT(f->At(40, 150).b, 200);
    EXPECT_FALSE(f->Lit(160, 160)) << "inactive object drawn";
    EXPECT_FALSE(f->Lit(160, 40)) << "disabled image drawn";
    EXPECT_FALSE(f->Lit(5, 5));
}

// Stretches a 4 by 4 texture so that each texel covers 160 by 284 pixels, then samples a grid over
// the whole screen for gaps or wrongly coloured parts.
TEST_F(RenderTest, LargePicturesStayWholeAcrossTheScreen) {
    engine.screen().width = 640;
    engine.screen().height = 1136;
    engine.Step(0.02f);  // the canvas refits to the new screen
    Image* picture = MakeImage(canvas, {0, 0}, {640, 1136}, kWhite);
    picture->sprite = TwoToneSprite();
    auto f = Render(engine);
    for (int y = 8; y < 1136; y += 32)
        for (int x = 8; x < 640; x += 32) {
            // The halves meet at y = 568 and the nearest samples are y = 552 and y = 584.
            // Requiring exactly 255 there also rules out a soft blend of the two colours reaching
            // 16 pixels from the seam.
            Rgba c = f->At(x, y);
            ASSERT_EQ(y >= 568 ? c.r : c.b, 255) << x << "," << y;
        }
}

// The image covers 80 to 120 both ways and its copy, moved by (4, -4), covers 84 to 124 across and
// 76 to 116 up. So (122, 100) and (100, 77) show only the red copy, (100, 100) stays white because
// the copy lies beneath, and (126, 100) is past both.
TEST_F(RenderTest, OutlineDrawsTheGraphicShiftedInItsColourUnderneath) {
    Image* img = MakeImage(canvas, {0, 0}, {40, 40}, kWhite);
    auto* outline = img->gameObject()->AddComponent<engine::Outline>();
    outline->effectColor = kRed;
    outline->effectDistance = {4, -4};
    auto f = Render(engine);
    EXPECT_EQ(f->At(100, 100).g, 255);
    EXPECT_EQ(f->At(122, 100).r, 255);
    EXPECT_EQ(f->At(122, 100).g, 0);
    EXPECT_EQ(f->At(100, 77).r, 255);
    EXPECT_FALSE(f->Lit(126, 100));
}

// At the centre all three canvases overlap and order 5 wins, although Top was made before Later.
// At (50, 100) only the two order 0 canvases meet: Later covers the first one even though the red
// image there was created last, so canvas order outranks the age of the images.
TEST_F(RenderTest, CanvasesStackBySortingOrderThenEnableOrder) {
    MakeImage(canvas, {0, 0}, {50, 50}, kRed);
    SceneObject* top = MakeCanvas("Top", 5);
    SceneObject* later = MakeCanvas("Later", 0);
    MakeImage(later, {0, 0}, {50, 50}, kGreen);
    MakeImage(later, {-50, 0}, {50, 50}, kGreen);
    MakeImage(top, {0, 0}, {50, 50}, kBlue);
    MakeImage(canvas, {-50, 0}, {50, 50}, kRed);

    auto f = Render(engine);
    EXPECT_EQ(f->At(100, 100).b, 255);
    EXPECT_EQ(f->At(50, 100).g, 255);
}

// Every fill is drawn exactly where its hit test says it is filled.
TEST_F(RenderTest, FilledImagesDrawTheShareTheirHitTestFills) {
    using FM = Image::FillMethod;
    struct Case {
        FM method;
        int origin;
        float amount;
        bool clockwise;
    };
    // The expected shape is not spelled out per case; IsInsideFill supplies it. The list therefore
    // only has to vary the settings, and gives the radial methods each origin from 0 to 3 and some
    // counter-clockwise runs.
    const Case cases[] = {
        {FM::Horizontal, 0, 0.3f, true}, {FM::Horizontal, 1, 0.3f, true},
        {FM::Vertical, 0, 0.6f, true},   {FM::Vertical, 1, 0.6f, true},
        {FM::Radial90, 0, 0.4f, true},   {FM::Radial90, 1, 0.4f, true},
        {FM::Radial90, 2, 0.7f, false},  {FM::Radial90, 3, 0.4f, true},
        {FM::Radial180, 0, 0.3f, true},  {FM::Radial180, 1, 0.3f, true},
        {FM::Radial180, 2, 0.8f, false}, {FM::Radial180, 3, 0.6f, true},
        {FM::Radial360, 0, 0.35f, true}, {FM::Radial360, 1, 0.35f, true},
        {FM::Radial360, 2, 0.8f, false}, {FM::Radial360, 3, 0.6f, true},
    };
    Image* img = MakeImage(canvas, {0, 0}, {100, 100}, kWhite);
    img->type = Image::Type::Filled;
    for (const Case& c : cases) {
        img->fillMethod = c.method;
        img->fillOrigin = c.origin;
        img->fillAmount = c.amount;
        img->fillClockwise = c.clockwise;
        auto f = Render(engine);
        int filled = 0, empty = 0;
        for (int y = 51; y < 150; y += 4)
            for (int x = 51; x < 150; x += 4) {
                // Tests the centre of the pixel relative to the image's centre at (100, 100): x =
                // 51 becomes -48.5.
                Vector2 local{static_cast<float>(x) + 0.5f - 100,
                              static_cast<float>(y) + 0.5f - 100};
                bool inside = img->IsInsideFill(local);
                bool nearEdge = false;
                // A sample is skipped when a point two pixels away in any of eight directions
                // gives the other answer, since rounding may put a boundary pixel on either side.
                // Slanted radial edges are why the diagonals are included.
                for (Vector2 d : {Vector2{2, 0}, Vector2{-2, 0}, Vector2{0, 2}, Vector2{0, -2},
                                  Vector2{2, 2}, Vector2{-2, -2}, Vector2{2, -2}, Vector2{-2, 2}})
                    nearEdge = nearEdge || img->IsInsideFill(local + d) != inside;
                if (nearEdge) continue;
                (inside ? filled : empty)++;
                ASSERT_EQ(f->Lit(x, y), inside)
                    << "method " << static_cast<int>(c.method) << " origin " << c.origin
                    << " amount " << c.amount << " at " << x << "," << y;
            }
        // Both counts must be above zero, or the edge rule could have skipped a whole side and the
        // comparison would prove nothing.
        EXPECT_GT(filled, 0);
        EXPECT_GT(empty, 0);
    }
}

// Every image of the packed templates that carries fill settings (the levels drain or fill
// it: level 34's curtain and water, level 15's health bar...) draws only its filled share, so
// the player sees the fill move. Each is drawn from its own template entry at half fill, as a
// plain opaque white square, so that pictures which start hidden show too.
TEST(RenderContentFills, EveryImageWithFillSettingsDrawsOnlyItsFilledShare) {
    // The variable must name the content folder holding StreamingAssets/Android. Without it the
    // test fails rather than skips.
    const char* content = std::getenv("GAME_TEST_CONTENT");
    ASSERT_NE(content, nullptr) << "GAME_TEST_CONTENT is not set";
    const std::filesystem::path folder =
        std::filesystem::path(content) / "StreamingAssets" / "Android";
    auto prefabs = engine::AssetBundle::LoadFromFile((folder / "prefabs").string());
    ASSERT_TRUE(prefabs);
    engine::RegisterUiTypes();

    struct Found {
        std::string where;
        engine::Json node;
    };
    std::vector<Found> found;
    // A std::function is used because the lambda calls itself for the children. The path grows
    // from the root's own name, giving for example /Mission2/Panels/Page0/Rainbow, and serves both
    // the list of known places and the failure trace.
    std::function<void(const engine::Json&, const std::string&)> walk =
        [&](const engine::Json& node, const std::string& where) {
            if (!node.is_object()) return;
            const std::string here = where + "/" + node.value("name", std::string());
            // Any one of the three fill keys is enough to pick the node. The node is copied whole,
            // so the later changes do not touch the template.
            for (const auto& c : node.value("components", engine::Json::array()))
                if (c.value("type", std::string()) == "Image" &&
                    (c.contains("fillAmount") || c.contains("fillMethod") ||
                     c.contains("fillOrigin")))
                    found.push_back({here, node});
            for (const auto& child : node.value("children", engine::Json::array()))
                walk(child, here);
        };
    // Assets that do not load as an ObjectTemplate are passed over.
    for (const std::string& name : prefabs->GetAllAssetNames())
        if (auto t = prefabs->LoadAsset<engine::ObjectTemplate>(name)) walk(t->root, "");
    std::set<std::string> places;
    for (const Found& f : found)
        places.insert(f.where);
    // Guards the search itself: if the walk stopped finding nodes, the loop below would have
    // nothing to draw and would pass unnoticed.
    for (const char* filled :
         {"/Mission34/Panels/Page0/Curtain", "/Mission34/Panels/Page0/Water",
          "/Mission15/Panels/Page0/VestManHp", "/Mission2/Panels/Page0/Rainbow"})
        EXPECT_TRUE(places.count(filled)) << filled << " is not among " << places.size();

    engine::Engine e;
    e.screen().width = kSize;
    e.screen().height = kSize;
    SceneObject* canvas = SceneObject::Create("Canvas", nullptr, true);
    canvas->AddComponent<engine::Canvas>();
    for (const Found& f : found) {
        SCOPED_TRACE(f.where);
        engine::Json node = f.node;
        // Activity, place, size, turn and scale are overridden so that each image covers 50 to 150
        // both ways, as the sample grid expects. Children are dropped because they would paint
        // over it. The fill type, method, origin and direction stay as the template has them,
        // since those are under test.
        node["active"] = true;
        node["children"] = engine::Json::array();
        node["scale"] = {1, 1, 1};
        node["rotation"] = {0, 0, 0};
        node["rect"] = {{"anchorMin", {0.5, 0.5}},
                        {"anchorMax", {0.5, 0.5}},
                        {"pivot", {0.5, 0.5}},
                        {"pos", {0, 0}},
                        {"size", {100, 100}}};
        for (auto& c : node["components"])
            if (c.value("type", std::string()) == "Image") {
                // Opaque white without a sprite makes Lit depend on the fill alone and not on dark
                // or transparent parts of the artwork.
                c["color"] = "#FFFFFFFF";
                c.erase("sprite");
            }
        SceneObject* made = engine::InstantiateFromJson(node, canvas);
        ASSERT_TRUE(made);
        Image* img = made->GetComponent<Image>();
        ASSERT_TRUE(img);
        img->fillAmount = 0.5f;
        auto frame = Render(e);
        int filled = 0, empty = 0;
        for (int y = 51; y < 150; y += 3)
            for (int x = 51; x < 150; x += 3) {
                const Vector2 local{static_cast<float>(x) + 0.5f - 100,
                                    static_cast<float>(y) + 0.5f - 100};
                const bool inside = img->IsInsideFill(local);
                bool nearEdge = false;
                for (Vector2 d : {Vector2{2, 0}, Vector2{-2, 0}, Vector2{0, 2}, Vector2{0, -2}})
                    nearEdge = nearEdge || img->IsInsideFill(local + d) != inside;
                if (nearEdge) continue;
                (inside ? filled : empty)++;
                ASSERT_EQ(frame->Lit(x, y), inside)
                    << (inside ? "filled" : "empty") << " share at " << x << "," << y;
            }
        // The grid has 33 by 33 points, 1089 in all, so at half fill each side holds roughly 500
        // before the edge samples are dropped. More than 100 leaves ample room for that loss.
        EXPECT_GT(filled, 100) << "half of it is drawn";
        EXPECT_GT(empty, 100) << "half of it is left out";
        // Removed at once, so the next image is drawn on an empty canvas and not over this one.
        engine::DestroyImmediate(made);
    }
    engine::AssetBundle::UnloadAllAssetBundles(true);
}

// The outer mask covers 70 to 130 both ways and the rect mask inside it 100 to 160 across, so the
// red image may show only from 100 to 130. The blue bar spans 45 to 75 up and is a child of the
// outer mask alone, which leaves it the strip from 70 to 75, sampled at y = 74.
TEST_F(RenderTest, MasksClipTheirChildrenAndNestedMasksIntersect) {
    Image* maskImage = MakeImage(canvas, {0, 0}, {60, 60}, kWhite);
    auto* mask = maskImage->gameObject()->AddComponent<engine::Mask>();
    SceneObject* inner = Box(maskImage->gameObject(), {30, 0}, {60, 60});
    inner->AddComponent<engine::RectMask2D>();
    MakeImage(inner, {0, 0}, {160, 160}, kRed);
    Image* direct = MakeImage(maskImage->gameObject(), {0, -40}, {160, 30}, kBlue);

    auto f = Render(engine);
    EXPECT_EQ(f->At(115, 100).r, 255) << "inside both masks";
    EXPECT_FALSE(f->Lit(140, 100)) << "inside the rect mask, outside the mask";
    EXPECT_EQ(f->At(85, 100).g, 255) << "the mask's own graphic, the red clipped away";
    EXPECT_EQ(f->At(85, 74).b, 255);
    EXPECT_FALSE(f->Lit(60, 74)) << "outside the mask";

    // Hiding the mask's own graphic must not end its clipping: (85, 100) turns dark because the
    // white is gone and the red is still cut off there, while (115, 100) keeps its red.
    mask->showMaskGraphic = false;
    direct->gameObject()->SetActive(false);
    f = Render(engine);
    EXPECT_FALSE(f->Lit(85, 100));
    EXPECT_EQ(f->At(115, 100).r, 255);
}

// With its pivot at the lower left corner the bar hangs from (100, 100). Unturned it would cover
// 100 to 140 across; a quarter turn counter-clockwise puts it at 80 to 100 across and 100 to 140
// up. The second bar is 20 wide and scaled by 3 about its centre, so it covers 70 to 130.
TEST_F(RenderTest, RotationPivotAndScaleMoveTheCorners) {
    Image* bar = MakeImage(canvas, {0, 0}, {40, 20}, kWhite);
    bar->rectTransform()->set_pivot({0, 0});
    bar->rectTransform()->set_localEulerAngles({0, 0, 90});
    Image* wide = MakeImage(canvas, {0, -60}, {20, 10}, kWhite);
    wide->rectTransform()->set_localScale({3, 1, 1});

    auto f = Render(engine);
    EXPECT_TRUE(f->Lit(90, 130));
    EXPECT_TRUE(f->Lit(82, 102));
    EXPECT_FALSE(f->Lit(110, 110)) << "drawn where it would lie unturned";
    EXPECT_FALSE(f->Lit(90, 145));
    EXPECT_TRUE(f->Lit(72, 40));
    EXPECT_TRUE(f->Lit(128, 40));
    EXPECT_FALSE(f->Lit(135, 40));
}

// White over black shows the alpha directly: 0.5 gives about 128, and 0.5 times 0.5 gives about
// 64. The group that ignores its parents draws at the full 255 although it sits inside the
// half-transparent one. The tolerance of 3 allows for rounding at each step.
TEST_F(RenderTest, CanvasGroupAlphaMultipliesDownTheTree) {
    SceneObject* outer = Box(canvas, {0, 0}, {200, 200});
    outer->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    MakeImage(outer, {-50, 0}, {40, 40}, kWhite);
    SceneObject* inner = Box(outer, {50, 0}, {40, 40});
    inner->AddComponent<engine::CanvasGroup>()->alpha = 0.5f;
    MakeImage(inner, {0, 0}, {40, 40}, kWhite);
    SceneObject* own = Box(outer, {0, 60}, {40, 40});
    auto* ignoring = own->AddComponent<engine::CanvasGroup>();
    ignoring->ignoreParentGroups = true;
    MakeImage(own, {0, 0}, {40, 40}, kWhite);

    auto f = Render(engine);
    EXPECT_NEAR(f->At(50, 100).r, 128, 3);
    EXPECT_NEAR(f->At(150, 100).r, 64, 3);
    EXPECT_EQ(f->At(100, 160).r, 255);
}

// Adds text helpers to the scene fixture. Glyph shapes depend on the installed font, so the tests
// compare lit areas and counts with loose bounds and not with exact pixels.
class RenderTextTest : public RenderTest {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(kSystemFont)) GTEST_SKIP() << "no system font";
    }
    engine::Text* MakeText(Vector2 size, std::string s, engine::TextAnchor anchor) {
        auto* t = Box(canvas, {0, 0}, size)->AddComponent<engine::Text>();
        t->set_text(std::move(s));
        t->fontSize = 24;
        t->alignment = anchor;
        t->set_color(kWhite);
        return t;
    }
    // The bounds start inverted, with the minimum at kSize and the maximum at -1, so the first lit
    // pixel sets all four. A blank frame keeps them that way with a count of 0.
    struct Lit {
        int count = 0;
        int minX = kSize, maxX = -1, minY = kSize, maxY = -1;
    };
    // Measures everything lit in the frame, so it describes the text only while nothing else is
    // drawn on the canvas.
    static Lit Scan(const Frame& f) {
        Lit l;
        for (int y = 0; y < f.height(); ++y)
            for (int x = 0; x < f.width(); ++x)
                if (f.Lit(x, y)) {
                    ++l.count;
                    l.minX = std::min(l.minX, x);
                    l.maxX = std::max(l.maxX, x);
                    l.minY = std::min(l.minY, y);
                    l.maxY = std::max(l.maxY, y);
                }
        return l;
    }
};

// The rect covers 20 to 180 across and 50 to 150 up. Upper left must keep the word in the left
// half and above y = 110; lower right must keep it in the right half and below y = 90.
TEST_F(RenderTextTest, TextShowsInsideItsRectWhereItsAlignmentPutsIt) {
    engine::Text* t = MakeText({160, 100}, "Hello", engine::TextAnchor::UpperLeft);
    Lit l = Scan(*Render(engine));
    EXPECT_GT(l.count, 30);
    EXPECT_GE(l.minX, 20);
    EXPECT_LT(l.maxX, 100);
    EXPECT_GT(l.minY, 110) << "upper left keeps to the top";
    EXPECT_LT(l.maxY, 150);

    t->alignment = engine::TextAnchor::LowerRight;
    l = Scan(*Render(engine));
    EXPECT_GT(l.minX, 100);
    EXPECT_LT(l.maxX, 180);
    EXPECT_GE(l.minY, 50);
    EXPECT_LT(l.maxY, 90);
}

// The rect covers 55 to 145 across. Wrapped text must end before 145 and stand more than twice as
// tall as the same words on one line, while the unwrapped line must reach further right.
TEST_F(RenderTextTest, LongTextWrapsWithinTheRect) {
    engine::Text* t = MakeText({90, 150}, "wrap these words", engine::TextAnchor::UpperLeft);
    Lit wrapped = Scan(*Render(engine));
    t->wrap = false;
    Lit oneLine = Scan(*Render(engine));
    EXPECT_LT(wrapped.maxX, 145);
    EXPECT_GT(oneLine.maxX, wrapped.maxX);
    EXPECT_GT(wrapped.maxY - wrapped.minY, 2 * (oneLine.maxY - oneLine.minY));
}

// The text's own colour is white, so a tag shown as characters, or a word that lost its red, would
// give pixels with high green. Red pixels alone keep green low, which is why green is what the
// second count looks at.
TEST_F(RenderTextTest, ColourTagsColourTheirPartAndOtherTagsAreNotShown) {
    MakeText({180, 60}, "<color=#ff0000>Red</color><b></b>", engine::TextAnchor::MiddleCenter);
    auto f = Render(engine);
    int red = 0, other = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            Rgba c = f->At(x, y);
            if (c.r > 200 && c.g < 40) ++red;
            if (c.g > 100) ++other;
        }
    EXPECT_GT(red, 20);
    EXPECT_EQ(other, 0) << "a tag drawn as text, or the colour lost";
}

// A colour tag takes every HTML colour text, names in any case included.
TEST_F(RenderTextTest, ColourTagsTakeEveryColourName) {
    struct Case {
        const char* tag;
        Rgba expected;
    };
    // The entries mix lower case, upper case, mixed case, a quoted name and a hex value.
    const Case cases[] = {
        {"olive", {128, 128, 0, 255}}, {"NAVY", {0, 0, 128, 255}},
        {"Teal", {0, 128, 128, 255}},  {"\"maroon\"", {128, 0, 0, 255}},
        {"#00FF00", {0, 255, 0, 255}},
    };
    engine::Text* t = MakeText({180, 60}, "", engine::TextAnchor::MiddleCenter);
    t->fontSize = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t->set_text(std::string("<color=") + c.tag + ">\xE2\x96\x88\xE2\x96\x88</color>");
        auto f = Render(engine);
        int matching = 0, white = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                const Rgba p = f->At(x, y);
                // Only pixels within 2 of the expected channels count, so blended glyph edges are
                // left out. The larger font size gives enough full-colour pixels to pass 50.
                matching += std::abs(p.r - c.expected.r) <= 2 &&
                            std::abs(p.g - c.expected.g) <= 2 &&
                            std::abs(p.b - c.expected.b) <= 2 && p.r + p.g + p.b > 60;
                white += p.r > 200 && p.g > 200 && p.b > 200;
            }
        EXPECT_GT(matching, 50);
        EXPECT_EQ(white, 0) << "drawn in the text's own colour";
    }
}

// A text without a font takes a loaded bundle's font over the system one.
TEST_F(RenderTextTest, TextWithoutAFontTakesTheLoadedServiceFont) {
    const char* other = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(other)) GTEST_SKIP() << "no second font to tell them apart";
    std::ifstream in(other, std::ios::binary);
    packer::PackItem item{
        "ServiceFont", "font", "ServiceFont.ttf", {std::istreambuf_iterator<char>(in), {}}};
    const std::filesystem::path dir = RENDER_TEST_DIR;
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "font";
    std::string error;
    ASSERT_TRUE(packer::WriteArchive({item}, file, &error)) << error;

    engine::Text* t = MakeText({180, 60}, "Wmgy", engine::TextAnchor::MiddleCenter);
    Lit system = Scan(*Render(engine));
    auto bundle = engine::AssetBundle::LoadFromFile(file.string());
    ASSERT_TRUE(bundle);
    Lit service = Scan(*Render(engine));
    t->font = bundle->LoadAsset<engine::Font>("ServiceFont");
    Lit own = Scan(*Render(engine));
    bundle->Unload(true);

    EXPECT_NE(service.count, system.count);
    EXPECT_EQ(service.count, own.count);
    EXPECT_EQ(service.minX, own.minX);
}

// Draws a GUI button and a window each GUI pass.
class GuiPanel : public engine::Component {
  public:
    void OnGUI() override {
        engine::Gui::Button({20, 20, 160, 50}, caption);
        // The view covers y = 100 to 160 from the top. The button inside starts 40 down the
        // content, so it would span 140 to 190 on the screen, and its part past 160 must be cut
        // off.
        engine::Gui::BeginScrollView({20, 100, 160, 60}, {0, 0}, {0, 0, 140, 300});
        engine::Gui::Button({0, 40, 140, 50}, "Clipped");
        engine::Gui::EndScrollView();
    }
    std::string caption = "Press me";
};

// GUI rects count y from the top and Frame counts from the bottom, so each GUI position is turned
// over with kSize - 1 - y before a pixel is read.
TEST_F(RenderTextTest, ScreenshotShowsTheGuiOverTheGameWithItsCaptions) {
    MakeImage(canvas, {0, 0}, {200, 200}, kGreen);  // the game's UI, under the GUI
    auto* panel = SceneObject::Create("Panel")->AddComponent<GuiPanel>();
    // OnGUI runs during the step; without it there would be no button for Find to return.
    engine.Step(0.02f);
    const auto found = engine.gui().Find("Press me", true);
    ASSERT_EQ(found.size(), 1u);
    // Copied out of the control, because the rect is used again after the next step has run the
    // GUI anew.
    const engine::Rect at = found.front()->rect;  // top-left origin
    const std::filesystem::path dir = RENDER_TEST_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "gui.png").string();
    ASSERT_TRUE(Screenshot(engine, path));
    auto f = Load(path);
    ASSERT_TRUE(f);

    // Pixels of the button's rect other than its background colour: its caption's.
    const Rgba background =
        f->At(static_cast<int>(at.x) + 2, kSize - 1 - static_cast<int>(at.y) - 2);
    // Counts pixels whose channels differ from the background by more than 60 in total. The inset
    // of 4 pixels keeps the button's border out of the count, so an empty caption can give exactly
    // 0.
    auto textPixels = [&](const Frame& frame, engine::Rect r) {
        int n = 0;
        for (int y = static_cast<int>(r.y) + 4; y < static_cast<int>(r.y + r.height) - 4; ++y)
            for (int x = static_cast<int>(r.x) + 4; x < static_cast<int>(r.x + r.width) - 4; ++x) {
                const Rgba c = frame.At(x, kSize - 1 - y);
                if (std::abs(c.r - background.r) + std::abs(c.g - background.g) +
                        std::abs(c.b - background.b) >
                    60)
                    ++n;
            }
        return n;
    };
    // The game beneath is pure green with no red, so equal red and green at this point means the
    // button covers it.
    EXPECT_EQ(background.g, background.r) << "the button's background is not drawn over the game";
    EXPECT_GT(textPixels(*f, at), 40);
    // The game still shows beside the GUI.
    EXPECT_EQ(f->At(5, 5).g, 255);
    EXPECT_EQ(f->At(5, 5).r, 0);
    // The scroll view clips its button to the view: nothing of it below the view.
    EXPECT_EQ(f->At(100, kSize - 1 - 175).g, 255);
    EXPECT_NE(f->At(100, kSize - 1 - 150).g, 255);

    // Without a caption the same rect is background only.
    panel->caption = "";
    // The new caption reaches the picture only after another GUI pass.
    engine.Step(0.02f);
    ASSERT_TRUE(Screenshot(engine, path));
    f = Load(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(textPixels(*f, at), 0);
}

TEST_F(RenderTest, ScreenshotWritesThePngOrFailsCleanly) {
    MakeImage(canvas, {0, 0}, {50, 50}, kGreen);
    const std::filesystem::path dir = RENDER_TEST_DIR;
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "shot.png").string();
    // A picture left by an earlier run would otherwise satisfy the checks below.
    std::filesystem::remove(path);
    ASSERT_TRUE(Screenshot(engine, path));
    auto f = Load(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), kSize);
    EXPECT_EQ(f->height(), kSize);
    EXPECT_EQ(f->At(100, 100).g, 255);
    EXPECT_FALSE(f->Lit(10, 10));
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A second picture replaces the first whole and leaves no temporary file beside it.
    MakeImage(canvas, {0, 0}, {50, 50}, kRed);
    ASSERT_TRUE(Screenshot(engine, path));
    f = Load(path);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->At(100, 100).r, 255);
    EXPECT_EQ(f->At(100, 100).g, 0);
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(platform_fs::IsTemporaryName(entry.path().filename().string()))
            << entry.path();

    // The parent folder does not exist: the call must report failure and must not create the file.
    const std::string nowhere = (dir / "missing" / "shot.png").string();
    EXPECT_FALSE(Screenshot(engine, nowhere));
    EXPECT_FALSE(std::filesystem::exists(nowhere));

    // A folder in the picture's place stays a folder.
    const std::filesystem::path folder = dir / "taken.png";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(Screenshot(engine, folder.string()));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// The real game, headless: its start window is on the picture a script asks for, and the
// watcher takes one as the window opens.
TEST(RenderGameScreenshot, ScriptAndWatcherPictureTheStartWindow) {
    const std::filesystem::path dir = std::filesystem::path(RENDER_TEST_DIR) / "game";
    // Pictures and saved data of an earlier run are cleared, so the files found later come from
    // this run and the game starts on fresh data.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string shot = (dir / "start.png").string();
    const std::string script = (dir / "script.txt").string();
    // The stream is a temporary, so the script is written out and closed by the end of this
    // statement, before the game reads it.
    std::ofstream(script) << "until active Window_Start 5\nwait 0.5\nscreenshot \"" << shot
                          << "\"\n";
    const std::string command = std::string("\"") + GAME_APP + "\" --headless --script \"" +
                                script + "\" --data \"" + (dir / "data").string() +
                                "\" --screenshot-dir \"" + (dir / "auto").string() + "\"";
    // The call waits for the game to end. A zero result also covers the script, as the pictures
    // are read straight afterwards.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    auto f = Load(shot);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->width(), 640);
    EXPECT_EQ(f->height(), 1136);
    // The exact artwork is not compared. More than 8 distinct colours and a good share of lit
    // pixels are enough to tell a drawn window from a blank or single-coloured one.
    std::set<std::uint32_t> colours;
    int lit = 0;
    for (int y = 0; y < f->height(); y += 4)
        for (int x = 0; x < f->width(); x += 4) {
            Rgba c = f->At(x, y);
            colours.insert(static_cast<std::uint32_t>(c.r << 16 | c.g << 8 | c.b));
            lit += f->Lit(x, y) ? 1 : 0;
        }
    EXPECT_GT(colours.size(), 8u);
    // Every fourth pixel both ways is sampled, a sixteenth of the picture or 45440 points at 640
    // by 1136. A quarter of those, 11360, must be lit.
    EXPECT_GT(lit, f->width() * f->height() / 16 / 4);
    EXPECT_TRUE(std::filesystem::exists(dir / "auto" / "0001-Window_Start.png"));
}

// The real game, headless, loads none of the display's, drawing or sound libraries (the
// loader's own account of what it maps); the first screenshot brings them in.
TEST(GameLibraries, HeadlessRunLoadsNoDisplayLibraryUntilAScreenshotNeedsThem) {
    const std::filesystem::path dir = std::filesystem::path(RENDER_TEST_DIR) / "libraries";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Runs the game with the given script lines after the start window opens and returns its error
    // output, where the dynamic loader writes its trace under LD_DEBUG=files. Both runs share one
    // data folder, so the second starts from what the first saved.
    auto run = [&](const std::string& name, const std::string& lines) {
        const std::string script = (dir / (name + ".txt")).string();
        const std::string loads = (dir / (name + ".loads")).string();
        std::ofstream(script) << "until active Window_Start 5\n" << lines;
        const std::string command = std::string("LD_DEBUG=files \"") + GAME_APP +
                                    "\" --headless --script \"" + script + "\" --data \"" +
                                    (dir / "data").string() + "\" 2> \"" + loads + "\"";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(loads);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    };
    const std::string headless = run("headless", "wait 0.5\n");
    // A control for the checks that follow: libzip must appear in the trace, since an empty trace
    // would make every absent library look like a success.
    ASSERT_NE(headless.find("file=libzip"), std::string::npos) << "no account of the loads";
    for (const char* lib :
         {"libSDL2", "libSDL2_ttf", "libSDL2_image", "libSDL2_mixer", "libgame_window"})
        EXPECT_EQ(headless.find(std::string("file=") + lib), std::string::npos) << lib;

    const std::string shot = (dir / "shot.png").string();
    const std::string shooting = run("shot", "screenshot \"" + shot + "\"\n");
    // The same libraries must now appear, which also shows that the names searched for above are
    // ones the loader really reports.
    EXPECT_NE(shooting.find("file=libSDL2"), std::string::npos);
    EXPECT_NE(shooting.find("libgame_window"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

}  // namespace
}  // namespace render
