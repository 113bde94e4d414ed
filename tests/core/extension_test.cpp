/*
 * Drives Extension's fades, immediate visibility, password effect and language text on one Image,
 * one Text and one RawImage. Time moves only through engine.Step, so alpha can be compared with
 * values worked out beforehand from the easing curve. The rule behind several tests is that a new
 * change to an element first takes its running fade to the end value without running that fade's
 * callbacks. The last test covers RawImage's type registration and its creation from JSON.
 */
#include "core/extension.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "core/hooks.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_types.h"
#include "tests/support/engine_fixture.h"

namespace Korvane::Core {
namespace {

using engine::Graphic;
using engine::Image;
using engine::SceneObject;
using engine::Text;
using engine::TweenPtr;

// The default easing at half time: 1 - (1 - 0.5)^2.
constexpr float kEasedHalf = 0.75f;

class ExtensionTest : public test_support::EngineTest {
  protected:
    // The base fixture is constructed before this body runs, so its engine already exists when the
    // three elements are created.
    ExtensionTest() {
        image = SceneObject::Create("Image", nullptr, true)->AddComponent<Image>();
        text = SceneObject::Create("Text", nullptr, true)->AddComponent<Text>();
        raw = SceneObject::Create("Raw", nullptr, true)->AddComponent<engine::RawImage>();
    }
    // The hook outlives a test, while the callback installed below refers to a local variable. It
    // must be cleared before another test can call it.
    ~ExtensionTest() override { CoreHooks::Get().languageText = nullptr; }

    // Plain pointers that the fixture does not delete. A test that destroys an element's object
    // must not use its pointer afterwards.
    Image* image;
    Text* text;
    engine::RawImage* raw;
};

TEST_F(ExtensionTest, FadesRunOneSecondOnTheTweenClockAndSetTheHitFlagAtOnce) {
    struct Case {
        const char* name;
        // Takes both elements so that one table can hold image and text fades; a callback uses
        // just the one it needs.
        std::function<TweenPtr(Image*, Text*)> fade;
        bool onText;
        float to;
        int raycast;  // -1: the form without the flag
    };
    const Case cases[] = {
        {"ShowImage", [](Image* i, Text*) { return Extension::ShowImage(i); }, false, 1, -1},
        {"HideImage", [](Image* i, Text*) { return Extension::HideImage(i); }, false, 0, -1},
        {"ShowImage/off", [](Image* i, Text*) { return Extension::ShowImage(i, false); }, false, 1,
         0},
        {"HideImage/on", [](Image* i, Text*) { return Extension::HideImage(i, true); }, false, 0,
         1},
        {"ShowText", [](Image*, Text* t) { return Extension::ShowText(t); }, true, 1, -1},
        {"HideText", [](Image*, Text* t) { return Extension::HideText(t); }, true, 0, -1},
        {"ShowText/off", [](Image*, Text* t) { return Extension::ShowText(t, false); }, true, 1, 0},
        {"HideText/on", [](Image*, Text* t) { return Extension::HideText(t, true); }, true, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Text and Image pointers do not convert to each other, so one side is cast to give the
        // conditional a common type.
        Graphic* g = c.onText ? static_cast<Graphic*>(text) : image;
        // Starts at the opposite end, for example at alpha 0 for a fade to 1, so the whole range
        // is crossed.
        const float from = 1 - c.to;
        g->set_alpha(from);
        // Starts as the opposite of the requested flag, so a call that ignored its argument would
        // be noticed. Without a request it starts true and must stay so.
        g->set_raycastTarget(c.raycast != 1);
        const bool flagBefore = g->raycastTarget();

        TweenPtr tween = c.fade(image, text);
        ASSERT_TRUE(tween && tween->IsActive());
        // No time has passed yet: the flag has already changed while alpha is still at its start.
        EXPECT_EQ(g->raycastTarget(), c.raycast < 0 ? flagBefore : c.raycast == 1);
        EXPECT_FLOAT_EQ(g->color().a, from);
        engine.Step(0.5f);
        // At half time a show stands at 0 + 1 * 0.75 = 0.75 and a hide at 1 - 1 * 0.75 = 0.25.
        EXPECT_FLOAT_EQ(g->color().a, from + (c.to - from) * kEasedHalf);
        engine.Step(0.5f);
        EXPECT_FLOAT_EQ(g->color().a, c.to);
        EXPECT_FALSE(tween->IsActive());
    }
}

TEST_F(ExtensionTest, ANewFadeFirstJumpsTheRunningOneToItsEndWithoutItsCallbacks) {
    int hideCompletions = 0;
    image->set_alpha(1);
    Extension::HideImage(image)->OnComplete([&] { ++hideCompletions; });
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 1 - kEasedHalf);

    // The hide stands at 0.25 and is taken to 0, so the show starts from 0. Starting from 0.25, it
    // would reach 0.8125 at half time instead of the 0.75 expected below.
    TweenPtr show = Extension::ShowImage(image);
    EXPECT_FLOAT_EQ(image->color().a, 0);  // the hide ended, quietly
    EXPECT_EQ(hideCompletions, 0);
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(image->color().a, kEasedHalf);
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(image->color().a, 1);
    EXPECT_EQ(hideCompletions, 0);
    // Neither the interrupted hide nor the finished show may remain in the tween list.
    EXPECT_EQ(engine::tween::ActiveCount(), 0u);
}

TEST_F(ExtensionTest, ImmediateVisibilitySettlesARunningFade) {
    struct Case {
        const char* name;
        std::function<void(Graphic*)> set;
        float alpha;
        int raycast;
    };
    const Case cases[] = {
        {"Visiable", [](Graphic* g) { Extension::Visiable(g); }, 1, -1},
        {"InVisiable", [](Graphic* g) { Extension::InVisiable(g); }, 0, -1},
        {"Visiable/off", [](Graphic* g) { Extension::Visiable(g, false); }, 1, 0},
        {"InVisiable/on", [](Graphic* g) { Extension::InVisiable(g, true); }, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        text->set_raycastTarget(c.raycast != 1);
        text->set_alpha(0.5f);
        // A fade towards the other end, stopped half way.
        if (c.alpha == 1)
            Extension::HideText(text);
        else
            Extension::ShowText(text);
        // A quarter of a second leaves the fade running, so the immediate call has something to
        // settle.
        engine.Step(0.25f);
        c.set(text);
        EXPECT_FLOAT_EQ(text->color().a, c.alpha);
        if (c.raycast >= 0) {
            EXPECT_EQ(text->raycastTarget(), c.raycast == 1);
        }
        // Longer than the rest of the fade. A tween that had survived would carry alpha to the
        // other end by now.
        engine.Step(1.0f);
        EXPECT_FLOAT_EQ(text->color().a, c.alpha);  // nothing fades on
    }
    Extension::Visiable(nullptr);  // a missing element is left alone
    Extension::InVisiable(nullptr, true);
}

TEST_F(ExtensionTest, HideRawImageDeactivatesAfterItsFadeUnlessSettledFirst) {
    raw->set_alpha(1);
    Extension::HideRawImage(raw);
    engine.Step(0.5f);
    // The object must stay active while the fade is still visible; deactivation belongs to the
    // fade's completion.
    EXPECT_TRUE(raw->gameObject()->activeSelf());
    engine.Step(0.5f);
    EXPECT_FLOAT_EQ(raw->color().a, 0);
    EXPECT_FALSE(raw->gameObject()->activeSelf());

    // The first part left the object inactive and transparent, so both are restored before the
    // second fade.
    raw->gameObject()->SetActive(true);
    raw->set_alpha(1);
    Extension::HideRawImage(raw);
    engine.Step(0.5f);
    Extension::Visiable(raw);  // the fade's end is jumped to without its deactivation
    EXPECT_FLOAT_EQ(raw->color().a, 1);
    // Passes the time at which the settled fade would have ended, to show that its deactivation
    // does not come late.
    engine.Step(1.0f);
    EXPECT_TRUE(raw->gameObject()->activeSelf());
}

TEST_F(ExtensionTest, PasswordRightScramblesThenShowsTheTick) {
    const std::string_view scramble =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    text->set_text("****");
    TweenPtr typing = Extension::PasswordRight(text);
    engine.Step(0.2f);
    // The scramble characters take one byte apiece while the tick takes three in UTF-8, so size 1
    // means that the tick is not shown yet.
    ASSERT_EQ(text->text().size(), 1u);
    EXPECT_NE(scramble.find(text->text()), std::string_view::npos) << text->text();
    // 0.2 + 0.3 reaches the half second at which the effect ends.
    engine.Step(0.3f);
    EXPECT_EQ(text->text(), "✓");
    EXPECT_FALSE(typing->IsActive());

    // Dies with its text.
    typing = Extension::PasswordRight(text);
    // The text pointer is invalid from here on. The tween handle is kept separately and can still
    // be asked for its state.
    engine::DestroyImmediate(text->gameObject());
    engine.Step(0.5f);
    EXPECT_FALSE(typing->IsActive());
    // A null text still yields a tween object, already inactive, so callers can use the result
    // without a null check.
    EXPECT_FALSE(Extension::PasswordRight(nullptr)->IsActive());
}

TEST_F(ExtensionTest, SetTextAsksTheLanguageTableByDecimalId) {
    text->set_text("old");
    // With no language hook set, the old text is cleared rather than kept, and the error names the
    // id.
    Extension::SetText(text, 101);
    EXPECT_EQ(text->text(), "");
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "ID = 101 Language Not Found"));

    std::string asked;
    CoreHooks::Get().languageText = [&](std::string_view id) {
        // Copied into a string because the view need not stay valid after the call.
        asked = id;
        return "Settings";
    };
    log.Clear();
    text->set_alpha(0);
    // Starts a fade from 0 to 1. No step follows, so alpha can reach 1 below only because SetText
    // settles the fade.
    Extension::ShowText(text);
    Extension::SetText(text, 101);
    EXPECT_EQ(asked, "101");
    EXPECT_EQ(text->text(), "Settings");
    EXPECT_FLOAT_EQ(text->color().a, 1);  // the fade was settled first
    EXPECT_TRUE(log.lines().empty());
    Extension::SetText(nullptr, 5);
}

TEST_F(ExtensionTest, RawImageIsARegisteredGraphicWithItsFields) {
    // Registration comes first, since both the lookup and the JSON form find RawImage by its type
    // name.
    engine::RegisterUiTypes();
    const engine::TypeInfo* info = engine::TypeRegistry::Get().Find("RawImage");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsA("Graphic"));
    SceneObject* made = engine::InstantiateFromJson(engine::Json::parse(R"({
        "name": "Picture",
        "components": [{"type": "RawImage", "uvRect": [0, 0.5, 0.25, 0.5],
                        "color": "#FF000080", "texture": null}]})"));
    ASSERT_NE(made, nullptr);
    auto* picture = made->GetComponent<engine::RawImage>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->uvRect, (engine::Rect{0, 0.5f, 0.25f, 0.5f}));
    // The last two hex digits of the colour are alpha: 80 in hex is 128.
    EXPECT_FLOAT_EQ(picture->color().a, 128 / 255.0f);
    EXPECT_EQ(picture->texture, nullptr);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, ""));
}

}  // namespace
}  // namespace Korvane::Core
