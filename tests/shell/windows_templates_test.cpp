// The shipped window templates, each made on its own.
#include "tests/shell/windows_fixture.h"

namespace windows_test {
namespace {

// Every window template makes its window with every field bound and every handler known.
TEST(WindowTemplates, BindWithoutComplaint) {
    // There is no fixture here, so the test sets up the engine and registers the game's and the
    // UI's types itself. This comes before any template is loaded or made.
    engine::Engine engine;
    game::RegisterGameTypes();
    engine::RegisterUiTypes();
    const char* content = std::getenv("GAME_TEST_CONTENT");
    // An unset variable gives a null pointer, which must not reach the std::string built on the
    // next line.
    ASSERT_NE(content, nullptr);
    const std::string bundles = std::string(content) + "/StreamingAssets/Android/";
    auto prefabs = engine::AssetBundle::LoadFromFile(bundles + "prefabs");
    auto textures = engine::AssetBundle::LoadFromFile(bundles + "textures");
    ASSERT_TRUE(prefabs && textures);
    engine::SetAssetResolver(engine::ResolveContentAsset);
    struct Case {
        WindowName name;
        Depth depth;
    } cases[] = {
        {WindowName::Window_Start, Depth::Down},    {WindowName::Window_Common, Depth::Down},
        {WindowName::Window_Result, Depth::Top},    {WindowName::Window_Tips, Depth::Top},
        {WindowName::Window_CW, Depth::Top},        {WindowName::Window_AdRemove, Depth::Top},
        {WindowName::Window_Pause, Depth::Top},     {WindowName::Window_WakeUp, Depth::Top},
        {WindowName::Window_Dance, Depth::Top},     {WindowName::Window_Cry, Depth::Top},
        {WindowName::Window_GirlSleep, Depth::Top}, {WindowName::Window_ShowTip, Depth::Top},
    };
    for (const Case& c : cases) {
        // One string serves as the enum member's name, the template's name in the bundle and the
        // window's type name, so the three have to stay equal.
        const std::string name = MemberName(c.name);
        auto t = prefabs->LoadAsset<engine::ObjectTemplate>(name);
        ASSERT_TRUE(t) << name;
        // A new capture in each round, opened after the template was loaded, ties every captured
        // line to the making of this one window. A single line is enough to fail.
        engine::LogCapture log;
        SceneObject* made = engine::Instantiate(t);
        ASSERT_NE(made, nullptr) << name;
        auto* window = made->GetComponent<WindowBase>();
        ASSERT_NE(window, nullptr) << name;
        EXPECT_EQ(window->typeName(), name);
        EXPECT_EQ(window->m_Depth, c.depth) << name;
        for (const auto& line : log.lines())
            ADD_FAILURE() << name << ": " << line.text;
        // Every button calls a handler some component of the window has.
        for (auto* button : made->GetComponentsInChildren<engine::Button>(true))
            for (const auto& call : button->onClick.persistentCalls()) {
                // The lookup uses the type of the window component itself, so a handler on another
                // component of the same object would not be found.
                const engine::TypeInfo* info = engine::TypeRegistry::Get().Of(*window);
                EXPECT_NE(info->FindHandler(call.handler), nullptr)
                    << name << ": " << button->gameObject()->name() << " -> " << call.handler;
            }
        // Destroyed at once, so that the next window is made without this one still around.
        engine::DestroyImmediate(made);
    }
    auto* start = prefabs->LoadAsset<engine::ObjectTemplate>("Window_Start").get();
    SceneObject* made = engine::Instantiate(*start);
    auto* w = made->GetComponent<Window_Start>();
    ASSERT_EQ(w->m_MissionItems.size(), 40u);
    for (std::size_t i = 0; i < w->m_MissionItems.size(); ++i) {
        ASSERT_TRUE(w->m_MissionItems[i]) << i;
        const auto& calls = w->m_MissionItems[i]->onClick.persistentCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].handler, "Btn_MissionClick");
        // Button i has to pass i, the value of its level: the first button passes 0 for Mission1
        // and the last passes 39 for Mission40.
        EXPECT_EQ(std::get<int>(calls[0].arg), static_cast<int>(i));
    }
    // The resolver and the loaded bundles are not owned by the local engine, so they are put back
    // by hand for the tests that follow.
    engine::SetAssetResolver(nullptr);
    engine::AssetBundle::UnloadAllAssetBundles(true);
}

}  // namespace
}  // namespace windows_test
