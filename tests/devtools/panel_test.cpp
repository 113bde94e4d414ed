// The developer panel's tree: pages made along paths, the grid, the registrars' order.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "devtools/DevGUI.h"
#include "devtools/DevelopeButtonRegister.h"
#include "platform/engine/gui.h"
#include "platform/engine/log.h"
#include "tests/support/case_names.h"
#include "tests/support/engine_fixture.h"

namespace devtools_test {
namespace {

using Korvane::Develope::DevButtonDelegate;
using Korvane::Develope::DevelopeButtonRegister;
using Korvane::Develope::DevGUIRenderer;
using Korvane::Develope::DevLabel;
using Korvane::Develope::DevPannel;
using Korvane::Develope::DevTypeInfo;
using Korvane::Develope::DevUtility;
using Korvane::Develope::DevViewMaker;
using Korvane::Develope::IDevGUIContainer;
using Korvane::Develope::IDevGUILinkerCommand;
using Korvane::Develope::IDevGUIRenderer;

// The captions of a page's entries, in order.
std::vector<std::string> Captions(const IDevGUIContainer& page) {
    std::vector<std::string> out;
    for (const auto& c : page.GetContents())
        out.push_back(c->NameID());
    return out;
}

// The page a chain of page buttons leads to from the root; none when a step is missing.
const IDevGUIContainer* PageAt(const std::vector<std::string>& steps) {
    const IDevGUIContainer* page = DevGUIRenderer::root().get();
    for (const std::string& step : steps) {
        if (!page) return nullptr;
        auto* linker = dynamic_cast<IDevGUILinkerCommand*>(page->FindChild(step));
        page = linker ? linker->NextPannel() : nullptr;
    }
    return page;
}

// Registrars listed for one test, restored afterwards.
class RegistrarTest : public test_support::EngineTest {
  protected:
    RegistrarTest() : saved_(DevUtility::Types()) { DevUtility::ClearTypes(); }
    ~RegistrarTest() override {
        DevUtility::ClearTypes();
        for (const DevTypeInfo& t : saved_)
            DevUtility::Add(t);
    }

  private:
    std::vector<DevTypeInfo> saved_;
};

// ---- placing entries along paths ----

struct PathCase {
    std::string name;
    std::vector<std::string> paths;  // the entries, each placed as a button at its path
    std::vector<std::string> page;   // the page to look at, by its page buttons from the root
    std::vector<std::string> captions;
    std::string error;  // a fragment of the error line expected, or none
};
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

class PagePathTest : public test_support::EngineTest,
                     public ::testing::WithParamInterface<PathCase> {};

TEST_P(PagePathTest, EntriesLandOnTheirPages) {
    const PathCase& c = GetParam();
    DevUtility::ClearTypes();
    DevGUIRenderer::Init();
    // A label the paths may run into.
    DevViewMaker::AddContent("", std::make_shared<DevLabel>("label1"));
    for (const std::string& path : c.paths) {
        const auto slash = path.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        DevViewMaker::AddContent(folder, std::make_shared<DevButtonDelegate>(name, nullptr));
    }
    const IDevGUIContainer* page = PageAt(c.page);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Captions(*page), c.captions);
    if (c.error.empty())
        EXPECT_FALSE(log.Contains(engine::LogType::Error, ""));
    else
        EXPECT_TRUE(log.Contains(engine::LogType::Error, c.error));
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PagePathTest,
    ::testing::Values(
        PathCase{"shared pages A and B", {"A/B/x", "A/B/y"}, {"A", "B"}, {"返回", "x", "y"}, ""},
        PathCase{
            "page A holds its back button and B", {"A/B/x", "A/B/y"}, {"A"}, {"返回", "B"}, ""},
        PathCase{
            "a root entry comes after the close button", {"x"}, {}, {"关闭", "label1", "x"}, ""},
        PathCase{"a segment equal to the back caption",
                 {"A/返回/z"},
                 {"A"},
                 {"返回", "z"},
                 "<color=red>z</color> 没有下级界面"},
        PathCase{"a label in the path",
                 {"label1/q"},
                 {},
                 {"关闭", "label1", "q"},
                 "<color=red>q</color> type==DevButtonDelegate , 不是 IDevGUIContainer 类型"}),
    test_support::NamedBy<&PathCase::name>());

TEST_F(RegistrarTest, ALabelWithoutAClickAddsOnlyTheLabel) {
    struct Speed : DevelopeButtonRegister {
        void Init() override {
            AddDelegateButtonWithLabel(
                "Speed", [] { return "1x"; }, nullptr);
        }
    };
    DevUtility::Register<Speed>("Speed");
    DevGUIRenderer::Init();
    EXPECT_EQ(Captions(*DevGUIRenderer::root()), (std::vector<std::string>{"关闭", "Speedlabel"}));
}

TEST_F(RegistrarTest, AFoldRootPrefixesEveryEntry) {
    struct Folded : DevelopeButtonRegister {
        std::string foldRoot() const override { return "F"; }
        void Init() override {
            AddDelegateButton("G/b", [] {});
            AddInput("in", "text", [](const std::string&) {});
        }
    };
    DevUtility::Register<Folded>("Folded");
    DevGUIRenderer::Init();
    ASSERT_NE(PageAt({"F", "G"}), nullptr);
    EXPECT_EQ(Captions(*PageAt({"F", "G"})), (std::vector<std::string>{"返回", "b"}));
    EXPECT_EQ(Captions(*PageAt({"F"})), (std::vector<std::string>{"返回", "G", "in"}));
}

TEST_F(RegistrarTest, BackAndNextButtonsMoveThePageAndTheCloseButtonClosesThePanel) {
    DevGUIRenderer::Init();
    DevViewMaker::AddContent("A", std::make_shared<DevButtonDelegate>("x", nullptr));
    DevGUIRenderer::ToggleVisible(true);
    auto* next = dynamic_cast<Korvane::Develope::IDevGUILayoutButton*>(
        DevGUIRenderer::root()->FindChild("A"));
    ASSERT_NE(next, nullptr);
    next->OnClick();
    EXPECT_EQ(DevGUIRenderer::m_CurrentContainer(), PageAt({"A"}));
    dynamic_cast<Korvane::Develope::IDevGUILayoutButton*>(
        DevGUIRenderer::m_CurrentContainer()->FindChild("返回"))
        ->OnClick();
    EXPECT_EQ(DevGUIRenderer::m_CurrentContainer(), DevGUIRenderer::root().get());
    dynamic_cast<Korvane::Develope::IDevGUILayoutButton*>(DevGUIRenderer::root()->FindChild("关闭"))
        ->OnClick();
    EXPECT_FALSE(DevGUIRenderer::IsOpen());
}

// ---- the grid ----

struct GridCase {
    std::string name;
    bool landscape;
    int entry;
    engine::Rect rect;
};
void PrintTo(const GridCase& c, std::ostream* os) {
    *os << c.name;
}

class GridTest : public test_support::EngineTest, public ::testing::WithParamInterface<GridCase> {};

TEST_P(GridTest, EntriesFillColumnsTopToBottom) {
    const GridCase& c = GetParam();
    if (c.landscape) engine.screen() = {1136, 640};
    DevPannel page("P");
    EXPECT_EQ(page.GetRect(c.entry), c.rect);
}

INSTANTIATE_TEST_SUITE_P(
    Grid, GridTest,
    ::testing::Values(GridCase{"portrait entry 0", false, 0, {0, 0, 200, 50}},
                      GridCase{"portrait entry 14", false, 14, {0, 840, 200, 50}},
                      GridCase{"portrait entry 15", false, 15, {210, 0, 200, 50}},
                      GridCase{"landscape entry 8", true, 8, {0, 480, 200, 50}},
                      GridCase{"landscape entry 9", true, 9, {210, 0, 200, 50}}),
    test_support::NamedBy<&GridCase::name>());

TEST(PannelShape, LandscapePagesUseTheWideScrollView) {
    engine::Engine e;
    e.screen() = {1136, 640};
    DevPannel page("P");
    EXPECT_EQ(page.perColumnShowCount, 9);
    EXPECT_EQ(page.ScrollViewW, 1136);
    EXPECT_EQ(page.ScrollViewH, 640);
    EXPECT_EQ(page.ScrollViewY, 30);
}

TEST(PannelShape, TheContentIsAsWideAsItsColumnsWithTheirSpacing) {
    engine::Engine e;
    DevPannel page("P");
    for (int i = 0; i < 16; ++i)
        page.AddContent(std::make_shared<DevLabel>("l" + std::to_string(i)));
    // 16 entries: two columns, the second starting at 210 and ending at 410.
    EXPECT_EQ(page.ContentRect().width, 420);
    EXPECT_GE(page.ContentRect().width, page.GetRect(15).x + page.GetRect(15).width);
    EXPECT_EQ(page.ContentRect().height, 1138);
}

struct MatrixCase {
    std::string name;
    int width, height;
    float scaleX, scaleY;
};
void PrintTo(const MatrixCase& c, std::ostream* os) {
    *os << c.name;
}

class PanelMatrixTest : public test_support::EngineTest,
                        public ::testing::WithParamInterface<MatrixCase> {};

// Drawing is scaled from the 640 x 1138 reference (1138 x 640 in landscape), and put back.
TEST_P(PanelMatrixTest, ScalesFromTheReferenceAndRestores) {
    const MatrixCase& c = GetParam();
    engine.screen().width = c.width;
    engine.screen().height = c.height;
    const engine::Matrix before = engine::Gui::matrix();
    DevGUIRenderer::SetMatrix();
    const engine::Matrix m = engine::Gui::matrix();
    EXPECT_FLOAT_EQ(m.m[0][0], c.scaleX);
    EXPECT_FLOAT_EQ(m.m[1][1], c.scaleY);
    DevGUIRenderer::BackMatrix();
    EXPECT_EQ(engine::Gui::matrix().m[0][0], before.m[0][0]);
    EXPECT_EQ(engine::Gui::matrix().m[1][1], before.m[1][1]);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, PanelMatrixTest,
    ::testing::Values(MatrixCase{"portrait 640 x 1136", 640, 1136, 1.0f, 1136.0f / 1138},
                      MatrixCase{"portrait 1280 x 2276", 1280, 2276, 2.0f, 2.0f},
                      MatrixCase{"landscape 1136 x 640", 1136, 640, 1136.0f / 1138, 1.0f}),
    test_support::NamedBy<&MatrixCase::name>());

TEST(PannelShape, AnEntryIsAddedOnce) {
    engine::Engine e;
    DevPannel page("P");
    auto label = std::make_shared<DevLabel>("l");
    page.AddContent(label);
    page.AddContent(label);
    EXPECT_EQ(page.GetContents().size(), 1u);
}

// ---- registrars ----

std::vector<std::string>& InitOrder() {
    static std::vector<std::string> order;
    return order;
}

template <int Index, char Tag>
struct Ordered : DevelopeButtonRegister {
    int index() const override { return Index; }
    void Init() override { InitOrder().push_back(std::string(1, Tag)); }
};

struct AbstractRegistrar : DevelopeButtonRegister {
    void Init() override = 0;
};

struct ComponentRegistrar : engine::Component, DevelopeButtonRegister {
    const char* typeName() const override { return "ComponentRegistrar"; }
    void Init() override { InitOrder().push_back("component"); }
};

template <int Index, int N>
struct Numbered : DevelopeButtonRegister {
    int index() const override { return Index; }
    void Init() override { InitOrder().push_back(std::to_string(Index) + ":" + std::to_string(N)); }
};

template <int Index, int... N>
void RegisterNumbered(std::integer_sequence<int, N...>) {
    (DevUtility::Register<Numbered<Index, N>>(std::to_string(Index) + ":" + std::to_string(N)),
     ...);
}

TEST_F(RegistrarTest, RegistrarsRunByIndexThenInListingOrder) {
    InitOrder().clear();
    DevUtility::Register<Ordered<INT_MAX, 'z'>>("z");
    // Enough equal indexes that an unstable sort would reorder them.
    RegisterNumbered<5>(std::make_integer_sequence<int, 40>());
    DevUtility::Register<Ordered<INT_MIN, 'a'>>("a");
    DevUtility::Register<Korvane::Develope::DevBase_Main>("DevBase_Main");
    DevUtility::Register<Ordered<-1000, 'm'>>("m");
    DevGUIRenderer::Init();
    // Extreme indexes compare right (a subtraction would overflow); equal ones keep order.
    std::vector<std::string> expected{"a", "m"};
    for (int i = 0; i < 40; ++i)
        expected.push_back("5:" + std::to_string(i));
    expected.push_back("z");
    EXPECT_EQ(InitOrder(), expected);
}

TEST_F(RegistrarTest, AbstractAndComponentRegistrarsAreSkipped) {
    InitOrder().clear();
    DevUtility::Register<AbstractRegistrar>("AbstractRegistrar");
    DevUtility::Register<ComponentRegistrar>("ComponentRegistrar");
    DevUtility::Register<Ordered<1, 'x'>>("x");
    DevGUIRenderer::Init();
    EXPECT_EQ(InitOrder(), (std::vector<std::string>{"x"}));
    EXPECT_TRUE(log.Contains("不应该 对Mono的派生类 ComponentRegistrar 进行new操作,跳过"));
    EXPECT_FALSE(log.Contains("AbstractRegistrar"));
}

}  // namespace
}  // namespace devtools_test
