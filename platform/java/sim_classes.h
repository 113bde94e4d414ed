// The simulated Java classes the service layer calls: the engine's player class with its
// activity, the maker's helpers AppUtils and AppTools, and the SQLite helper. Each checks the
// argument types of a call as Java's method lookup would and answers from the device settings.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/java/bridge.h"
#include "platform/java/sim_sqlite_helper.h"

namespace java {

// Whether the arguments fit a signature, one letter per argument: Z boolean, I int, J long,
// F float, S String, A String[], O object, P proxy. A null fits S, A, O and P.
bool FitsSignature(const Args& args, std::string_view signature);

// android.app.Activity: getPackageName.
class SimActivityClass : public SimClass {
  public:
    static constexpr const char* kName = "android.app.Activity";
    SimActivityClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
};

// The engine's player class; its static "currentActivity" is one activity for the run.
class SimPlayerClass : public SimClass {
  public:
    SimPlayerClass();

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::optional<Value> StaticField(std::string_view field) override;

  private:
    std::shared_ptr<SimActivityClass> activityClass_;
    std::shared_ptr<Object> activity_;
};

// com.korvane.sdk.AppUtils. ShowAlert answers "K_SDK".AlertCallBack with the device's button.
class SimAppUtils : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.sdk.AppUtils";
    SimAppUtils() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
};

// com.korvane.sdk.AppTools: regLog keeps the native log proxy (com.korvane.sdk.AndroidLog).
class SimAppTools : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.sdk.AppTools";
    static constexpr const char* kAndroidLog = "com.korvane.sdk.AndroidLog";
    SimAppTools() : SimClass(kName) {}

    std::shared_ptr<Proxy> logProxy() const;
    // Java writes a line through the kept proxy, on a Java thread of its own; returns once
    // that thread is done. False when no proxy is kept or it failed.
    bool LogFromJavaThread(const std::string& line);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex proxyLock_;
    std::shared_ptr<Proxy> logProxy_;
};

// com.korvane.sqliteplugin.SQLiteHelper: each object is a SimSQLiteHelper; callbacks are
// proxies answered through "onResult", on a Java thread when the helper's script says so.
class SimSQLiteClass : public SimClass {
  public:
    SimSQLiteClass();
    // The helper behind the last object made, for a test's script and records.
    std::shared_ptr<SimSQLiteHelper> lastHelper() const;

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;

  private:
    mutable std::mutex lock_;
    std::weak_ptr<SimSQLiteHelper> last_;
};

std::vector<std::shared_ptr<SimClass>> MakeDefaultClasses();

}  // namespace java
