/*
 * Tests the static ExtendClass helpers on UI components: anchored positions, colours given on a 0
 * to 255 scale, the empty-text check and component lookup by child path. Elements are created in
 * the scene, changed through a helper and read back. Failures are judged by the captured log and
 * by positions that stay as they were.
 */
#include "core/extend_class.h"

#include <gtest/gtest.h>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/ui/graphic.h"
#include "tests/support/engine_fixture.h"

namespace Korvane::Core {
namespace {

using engine::SceneObject;
using engine::Vector2;

class ExtendClassTest : public test_support::EngineTest {};

TEST_F(ExtendClassTest, AnchoredPositionsOfElementsWithAndWithoutARectangle) {
    // The third argument gives L and R the rectangle that Flat is created without.
    auto* left = SceneObject::Create("L", nullptr, true)->AddComponent<engine::Image>();
    auto* right = SceneObject::Create("R", nullptr, true)->AddComponent<engine::Text>();
    auto* flat = SceneObject::Create("Flat")->AddComponent<engine::Image>();  // no rectangle

    ExtendClass::SetUIPositionAn(left, {10, 20});
    ExtendClass::SetUIPositionAn(right, {-5, 7});
    EXPECT_EQ(ExtendClass::GetUIPositionAn(left), (Vector2{10, 20}));
    ExtendClass::SwapUIPositionAn(left, right);
    EXPECT_EQ(ExtendClass::GetUIPositionAn(left), (Vector2{-5, 7}));
    EXPECT_EQ(ExtendClass::GetUIPositionAn(right), (Vector2{10, 20}));
    EXPECT_TRUE(log.lines().empty());

    // The set and the following get log one error apiece, and the get answers with a zero vector,
    // which makes the two lines counted below.
    ExtendClass::SetUIPositionAn(flat, {1, 1});
    EXPECT_EQ(ExtendClass::GetUIPositionAn(flat), Vector2{});
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    for (const auto& line : lines) {
        EXPECT_EQ(line.type, engine::LogType::Error);
        EXPECT_EQ(line.text, "Not have RectTransform");
    }
    log.Clear();
    // The unusable element comes second here and first in the next call, so both argument
    // positions are checked.
    ExtendClass::SwapUIPositionAn(left, flat);
    ExtendClass::SwapUIPositionAn(nullptr, right);
    lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Swap Error!  Not have RectTransform");
    EXPECT_EQ(ExtendClass::GetUIPositionAn(left), (Vector2{-5, 7}));  // nothing moved
}

TEST_F(ExtendClassTest, ColourAlphaTextAndPathHelpers) {
    SceneObject* root = SceneObject::Create("Root", nullptr, true);
    SceneObject* panel = SceneObject::Create("Panel", root, true);
    auto* text = SceneObject::Create("Label", panel, true)->AddComponent<engine::Text>();
    auto* image = panel->AddComponent<engine::Image>();

    // Channels are divided by 255: 51 becomes 0.2 and 102 becomes 0.4.
    ExtendClass::SetColor(text, 255, 51, 0, 102);
    EXPECT_EQ(text->color(), (engine::Color{1, 0.2f, 0, 0.4f}));
    // 510 / 255 gives 2, beyond the usual upper end of 1.
    ExtendClass::SetAlpha(image, 510);  // not clamped, unlike VexaExtensions::SetAlpha
    EXPECT_FLOAT_EQ(image->color().a, 2.0f);
    ExtendClass::SetAlpha(image, 51);
    EXPECT_FLOAT_EQ(image->color().a, 0.2f);

    EXPECT_TRUE(ExtendClass::IsNull(""));
    EXPECT_FALSE(ExtendClass::IsNull(" "));

    EXPECT_EQ(ExtendClass::GetComponent<engine::Text>(root, "Panel/Label"), text);
    EXPECT_EQ(ExtendClass::GetComponent<engine::Text>(root->transform(), "Panel/Label"), text);
    // Label holds a Text and its parent Panel holds the Image, so null shows that the lookup stays
    // with the object the path names.
    EXPECT_EQ(ExtendClass::GetComponent<engine::Image>(root, "Panel/Label"), nullptr);
    EXPECT_EQ(ExtendClass::GetComponent<engine::Text>(root, "Label"), nullptr);  // a path
    // The cast selects the scene object overload, as the helper also accepts a transform.
    EXPECT_EQ(ExtendClass::GetComponent<engine::Text>(static_cast<SceneObject*>(nullptr), "x"),
              nullptr);
}

}  // namespace
}  // namespace Korvane::Core
