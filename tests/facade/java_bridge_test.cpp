/*
 * Exercises the Java bridge against simulated classes held by a process-wide runtime. Calls go
 * from C++ into a simulated object, which records them and answers from device settings or a
 * script. Messages go the other way: they are queued under an object and method name and handed to
 * a component when the engine steps a frame. The base fixture resets the runtime around each test,
 * and derived fixtures add the message pump or the SQLite bridge on top. Callbacks may run on
 * another thread, so those tests compare thread ids and join before reading results.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/registry.h"
#include "platform/java/bridge.h"
#include "platform/java/sim_classes.h"
#include "platform/java/sqlite_bridge.h"
#include "platform/java/sqlite_helper.h"
#include "tests/support/temp_dir.h"

namespace {

using java::Args;
using java::Value;

// Message target that notes what arrived, on which thread and in which frame. The three vectors
// grow together, so index i in each describes the same message.
class Receiver : public engine::Component {
    ENGINE_TYPE(Receiver, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Receiver>& c) {
        // Messages name their method as text, so the handler has to be registered under the exact
        // string the senders use.
        c.handler("AlertCallBack", &Receiver::AlertCallBack);
    }
    void AlertCallBack(const std::string& text) {
        got.push_back(text);
        threads.push_back(std::this_thread::get_id());
        frames.push_back(engine::Engine::Get().time().frameCount);
    }
    std::vector<std::string> got;
    std::vector<std::thread::id> threads;
    std::vector<std::int64_t> frames;
};

// Sends a message from the main thread inside a frame, before any Update of that frame.
class Sender : public engine::Component {
  public:
    void Start() override {
        if (sentIn < 0) {
            java::SendMessageFromJava("K_SDK", "AlertCallBack", "in-frame");
            sentIn = engine::Engine::Get().time().frameCount;
        }
    }
    // Stays -1 until the message has gone out, which lets a test tell "never sent" from a real
    // frame number.
    std::int64_t sentIn = -1;
};

class JavaBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Registration makes the handler name known to the engine before a test adds a Receiver to
        // a scene object.
        engine::TypeRegistry::Get().Register<Receiver>();
        java::Runtime::Get().Reset();
    }
    void TearDown() override {
        // The factory and the runtime are reached through statics and outlive the fixture, so both
        // are cleared to keep one test's setup from reaching the next.
        java::SQLiteHelperJava::SetFactory(nullptr);
        java::Runtime::Get().Reset();
    }
    // Looks the class up on every call, because a Reset puts a different class object under the
    // same name and a stored pointer would go stale.
    std::shared_ptr<java::SimClass> Utils() {
        return java::Runtime::Get().Find(java::SimAppUtils::kName);
    }
    engine::Engine engine;
};

TEST_F(JavaBridgeTest, AppUtilsAnswersWithTypedResultsAndRecordsArgumentsInOrder) {
    java::DeviceSettings device;
    device.packageName = "com.example.sim";
    device.appVer = "2.3.4";
    device.versionCode = 57;
    device.uuid = "uuid-1";
    device.freeSpace = "812";
    device.notificationsOpen = false;
    device.installedApps = {"com.other.app"};
    device.startTime = 1700000000123;
    java::Runtime::Get().SetDevice(device);
    auto activity = java::CurrentActivity();
    ASSERT_TRUE(activity);
    auto helper = java::New(java::SimAppUtils::kName);

    // One call with its expected answer; an empty Value stands for a method that returns nothing.
    struct Case {
        const char* method;
        Args args;
        Value expected;
    };
    // Strings and the start time are built with explicit types because the comparison covers type
    // as well as value. 1700000000123 does not fit in 32 bits, so it is passed as int64_t.
    const std::vector<Case> cases = {
        {"packageName", {activity}, std::string("com.example.sim")},
        {"appVer", {activity}, std::string("2.3.4")},
        {"versionCode", {activity}, 57},
        {"IsNotificationOpen", {activity}, false},
        {"GetUUID", {}, std::string("uuid-1")},
        {"getInternalFreeSpace", {}, std::string("812")},
        {"isAppInstalled", {std::string("com.other.app")}, true},
        {"isAppInstalled", {std::string("com.absent")}, false},
        {"getStartTime", {}, std::int64_t{1700000000123}},
        {"CopyTextToClipboard", {activity, std::string("text")}, Value{}},
        {"ShowWeb", {std::string("https://example.org")}, Value{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        // Clearing first means the one recorded call checked below belongs to this case and not to
        // an earlier one.
        Utils()->ClearCalls();
        EXPECT_EQ(helper->CallValue(c.method, c.args), c.expected);
        auto calls = Utils()->Calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].method, c.method);
        EXPECT_FALSE(calls[0].isStatic);
        EXPECT_EQ(calls[0].args, c.args);
    }
    EXPECT_EQ(activity->Call<std::string>("getPackageName"), "com.example.sim");
    EXPECT_EQ(java::CallStatic<std::shared_ptr<java::Object>>(java::SimAppUtils::kName,
                                                              "getCurApplication"),
              activity);
}

// No device settings are given here, so the answers must match what engine::Application reports,
// with "/internal" added for the internal path.
TEST_F(JavaBridgeTest, DefaultsComeFromTheEngineRecordOfTheApp) {
    auto helper = java::New(java::SimAppUtils::kName);
    auto activity = java::CurrentActivity();
    EXPECT_EQ(helper->Call<std::string>("packageName", activity),
              engine::Application::identifier());
    EXPECT_EQ(helper->Call<std::string>("GetInternalPath", activity),
              engine::Application::persistentDataPath() + "/internal");
    EXPECT_EQ(helper->Call<int>("versionCode", activity), engine::Application::versionCode());
}

TEST_F(JavaBridgeTest, WhatJavaWouldNotFindThrows) {
    auto helper = java::New(java::SimAppUtils::kName);
    auto activity = java::CurrentActivity();
    struct Case {
        const char* what;
        std::function<void()> call;
        const char* error;
    };
    // Each call is wrapped in a lambda so that it throws inside the try block below and not while
    // the table is built. GetUUID read as int is found but yields a string, hence an error about
    // the result type instead of NoSuchMethodError.
    const std::vector<Case> cases = {
        {"missing class", [] { java::New("com.korvane.sdk.Nowhere"); }, "ClassNotFoundException"},
        {"missing static", [] { java::CallStatic("com.korvane.sdk.Nowhere", "x"); },
         "ClassNotFoundException"},
        {"missing method", [&] { helper->Call("noSuchMethod"); }, "NoSuchMethodError"},
        {"arguments swapped",
         [&] { helper->Call("CopyTextToClipboard", std::string("text"), activity); },
         "NoSuchMethodError"},
        {"argument missing", [&] { helper->Call<std::string>("appVer"); }, "NoSuchMethodError"},
        {"instance method called static",
         [] { java::CallStatic<std::string>(java::SimAppUtils::kName, "GetUUID"); },
         "NoSuchMethodError"},
        {"other result type", [&] { helper->Call<int>("GetUUID"); }, "another result type"},
        {"missing field", [] { java::GetStaticField(java::kPlayerClass, "nothing"); },
         "NoSuchFieldError"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            c.call();
            // This failure is not fatal, so the remaining cases still run.
            ADD_FAILURE() << "no exception";
        } catch (const java::JavaException& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

// The helper made before the Reset still answers, through the class object it was created with,
// while a fresh lookup finds another one.
TEST_F(JavaBridgeTest, AnObjectKeepsItsClassAcrossAReset) {
    auto helper = java::New(java::SimAppUtils::kName);
    java::Runtime::Get().Reset();
    EXPECT_EQ(helper->Call<std::string>("GetUUID"), "");
    EXPECT_NE(&helper->javaClass(), Utils().get());
}

TEST_F(JavaBridgeTest, ScriptAnswersOrThrows) {
    auto helper = java::New(java::SimAppUtils::kName);
    Utils()->SetAnswer("GetUUID", std::string("scripted"));
    Utils()->SetThrow("getPermisions", "java.lang.SecurityException: denied");
    EXPECT_EQ(helper->Call<std::string>("GetUUID"), "scripted");
    EXPECT_THROW(helper->Call<std::string>("getPermisions"), java::JavaException);
    // A call is recorded even when the script makes it throw.
    EXPECT_EQ(Utils()->CallsOf("getPermisions").size(), 1u);
    // Dropping the script brings back the device's own answer, which is empty here because no uuid
    // was set.
    Utils()->ClearScript();
    EXPECT_EQ(helper->Call<std::string>("GetUUID"), "");
}

TEST_F(JavaBridgeTest, KeptLogProxyIsCalledFromAJavaThread) {
    std::vector<std::string> lines;
    std::thread::id caller;
    auto proxy = std::make_shared<java::FunctionProxy>(
        java::SimAppTools::kAndroidLog,
        std::map<std::string, java::FunctionProxy::Method, std::less<>>{
            {"ShowLog", [&](const Args& args) {
                 caller = std::this_thread::get_id();
                 lines.push_back(java::As<std::string>(args.at(0), "ShowLog"));
                 return Value{};
             }}});
    auto tools = java::Runtime::Get().FindAs<java::SimAppTools>(java::SimAppTools::kName);
    ASSERT_TRUE(tools);
    // With no proxy registered yet there is nobody to call, and the result is false.
    EXPECT_FALSE(tools->LogFromJavaThread("before"));
    java::CallStatic(java::SimAppTools::kName, "regLog", std::shared_ptr<java::Proxy>(proxy));
    EXPECT_EQ(tools->logProxy(), proxy);
    EXPECT_TRUE(tools->LogFromJavaThread("hello"));
    EXPECT_EQ(lines, std::vector<std::string>{"hello"});
    EXPECT_NE(caller, std::this_thread::get_id());
    // A proxy of another interface is refused, as Java's cast would.
    auto other = std::make_shared<java::FunctionProxy>(
        "com.other.Listener", std::map<std::string, java::FunctionProxy::Method, std::less<>>{});
    EXPECT_THROW(
        java::CallStatic(java::SimAppTools::kName, "regLog", std::shared_ptr<java::Proxy>(other)),
        java::JavaException);
}

// Adds the message pump and a Receiver on an object named "K_SDK", the name the messages are
// addressed to. The receiver pointer is borrowed from the scene object.
class JavaMessageTest : public JavaBridgeTest {
  protected:
    void SetUp() override {
        JavaBridgeTest::SetUp();
        java::InstallMessagePump();
        receiver = engine::SceneObject::Create("K_SDK")->AddComponent<Receiver>();
        // Runs one frame up front, so each test starts with the receiver already part of a running
        // scene.
        engine.Step(0.01f);
    }
    Receiver* receiver = nullptr;
};

TEST_F(JavaMessageTest, MessagesFromAJavaThreadArriveOnTheMainThreadInALaterFrame) {
    std::thread java([] { java::SendMessageFromJava("K_SDK", "AlertCallBack", "2"); });
    // After the join the message has surely been sent, so an empty list proves that delivery waits
    // for a Step and not that the thread was slow.
    java.join();
    EXPECT_TRUE(receiver->got.empty());
    engine.Step(0.01f);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"2"});
    EXPECT_EQ(receiver->threads.at(0), std::this_thread::get_id());
}

TEST_F(JavaMessageTest, AMessageSentInsideAFrameWaitsForTheNextFrame) {
    auto* sender = engine::SceneObject::Create("sender")->AddComponent<Sender>();
    // Sending in frame N must deliver in frame N + 1. Three steps leave room for both, and a
    // repeated delivery would show as a second entry.
    for (int i = 0; i < 3; ++i)
        engine.Step(0.01f);
    ASSERT_GE(sender->sentIn, 0);
    ASSERT_EQ(receiver->got, std::vector<std::string>{"in-frame"});
    EXPECT_EQ(receiver->frames.at(0), sender->sentIn + 1);
}

TEST_F(JavaMessageTest, UnknownObjectOrMethodIsLoggedAndDropped) {
    engine::LogCapture log;
    java::SendMessageFromJava("Nobody", "AlertCallBack", "1");
    java::SendMessageFromJava("K_SDK", "NoSuchHandler", "1");
    // Sent after the two undeliverable messages to show that they do not block what is queued
    // behind them.
    java::SendMessageFromJava("K_SDK", "AlertCallBack", "after");
    engine.Step(0.01f);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "unknown object Nobody"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "NoSuchHandler unknown on K_SDK"));
    EXPECT_EQ(receiver->got, std::vector<std::string>{"after"});
    // A further frame must not deliver again: messages leave the queue once handled.
    engine.Step(0.01f);
    EXPECT_EQ(receiver->got.size(), 1u);
}

TEST_F(JavaMessageTest, NativeAlertAnswersWithTheDevicesButton) {
    java::DeviceSettings device;
    // The answer is the text the alert sends back. It takes the same queued path as other
    // messages, so it reaches the receiver after the next Step.
    device.alertAnswer = "2";
    java::Runtime::Get().SetDevice(device);
    java::New(java::SimAppUtils::kName)
        ->Call("ShowAlert", java::CurrentActivity(), std::string("t"), std::string("m"),
               std::string("OK"), std::string("Cancel"));
    EXPECT_TRUE(receiver->got.empty());
    engine.Step(0.01f);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"2"});
}

class JavaSQLiteTest : public JavaBridgeTest {
  protected:
    void SetUp() override {
        JavaBridgeTest::SetUp();
        // Comes after the base SetUp so that the bridge is set up on a freshly reset runtime.
        java::ServeSQLiteHelperThroughBridge();
    }
    void TearDown() override { JavaBridgeTest::TearDown(); }
    // Helpers are locals of the test bodies, so they are gone before this directory is destroyed.
    test_support::TempDir dir{"java-sqlite"};
};

TEST_F(JavaSQLiteTest, TheSeamIsServedThroughTheBridge) {
    auto helper = java::SQLiteHelperJava::Create();
    ASSERT_TRUE(helper);
    auto cls =
        java::Runtime::Get().FindAs<java::SimSQLiteClass>(java::SQLiteHelperJava::kClassName);
    // Gives the simulated object behind the helper just created, so Create has to come first.
    auto sim = cls->lastHelper();
    ASSERT_TRUE(sim);
    helper->openDB((dir / "data.db").string());
    helper->execSQL("CREATE TABLE data (key TEXT, valueType INTEGER, valueString TEXT)");
    // The value comes before the key: this stores "v1" under "k1", which is why the UPDATE for
    // "k1" finds the row and turns it into "v2".
    helper->insertWithSQLString("data", "v1", "k1");
    helper->execSQL("UPDATE data SET valueString = ? WHERE key = ?", {"v2", "k1"});
    std::string rows;
    helper->query("SELECT key, valueString FROM data WHERE key = ?", {"k1"},
                  [&](const std::string& r) { rows = r; });
    EXPECT_EQ(rows, R"([{"key":"k1","valueString":"v2"}])");
    // Starts as true so that a false result proves the callback ran.
    bool found = true;
    helper->exists("SELECT 1 FROM data WHERE key = 'none'", [&](bool f) { found = f; });
    EXPECT_FALSE(found);
    auto calls = sim->Calls();
    ASSERT_GE(calls.size(), 4u);
    // Calls 0 and 1 are openDB and CREATE TABLE, so the insert is 2 and the UPDATE is 3. Bound
    // values follow the SQL text in one flat argument list.
    EXPECT_EQ(calls[2], (java::SimSQLiteHelper::Call{"insertWithSQLString", {"data", "v1", "k1"}}));
    EXPECT_EQ(calls[3].args, (std::vector<std::string>{
                                 "UPDATE data SET valueString = ? WHERE key = ?", "v2", "k1"}));
    helper->closeDB();
}

TEST_F(JavaSQLiteTest, CallbacksMayComeFromAJavaThread) {
    auto helper = java::SQLiteHelperJava::Create();
    auto sim = java::Runtime::Get()
                   .FindAs<java::SimSQLiteClass>(java::SQLiteHelperJava::kClassName)
                   ->lastHelper();
    java::SimSQLiteHelper::Script script;
    script.answerFromThread = true;
    script.existsAnswer = true;
    // The script belongs to this one helper and must be set before exists is called, since it
    // decides both the answer and the thread that gives it.
    sim->SetScript(script);
    helper->openDB((dir / "data.db").string());
    std::thread::id caller;
    bool found = false;
    helper->exists("SELECT 1", [&](bool f) {
        found = f;
        caller = std::this_thread::get_id();
    });
    // The callback writes to locals of this test from another thread. Without the join, reading
    // them would be a race, and the thread could outlive them.
    sim->JoinAnswerThreads();
    EXPECT_TRUE(found);
    EXPECT_NE(caller, std::this_thread::get_id());
}

// Create turns the Java exception into a warning and a null result, so callers must check the
// pointer before use.
TEST_F(JavaSQLiteTest, AMissingClassGivesNoHelper) {
    java::Runtime::Get().Unregister(java::SQLiteHelperJava::kClassName);
    engine::LogCapture log;
    EXPECT_EQ(java::SQLiteHelperJava::Create(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "ClassNotFoundException"));
}

}  // namespace
