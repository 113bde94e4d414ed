/*
 * Builds a small game in memory, packs it in a scratch folder and boots an engine on it. The
 * constructor fills the files map with tables and templates, which a test may still change until
 * Boot writes them to disk. Boot then packs the folder, starts the platform, runs beforeBoot and
 * steps the engine until GameManager reports itself initialised. After that the tests drive frames
 * through Steps and StepSeconds, and the destructor stops the platform before it unloads the
 * bundles.
 */
#include "tests/shell/shell_fixture.h"

#include <fstream>
#include <sstream>

#include "app/start_scene.h"
#include "platform/engine/application.h"
#include "platform/engine/bundle.h"
#include "platform/engine/startup.h"
#include "platform/engine/ui/event_system.h"
#include "platform/engine/ui/ui_types.h"
#include "tools/packer/packer.h"

#ifndef SHELL_TEST_SOURCE_CONTENT
#error "SHELL_TEST_SOURCE_CONTENT names the source content folder"
#endif

namespace shell_test {

namespace fs = std::filesystem;

std::string SourceFile(const std::string& path) {
    return ReadFile(fs::path(SHELL_TEST_SOURCE_CONTENT) / path);
}

namespace {

// The third row has the word "seven" where the other two have a number, so the table also carries
// a value that is no integer.
const char* kBagItems = R"({"Infos": [
  {"Texts": ["Key", "pic_key", "0", ""]},
  {"Texts": ["Bible", "pic_bible", "1", "pic_bible_big"]},
  {"Texts": ["Odd", "pic_key", "seven", ""]}
]})";

// The rows are out of numeric order and 202 comes twice, first with only three texts where every
// other row has eight.
const char* kLanguageText = R"({"Infos": [
  {"Texts": ["124", "版本", "Build", "Version", "Сборка", "Version fr", "バージョン", "버전"]},
  {"Texts": ["11", "第十二关", "Level twelve", "Stufe zwölf", "Уровень", "Niveau douze", "第十二", "열둘"]},
  {"Texts": ["0", "第一关", "Level one", "Stufe eins", "Первый", "Niveau un", "第一", "하나"]},
  {"Texts": ["202", "确定", "OK"]},
  {"Texts": ["202", "重复", "Again", "", "", "", "", ""]}
]})";

// The second hint has only its English text filled, the first has all three.
const char* kTipsword = R"({"tipsword": [
  {"ID": 1000, "TextCN": "提示一", "TextEN": "Hint one", "TextJP": "ヒント"},
  {"ID": 1001, "TextCN": "", "TextEN": "Answer one", "TextJP": ""}
]})";

}  // namespace

// The name is joined into the JSON unescaped, so it must hold no quotes or backslashes. panelNums
// only sets m_PanelNums: the children are the same two pop-ups and two panels whatever it is.
std::string LevelTemplate(const std::string& name, int panelNums) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [{"type": "MissionBase", "m_PanelsTrans": {"ref": "Panels"}, "m_PanelNums": )" +
           std::to_string(panelNums) + R"(}],
  "children": [
    {"name": "Panels", "rect": {"size": [640, 1136]}},
    {"name": "PopA", "active": false, "rect": {"size": [400, 300]}, "components": [{"type": "PopBase"}]},
    {"name": "PopB", "active": false, "rect": {"size": [300, 200]},
     "components": [{"type": "PopBase", "m_CutOut": true}]},
    {"name": "Panel", "active": false, "rect": {"size": [640, 1136]},
     "components": [{"type": "PanelBase", "m_IsDrakOpenClose": [true, false]}]},
    {"name": "Panel2", "active": false, "rect": {"size": [640, 1136]},
     "components": [{"type": "PanelBase", "m_IsDrakOpenClose": [true, true]}]}
  ]})";
}

std::string WindowTemplate(const std::string& name, int depth) {
    return R"({"name": ")" + name +
           R"(", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "size": [0, 0]},
  "components": [{"type": "CountingWindow", "m_Depth": )" +
           std::to_string(depth) + "}]}";
}

// Nothing touches the disk here, so a test can still replace or remove any entry before Boot.
ShellTest::ShellTest() {
    files["prefabs/UIRoot.template.json"] =
        ReadFile(fs::path(SHELL_TEST_SOURCE_CONTENT) / "prefabs" / "UIRoot.template.json");
    files["gamedatas/BagItems.json"] = kBagItems;
    files["gamedatas/LanguageText.json"] = kLanguageText;
    files["gamedatas/Tipsword.json"] = kTipsword;
    // The service facade asks for its font bundle; bytes are enough, nothing draws here.
    files["font/HanSans-Test.ttf"] = "font";
    files["resources/note.txt"] = "fixture";
    const std::pair<const char*, int> windowDepths[] = {
        {"Window_Start", 0}, {"Window_Bag", 1},    {"Window_Common", 0},
        {"Window_Pause", 2}, {"Window_Result", 2}, {"Window_WakeUp", 2},
        {"Window_Dance", 2}, {"Window_Tips", 2},   {"Window_CW", 7},
    };
    for (auto [name, depth] : windowDepths)
        files[std::string("prefabs/") + name + ".template.json"] = WindowTemplate(name, depth);
    // Unlike the windows above, this template has no component at all.
    files["prefabs/Window_AdRemove.template.json"] =
        R"({"name": "Window_AdRemove", "rect": {"size": [10, 10]}, "components": []})";
    // Three levels suffice for the level tests: the first, the one that follows it and the last.
    files["prefabs/Mission1.template.json"] = LevelTemplate("Mission1");
    files["prefabs/Mission2.template.json"] = LevelTemplate("Mission2", 2);
    files["prefabs/Mission40.template.json"] = LevelTemplate("Mission40");
    engine::RegisterUiTypes();
    game::RegisterGameTypes();
    // The window templates name CountingWindow as their component type, so it is registered along
    // with the engine's and the game's types.
    engine::TypeRegistry::Get().Register<CountingWindow>();
}

// This body runs before the members are destroyed, so the platform stops while the scratch folder
// held by dir still exists.
ShellTest::~ShellTest() {
    engine::StopPlatform();
    engine::AssetBundle::UnloadAllAssetBundles(false);
}

// Since an empty text erases the entry, an empty file can't be set up this way. Erasing a path
// that isn't there does nothing.
void ShellTest::SetFile(const std::string& path, const std::string& text) {
    if (text.empty())
        files.erase(path);
    else
        files[path] = text;
}

void ShellTest::Boot(bool expectInit) {
    const fs::path content = dir / "content";
    const fs::path packed = dir / "packed";
    for (auto& [path, text] : files) {
        // An output stream creates no folders, so the parents must exist before the file is
        // opened.
        fs::create_directories((content / path).parent_path());
        // Binary mode keeps the bytes as given, and the temporary stream closes at the end of the
        // statement, before the packer reads the file.
        std::ofstream(content / path, std::ios::binary) << text;
    }
    std::string error;
    // The loop above creates only folders that occur in the map's paths, and the default entries
    // have none under textures or sounds.
    fs::create_directories(content / "textures");
    fs::create_directories(content / "sounds");
    for (const char* pic : {"pic_key", "pic_bible", "pic_bible_big", "LoadingSign"})
        ASSERT_TRUE(packer::WritePicture(content / "textures" / (std::string(pic) + ".png"), 16, 16,
                                         "frame", "336699", pic, &error))
            << error;
    for (const char* sound : {"bgm_", "effect_button"})
        ASSERT_TRUE(packer::WriteTone(content / "sounds" / (std::string(sound) + ".wav"), 0.2f, 440,
                                      &error))
            << error;
    ASSERT_TRUE(packer::PackContent(content, packed, &error)) << error;

    engine::Application::set_contentPath(packed.string());
    engine::Application::set_streamingAssetsPath((packed / "StreamingAssets").string());
    engine::Application::set_persistentDataPath((dir / "data").string());
    engine::StartPlatform();
    if (beforeBoot) beforeBoot();
    engine.RegisterScene("Start", [] {
        engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
        engine::SceneObject::Create("GameManager")->AddComponent<GameManager>();
    });
    engine.Boot("Start");
    // Instance is tested first because it may be null until the scene has created the manager.
    auto ready = [] { return GameManager::Instance() && GameManager::Instance()->IsInit(); };
    // At most 60 steps of 1/60 s, one second of game time, and fewer once the manager is ready.
    for (int i = 0; i < 60 && !ready(); ++i)
        engine.Step(1.0f / 60);
    // Compared both ways: with expectInit false, a start-up that succeeds after all fails the
    // test.
    ASSERT_EQ(ready(), expectInit);
}

void ShellTest::Steps(int n, float dt) {
    for (int i = 0; i < n; ++i)
        engine.Step(dt);
}

// The small slack absorbs rounding in the running sum: 0.25 s at 1/60 takes 15 steps, not a
// sixteenth when the sum lands just below 0.25. dt must be above zero or the loop doesn't end.
void ShellTest::StepSeconds(float seconds, float dt) {
    for (float t = 0; t < seconds - 1e-4f; t += dt)
        engine.Step(dt);
}

}  // namespace shell_test
