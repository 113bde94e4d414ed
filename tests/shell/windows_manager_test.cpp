// The window manager: each window made once, reopened on top of its layer, and clear warnings
// for windows that were never made or cannot be.
#include <gtest/gtest.h>

#include "game/shell/UIRoot.h"
#include "tests/shell/shell_fixture.h"

namespace shell_test {
namespace {

using engine::LogType;

TEST_F(ShellTest, WindowsAreMadeOnceAndReopenOnTopOfTheirLayer) {
    Boot();
    UIRoot& root = *UIRoot::Instance();
    auto* result = windows().OpenWindow<CountingWindow>(WindowName::Window_Result);
    auto* tips = windows().OpenWindow<CountingWindow>(WindowName::Window_Tips);
    ASSERT_TRUE(result && tips);
    engine::SceneObject* top = root.m_WindowPanels[2]->gameObject();
    EXPECT_EQ(result->gameObject()->parent(), top);
    EXPECT_EQ(tips->gameObject()->GetSiblingIndex(), 1u);

    windows().CloseWindow(WindowName::Window_Result);
    EXPECT_FALSE(result->gameObject()->activeSelf());
    auto* again = windows().OpenWindow<CountingWindow>(WindowName::Window_Result);
    EXPECT_EQ(again, result);
    EXPECT_EQ(result->inits, 1);
    EXPECT_EQ(result->opens, 2);
    EXPECT_EQ(result->gameObject()->GetSiblingIndex(), 1u);
    EXPECT_TRUE(result->gameObject()->activeSelf());
    EXPECT_EQ(result->m_WindowName, WindowName::Window_Result);
    // The start window sits in the bottom layer, under the pop-up mask.
    EXPECT_EQ(Window(WindowName::Window_Start)->gameObject()->parent(),
              root.m_WindowPanels[0]->gameObject());
}

TEST_F(ShellTest, WindowFailuresAreWarningsAndNone) {
    Boot();
    struct Case {
        WindowName name;
        LogType type;
        const char* line;
    } cases[] = {
        {WindowName::Window_ShowTip, LogType::Error, "窗口模板不存在：Window_ShowTip"},
        {WindowName::Window_CW, LogType::Error, "窗口层级无效：Window_CW"},
        {WindowName::Window_AdRemove, LogType::Error, "窗口模板没有窗口组件：Window_AdRemove"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(MemberName(c.name));
        EXPECT_EQ(windows().OpenWindow<WindowBase>(c.name), nullptr);
        EXPECT_TRUE(log.Contains(c.type, c.line));
        EXPECT_EQ(windows().FindWindow(c.name), nullptr);
    }
    EXPECT_EQ(windows().GetWindow<WindowBase>(WindowName::Window_Cry), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Warning, "不存在已打开窗口：Window_Cry"));
    windows().CloseWindow(WindowName::Window_Cry);
    EXPECT_TRUE(log.Contains(LogType::Warning, "不存在可关闭窗口：Window_Cry"));
    // Asked for as the wrong class: logged, none.
    EXPECT_EQ(windows().GetWindow<UIRoot>(WindowName::Window_Start), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "窗口类型不符：Window_Start"));
}

}  // namespace
}  // namespace shell_test
