/*
 * Checks the facade's Java calls against a simulated Java runtime that records every call made to
 * its helper class. A table pairs each operation with its Java method, its argument count and two
 * expected answers, and three tests walk that same table: on Android, in the editor, and with the
 * Java classes gone. The remaining tests cover behaviour the table cannot express, such as a
 * remembered answer, a debug-only call and the hooks filled by Install. The runtime, the manager,
 * the core hooks and the build settings are shared by the whole process, so the fixture resets
 * what the tests change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/build_setting.h"
#include "core/hooks.h"
#include "facade/AndroidJavaClassMgr.h"
#include "facade/AndroidLog.h"
#include "facade/DeviceInfo_IOS.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/java/sim_classes.h"

namespace {

using K_SDK::AndroidJavaClassMgr;

class JavaClassMgrTest : public ::testing::Test {
  protected:
    // Starts from an empty runtime and manager, then describes a device whose answers mostly
    // differ from the facade's defaults. Free space is "321" here and "100" by default, for
    // example, so a test can tell a real Java answer from a fallback.
    void SetUp() override {
        java::Runtime::Get().Reset();
        AndroidJavaClassMgr::Reset();
        java::DeviceSettings device;
        device.packageName = "com.example.sim";
        device.appVer = "1.2.3";
        device.versionCode = 42;
        device.uuid = "uuid-7";
        device.freeSpace = "321";
        device.permissions = "camera";
        // Closed on purpose: the facade's default answer is true, so a false result proves that
        // Java was asked.
        device.notificationsOpen = false;
        device.installedApps = {"com.other.app"};
        device.startTime = 1234;
        java::Runtime::Get().SetDevice(device);
    }
    void TearDown() override {
        AndroidJavaClassMgr::Reset();
        java::Runtime::Get().Reset();
        // The hook is cleared before the reload, so the settings are read again without the debug
        // value that the TestCrash test supplies through it.
        Korvane::Core::CoreHooks::Get().loadTextResource = nullptr;
        K_SDK::BuildSetting::ReLoad();
    }
    std::shared_ptr<java::SimClass> Utils() {
        return java::Runtime::Get().Find(java::SimAppUtils::kName);
    }
    AndroidJavaClassMgr& Mgr() { return AndroidJavaClassMgr::Instance(); }
    engine::Engine engine;
};

// One operation: what it calls in Java, its answer from the device above and its default.
struct Operation {
    const char* name;
    std::function<std::string(AndroidJavaClassMgr&)> run;
    const char* javaMethod;
    std::size_t argCount;  // an activity first when activityFirst
    bool activityFirst;
    std::string onAndroid;
    // Also the expected answer when the Java class is missing, because both situations end in the
    // same default.
    std::string offAndroid;
};

// Turns a yes/no answer into text, so that it fits the same string columns as the other answers.
std::string B(bool v) {
    return v ? "true" : "false";
}

// Built once, on the first call. A row added here is checked by all three table tests. Operations
// without a result return an empty string, so for them the recorded Java call is the real check,
// not the compared answer.
const std::vector<Operation>& Operations() {
    static const std::vector<Operation> ops = {
        {"GetPackageName2", [](auto& m) { return m.GetPackageName2(); }, "packageName", 1, true,
         "com.example.sim", ""},
        {"GetAppVer", [](auto& m) { return m.GetAppVer(); }, "appVer", 1, true, "1.2.3", ""},
        {"GetAppVersionCode", [](auto& m) { return m.GetAppVersionCode(); }, "versionCode", 1, true,
         "42", ""},
        {"ShowAlert",
         [](auto& m) {
             m.ShowAlert("t", "m", "b1", "b2");
             return std::string();
         },
         "ShowAlert", 5, true, "", ""},
        {"ShowPrivacyWeb",
         [](auto& m) {
             m.ShowPrivacyWeb("https://example.org");
             return std::string();
         },
         "ShowWeb", 1, false, "", ""},
        {"IsMessageNotificationServiceOpen",
         [](auto& m) { return B(m.IsMessageNotificationServiceOpen()); }, "IsNotificationOpen", 1,
         true, "false", "true"},
        {"OpenNotification",
         [](auto& m) {
             m.OpenNotification();
             return std::string();
         },
         "OpenNotificationSetting", 1, true, "", ""},
        {"RequestPermissions",
         [](auto& m) {
             m.RequestPermissions("camera");
             return std::string();
         },
         "requestPermissions", 1, false, "", ""},
        {"GetUUID", [](auto& m) { return m.GetUUID(); }, "GetUUID", 0, false, "uuid-7", ""},
        {"CopyTextToClipboard",
         [](auto& m) {
             m.CopyTextToClipboard("copied");
             return std::string();
         },
         "CopyTextToClipboard", 2, true, "", ""},
        {"GetPermisions", [](auto& m) { return m.GetPermisions(); }, "getPermisions", 0, false,
         "camera", ""},
        {"ExitGame",
         [](auto& m) {
             m.ExitGame();
             return std::string();
         },
         "exitGame", 0, false, "", ""},
        {"ReStart",
         [](auto& m) {
             m.ReStart();
             return std::string();
         },
         "reStart", 0, false, "", ""},
        {"GetFreeSpace", [](auto& m) { return m.GetFreeSpace(); }, "getInternalFreeSpace", 0, false,
         "321", "100"},
        {"GetIMEI", [](auto& m) { return m.GetIMEI(); }, "getIMEI", 0, false, "", ""},
        {"GetAndroidID", [](auto& m) { return m.GetAndroidID(); }, "getAndroidID", 0, false, "",
         ""},
        {"isAppInstalled", [](auto& m) { return B(m.isAppInstalled("com.other.app")); },
         "isAppInstalled", 1, false, "true", "false"},
        {"GetStartTime", [](auto& m) { return std::to_string(m.GetStartTime()); }, "getStartTime",
         0, false, "1234", "0"},
    };
    return ops;
}

TEST_F(JavaClassMgrTest, EachOperationCallsItsJavaMethodWithItsArgumentsInOrder) {
    auto activity = Mgr().GetCurrentActivity();
    ASSERT_TRUE(activity);
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        // Calls are cleared for each row, so the count of one below belongs to this operation
        // alone, even where an earlier row touched the same helper class.
        Utils()->ClearCalls();
        EXPECT_EQ(op.run(Mgr()), op.onAndroid);
        auto calls = Utils()->CallsOf(op.javaMethod);
        // These two checks stop the test on a mismatch, because the code after them indexes into
        // the call and its arguments.
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].args.size(), op.argCount);
        if (op.activityFirst) {
            EXPECT_EQ(calls[0].args[0], java::Value(activity));
        }
    }
    // The table compares argument counts and the leading activity. Four different strings here
    // also pin the order: swapping title and message, or the two buttons, would fail.
    Utils()->ClearCalls();
    Mgr().ShowAlert("title", "message", "one", "two");
    EXPECT_EQ(Utils()->CallsOf("ShowAlert").at(0).args,
              (java::Args{activity, std::string("title"), std::string("message"),
                          std::string("one"), std::string("two")}));
    EXPECT_EQ(Mgr().GetPackageName(), "com.example.sim");
}

TEST_F(JavaClassMgrTest, OffAndroidEveryOperationAnswersItsDefaultAndCallsNothing) {
    // Changing the platform is enough to cut the facade off. The Java classes are still
    // registered, so an operation that skipped the platform check would leave a recorded call
    // behind.
    engine::Application::set_platform(engine::RuntimePlatform::Editor);
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(Mgr()), op.offAndroid);
    }
    EXPECT_EQ(Mgr().GetPackageName(), "");
    EXPECT_EQ(Mgr().GetInternalPath(), "");
    EXPECT_EQ(Mgr().GetCurApplication(), nullptr);
    EXPECT_EQ(Mgr().GetCurrentActivity(), nullptr);
    // Looks at the calls of every method at once, after the whole table and the four extra getters
    // have run.
    EXPECT_TRUE(Utils()->Calls().empty());
}

TEST_F(JavaClassMgrTest, AMissingJavaClassIsCaughtAndAnsweredWithTheDefault) {
    // Both the helper class and the player class go, so operations that pass an activity and those
    // that do not are all run without their Java side.
    java::Runtime::Get().Unregister(java::SimAppUtils::kName);
    java::Runtime::Get().Unregister(java::kPlayerClass);
    engine::LogCapture log;
    for (const Operation& op : Operations()) {
        SCOPED_TRACE(op.name);
        EXPECT_EQ(op.run(Mgr()), op.offAndroid);
        // The warning has to carry the Java method's name, so that a log shows which call fell
        // back to its default.
        EXPECT_TRUE(log.Contains(engine::LogType::Warning, op.javaMethod));
    }
    EXPECT_EQ(Mgr().GetPackageName(), "");
    EXPECT_EQ(Mgr().GetCurApplication(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ClassNotFoundException"));
}

TEST_F(JavaClassMgrTest, AMissingOrFailingMethodIsCaughtAndAnsweredWithTheDefault) {
    // The class stays registered and two of its methods throw. The device would answer "321" and
    // false, so "100" and true below can only be the defaults.
    Utils()->SetThrow("getInternalFreeSpace", "java.lang.NoSuchMethodError: getInternalFreeSpace");
    Utils()->SetThrow("IsNotificationOpen", "java.lang.SecurityException: no");
    engine::LogCapture log;
    EXPECT_EQ(Mgr().GetFreeSpace(), "100");
    EXPECT_TRUE(Mgr().IsMessageNotificationServiceOpen());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "SecurityException"));
    EXPECT_EQ(Mgr().GetUUID(), "uuid-7");  // the helper still serves the rest
}

TEST_F(JavaClassMgrTest, InternalPathIsAskedUntilAnAnswerIsNotEmpty) {
    // A scripted empty answer stands for a path that is not ready yet. It is returned to the
    // caller but must not be remembered.
    Utils()->SetAnswer("GetInternalPath", std::string());
    EXPECT_EQ(Mgr().GetInternalPath(), "");
    Utils()->ClearScript();
    EXPECT_EQ(Mgr().GetInternalPath(), java::Runtime::Get().InternalPath());
    // By now a path has been kept, so this new answer is not seen. The three requests make two
    // Java calls: one for the empty answer and one for the first real path.
    Utils()->SetAnswer("GetInternalPath", std::string("/changed"));
    EXPECT_EQ(Mgr().GetInternalPath(), java::Runtime::Get().InternalPath());
    EXPECT_EQ(Utils()->CallsOf("GetInternalPath").size(), 2u);
}

TEST_F(JavaClassMgrTest, AnEmptyPackageNameIsNotInstalledWithoutACall) {
    // The empty name is turned away before the bridge is reached, so the answer is false and Java
    // records nothing.
    EXPECT_FALSE(Mgr().isAppInstalled(""));
    EXPECT_TRUE(Utils()->CallsOf("isAppInstalled").empty());
}

TEST_F(JavaClassMgrTest, TestCrashReachesJavaOnlyInADebugBuild) {
    Mgr().TestCrash();
    EXPECT_TRUE(Utils()->CallsOf("TestCrash").empty());
    // Supplies a settings text for the one path that the build settings use and no text for any
    // other resource. The reload that follows reads it, which switches the manager to a developer
    // build.
    Korvane::Core::CoreHooks::Get().loadTextResource =
        [](std::string_view path) -> std::optional<std::string> {
        if (path == K_SDK::BuildSetting::kResourcePath) return R"({"db":500})";
        return std::nullopt;
    };
    K_SDK::BuildSetting::ReLoad();
    ASSERT_TRUE(Mgr().IsDev());
    Mgr().TestCrash();
    EXPECT_EQ(Utils()->CallsOf("TestCrash").size(), 1u);
}

TEST_F(JavaClassMgrTest, TheIosEntryListGivesNoAdvertisingId) {
    EXPECT_EQ(K_SDK::DeviceInfo_IOS::P_GetIdfa(), "");
}

TEST_F(JavaClassMgrTest, NativeLogLinesFromAJavaThreadReachTheLog) {
    engine::LogCapture log;
    ASSERT_TRUE(K_SDK::AndroidLog::Register());
    auto tools = java::Runtime::Get().FindAs<java::SimAppTools>(java::SimAppTools::kName);
    EXPECT_TRUE(tools->LogFromJavaThread("from java"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "[NativeLog]from java"));
    // Registration depends on the Java tools class: once that class is gone, Register reports
    // failure through its result.
    java::Runtime::Get().Unregister(java::SimAppTools::kName);
    EXPECT_FALSE(K_SDK::AndroidLog::Register());
}

TEST_F(JavaClassMgrTest, InstallFillsTheCoreHooks) {
    // After Install the core code reaches Java through plain function hooks. The values below
    // match the fixture's device, which shows that each hook leads to the matching manager
    // operation.
    AndroidJavaClassMgr::Install();
    auto& hooks = Korvane::Core::CoreHooks::Get();
    ASSERT_TRUE(hooks.packageName);
    EXPECT_EQ(hooks.packageName(), "com.example.sim");
    EXPECT_EQ(hooks.java.GetFreeSpace(), "321");
    EXPECT_EQ(hooks.java.GetAppVersionCode(), "42");
    EXPECT_FALSE(hooks.java.IsMessageNotificationServiceOpen());
    EXPECT_EQ(hooks.java.GetStartTime(), 1234);
    EXPECT_TRUE(java::SQLiteHelperJava::Create());
    // The factory is set back here because the fixture's own clean-up makes no such call.
    java::SQLiteHelperJava::SetFactory(nullptr);
}

}  // namespace
