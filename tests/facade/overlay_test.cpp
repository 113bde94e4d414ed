/*
 * Exercises the popup overlay that Authentication_Flow manages, using the templates from the real
 * resource bundle. The first popup added creates the overlay root, which is then reused; the list
 * of open popups decides whether the root and its mask are shown. The loading veil, the toasts and
 * the exit confirmation all go through that same list, so most tests act on one of them and then
 * read the list, the mask and the root. Removal from the list shows at once, while the objects
 * themselves go in a later frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "facade/Authentication_Flow.h"
#include "facade/OverlayPopups.h"
#include "platform/engine/engine.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/canvas.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/graphic.h"
#include "platform/engine/ui/ui_types.h"

namespace {

using engine::SceneObject;
using K_SDK::Authentication_Flow;
using K_SDK::AuthenticationRoot;
using K_SDK::KVFloatingToast;
using K_SDK::KVLoading;

class OverlayTest : public ::testing::Test {
  protected:
    // The types are registered before the bundle is mounted, so they are known by the time a test
    // makes an object from a template. A missing content folder fails the test here rather than
    // skipping it.
    void SetUp() override {
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        const char* content = std::getenv("GAME_TEST_CONTENT");
        ASSERT_NE(content, nullptr);
        ASSERT_TRUE(engine::Resources::Mount(
            (std::filesystem::path(content) / "resources.bundle").string()));
        engine::SetAssetResolver(engine::ResolveContentAsset);
    }
    void TearDown() override {
        // One test installs a font source that refers to its own local variable. That variable is
        // gone by now, while the engine and its objects still exist, so the source is cleared
        // first.
        K_SDK::OverlayFont::SetSource({});
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
    }

    void Step(int frames = 1, float dt = 0.1f) {
        for (int i = 0; i < frames; ++i)
            engine.Step(dt);
    }
    // A bare popup, as a service would make one from its own resource.
    static engine::Transform* Popup(const std::string& name) {
        // The suffix is part of the check: adding the popup has to strip it, so that
        // "Modal(Clone)" is found as "Modal".
        return SceneObject::Create(name + "(Clone)", nullptr, true)->transform();
    }
    // Null until the first use of the overlay. The three helpers below test for that, so they
    // answer false instead of failing when nothing has been opened yet.
    static AuthenticationRoot* Root() { return Authentication_Flow::root(); }
    static bool Shown() { return Root() && Root()->m_root->activeSelf(); }
    static bool MaskShown() { return Root() && Root()->maskBg->gameObject()->activeSelf(); }
    static bool OwnEventSystemOn() {
        return Root() && Root()->_eventSystem->gameObject()->activeSelf();
    }
    static SceneObject* GameEventSystem() {
        SceneObject* o = SceneObject::Create("GameEventSystem");
        o->AddComponent<engine::EventSystem>();
        return o;
    }

    engine::Engine engine;
};

TEST_F(OverlayTest, MaskShowsExactlyWhileAnOpenPopupAskedForIt) {
    auto* modal = Popup("Modal");
    auto* plain = Popup("Plain");
    Authentication_Flow::AddChild(modal, true);
    ASSERT_TRUE(Authentication_Flow::isInit());
    SceneObject* overlay = Root()->gameObject();
    EXPECT_EQ(overlay->name(), "AuthenticationRoot");
    EXPECT_TRUE(Shown());
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(modal->gameObject()->name(), "Modal");
    EXPECT_EQ(modal->gameObject()->parent(), Root()->m_Content->gameObject());
    EXPECT_EQ(Authentication_Flow::GetChildByName("Modal"), modal->gameObject());

    Authentication_Flow::AddChild(plain, false);
    EXPECT_TRUE(MaskShown()) << "a popup without mask must not take the modal's away";
    Authentication_Flow::AddChild(plain, true);  // already open: ignored, flag included
    // A null popup is ignored, and so was the repeated one above: the list holds two entries after
    // four calls.
    Authentication_Flow::AddChild(nullptr, true);
    EXPECT_EQ(Authentication_Flow::childList().size(), 2u);

    // A reference that turns null once its object is destroyed, so the test can still ask about
    // the popup afterwards. A plain pointer would dangle.
    const engine::Ref<engine::Transform> removed = modal;
    Authentication_Flow::RemoveChild(modal);
    // The remaining popup was first added without a mask. Had its second, ignored add changed the
    // flag, the mask would still be on.
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(Shown());
    EXPECT_EQ(Authentication_Flow::GetChildByName("Modal"), nullptr);

    Authentication_Flow::RemoveChild(plain);
    EXPECT_FALSE(Shown());
    Authentication_Flow::RemoveChild(nullptr);
    // Taking a popup off the list does not destroy it on the spot; that needs a frame.
    Step();
    EXPECT_EQ(removed.get(), nullptr) << "removed popups are destroyed";

    // Asking for the root's transform shows the overlay even though its list is empty.
    Authentication_Flow::RootTransform();
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(MaskShown()) << "no open popup asks for the mask";

    auto* again = Popup("Again");
    Authentication_Flow::AddChild(again, false);
    EXPECT_EQ(Root()->gameObject(), overlay) << "the overlay is made once";
    EXPECT_TRUE(Shown());
    EXPECT_FALSE(MaskShown());
    EXPECT_EQ(engine::FindObjectsOfType<AuthenticationRoot>().size(), 1u);
}

TEST_F(OverlayTest, ToastOverTheVeilKeepsItsMask) {
    KVLoading::Show("wait");
    EXPECT_TRUE(MaskShown());
    // The toast asks for no mask but is opened on top of a veil that does. The mask depends on all
    // open popups, not on the newest one.
    Authentication_Flow::ShowMsg("hello");
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(Authentication_Flow::childList().size(), 2u);
    KVLoading::Hide();
    EXPECT_FALSE(MaskShown());
    EXPECT_TRUE(Shown()) << "the toast is still open";
}

TEST_F(OverlayTest, OneVeilAndTheFirstHideRemovesIt) {
    KVLoading::Show("a");
    // The second call reuses the open veil and replaces its text, so the list has one entry and
    // the text is "b".
    KVLoading::Show("b");
    Step();
    ASSERT_EQ(Authentication_Flow::childList().size(), 1u);
    SceneObject* veil = Authentication_Flow::GetChildByName("KVLoading");
    ASSERT_NE(veil, nullptr);
    auto* text = veil->GetComponent<KVLoading>()->m_Text.get();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), "b");
    EXPECT_TRUE(text->enabled()) << "with no font source the text shows at once";

    // Shows are not counted: one Hide ends two of them, and a further Hide with no veil open does
    // nothing.
    KVLoading::Hide();
    EXPECT_EQ(Authentication_Flow::GetChildByName("KVLoading"), nullptr);
    EXPECT_FALSE(Shown());
    KVLoading::Hide();
    Step();
    EXPECT_TRUE(Authentication_Flow::childList().empty());
}

TEST_F(OverlayTest, VeilTextWaitsForTheServiceFont) {
    std::shared_ptr<engine::Font> font;
    // The source returns whatever the variable holds at that moment: null at first, and the font
    // once it is assigned below. Until then the text stays switched off.
    K_SDK::OverlayFont::SetSource([&] { return font; });
    KVLoading::Show("loading");
    Step(3);
    auto* text =
        Authentication_Flow::GetChildByName("KVLoading")->GetComponent<KVLoading>()->m_Text.get();
    EXPECT_FALSE(text->enabled());
    font = std::make_shared<engine::Font>();
    Step();
    EXPECT_TRUE(text->enabled());
    EXPECT_EQ(text->font, font);
}

TEST_F(OverlayTest, ShowMsgBeforeTheOverlayExistsCreatesIt) {
    ASSERT_FALSE(Authentication_Flow::isInit());
    Authentication_Flow::ShowMsg("first");
    ASSERT_TRUE(Authentication_Flow::isInit());
    ASSERT_EQ(Authentication_Flow::childList().size(), 1u);
    // Gives the toast a frame to fill in its text and fit its background before both are measured.
    Step();
    auto* toast =
        Authentication_Flow::childList()[0]->gameObject()->GetComponent<KVFloatingToast>();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->m_FloatingText->text(), "first");
    EXPECT_FALSE(MaskShown());
    // The background fits the text with a margin of 50 each way.
    EXPECT_FLOAT_EQ(toast->m_FloatingTrans->sizeDelta().x,
                    toast->m_FloatingText->preferredWidth() + 50);
}

TEST_F(OverlayTest, ToastGoesWhenItsAnimationEnds) {
    const float animation = KVFloatingToast::kRiseSeconds + KVFloatingToast::kStaySeconds +
                            KVFloatingToast::kFadeSeconds;
    Authentication_Flow::ShowMsg("bye");
    // The animation's length in frames of 0.1 s, rounded down. The toast must still be open two
    // frames before that point and gone two frames after it, which leaves room for rounding on
    // either side.
    const int frames = static_cast<int>(animation / 0.1f);
    Step(frames - 2);
    EXPECT_EQ(Authentication_Flow::childList().size(), 1u);
    Step(4);
    EXPECT_TRUE(Authentication_Flow::childList().empty());
    EXPECT_FALSE(Shown());
}

TEST_F(OverlayTest, ToastGoesOnItsFallbackWhenGameTimeStands) {
    Authentication_Flow::ShowMsg("stuck");
    engine.time().timeScale = 0;  // the tweens stop; the fallback counts unscaled time
    // The same window of two frames before and two after, now around the fallback time. Each step
    // still counts 0.1 s of unscaled time although the game clock stands still.
    Step(static_cast<int>(KVFloatingToast::kFallbackSeconds / 0.1f) - 2);
    EXPECT_EQ(Authentication_Flow::childList().size(), 1u);
    Step(4);
    EXPECT_TRUE(Authentication_Flow::childList().empty());
}

TEST_F(OverlayTest, AtMostOneEventSystemIsOn) {
    SceneObject* game = GameEventSystem();
    KVLoading::Show("");
    EXPECT_FALSE(OwnEventSystemOn()) << "the game's event system was already on";
    Step();
    EXPECT_FALSE(OwnEventSystemOn());

    engine::Destroy(game);
    // Two frames, since the destroyed object has to go first and the overlay then has to notice
    // that no other event system is left.
    Step(2);
    EXPECT_TRUE(OwnEventSystemOn()) << "with no other, the overlay takes input itself";
    EXPECT_EQ(engine::EventSystem::current(), Root()->_eventSystem.get());

    // A new event system from the game takes over again: within one frame the overlay switches its
    // own off. One is left in the engine's list, although the overlay's object still exists.
    GameEventSystem();
    Step();
    EXPECT_FALSE(OwnEventSystemOn());
    EXPECT_EQ(engine.eventSystems().systems().size(), 1u);
}

TEST_F(OverlayTest, OverlayWithoutAnyEventSystemUsesItsOwn) {
    Authentication_Flow::ShowMsg("x");
    // No frame is run in between, so the overlay has to choose its event system while it is being
    // opened.
    EXPECT_TRUE(OwnEventSystemOn());
}

TEST_F(OverlayTest, ScalerFollowsTheScreen) {
    const struct {
        int width, height;
        engine::Vector2 reference;
        float match;
    } cases[] = {{640, 1136, {640, 1136}, 0}, {1136, 640, {1136, 640}, 1}};
    for (const auto& c : cases) {
        // The size is set before the template is instantiated, because the scaler's values are
        // read straight afterwards without running a frame.
        engine.screen().width = c.width;
        engine.screen().height = c.height;
        auto tpl = engine::Resources::Load<engine::ObjectTemplate>("Prefab/AuthenticationRoot");
        ASSERT_TRUE(tpl);
        SceneObject* o = engine::Instantiate(tpl);
        auto* scaler = o->GetComponent<engine::CanvasScaler>();
        ASSERT_NE(scaler, nullptr);
        EXPECT_EQ(scaler->referenceResolution, c.reference) << c.width;
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match) << c.width;
        engine::DestroyImmediate(o);
    }
}

TEST_F(OverlayTest, ExitAccountConfirmationToastsClosesThenCallsBack) {
    int calls = 0;
    K_SDK::Pop_ExitAccountTip::Open([&] {
        ++calls;
        // Runs inside the callback, so it proves the order: the popup has already left the list
        // when the caller hears of the confirmation.
        EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_ExitAccountTip"), nullptr);
    });
    // Half a second, enough for the opening animation to finish before the panel's scale is
    // compared.
    Step(5);
    SceneObject* pop = Authentication_Flow::GetChildByName("Pop_ExitAccountTip");
    ASSERT_NE(pop, nullptr);
    EXPECT_TRUE(MaskShown());
    EXPECT_EQ(pop->Find("Panel")->transform()->localScale(), engine::Vector3::One())
        << "the opening animation ends at the panel's own scale";
    // Calls the handler by name, as a button would, and reports whether one was found. The
    // callback has run by the time this returns, since no frame passes before the count is
    // checked.
    EXPECT_TRUE(engine::SendMessage(pop, "Btn_Ok"));
    EXPECT_EQ(calls, 1);
    // What is left is the toast raised by the confirmation. It asks for no mask, so the mask went
    // away with the popup.
    ASSERT_EQ(Authentication_Flow::childList().size(), 1u);
    EXPECT_NE(Authentication_Flow::childList()[0]->gameObject()->GetComponent<KVFloatingToast>(),
              nullptr);
    EXPECT_FALSE(MaskShown());
}

}  // namespace
