/*
 * Forwards each helper call by name to a Java object held through the bridge, and turns C++
 * callbacks into Java proxies on the way. Once the factory is set, each SQLiteHelperJava::Create
 * builds a fresh Java object and wraps it. A Java exception ends in a warning line, both when the
 * object is made and when it is called.
 */
#include "platform/java/sqlite_bridge.h"

#include "platform/engine/log.h"
#include "platform/java/bridge.h"
#include "platform/java/sqlite_helper.h"

namespace java {
namespace {

class BridgedSQLiteHelper : public SQLiteHelperJava {
  public:
    explicit BridgedSQLiteHelper(std::shared_ptr<Object> object) : object_(std::move(object)) {}

    void openDB(const std::string& path) override { Run("openDB", {path}); }
    void closeDB() override { Run("closeDB", {}); }
    void execSQL(const std::string& sql) override { Run("execSQL", {sql}); }
    void execSQL(const std::string& sql, const BindArgs& bindArgs) override {
        // The bind arguments travel as one array argument, so the argument list tells this
        // overload from the one with the text alone.
        Run("execSQL", {sql, bindArgs});
    }
    void insertWithSQLString(const std::string& table, const std::string& value,
                             const std::string& key) override {
        Run("insertWithSQLString", {table, value, key});
    }
    void updateWithSQLString(const std::string& table, const std::string& value,
                             const std::string& key) override {
        Run("updateWithSQLString", {table, value, key});
    }
    void beginTransaction() override { Run("beginTransaction", {}); }
    void commitTransaction() override { Run("commitTransaction", {}); }
    void rollbackTransaction() override { Run("rollbackTransaction", {}); }
    void query(const std::string& sql, QueryCallback callback) override {
        Run("query", {sql, Rows(std::move(callback))});
    }
    void query(const std::string& sql, const BindArgs& selectionArgs,
               QueryCallback callback) override {
        Run("query", {sql, selectionArgs, Rows(std::move(callback))});
    }
    void exists(const std::string& sql, ExistsCallback callback) override {
        Run("exists", {sql, Found(std::move(callback))});
    }
    void exists(const std::string& sql, const BindArgs& selectionArgs,
                ExistsCallback callback) override {
        Run("exists", {sql, selectionArgs, Found(std::move(callback))});
    }

  private:
    // The methods above all pass through here. A JavaException stops at this point and is logged
    // as "SQLiteHelper.openDB: ..." with the method's name; other exceptions pass on to the
    // caller.
    void Run(const char* method, Args args) {
        try {
            object_->CallValue(method, std::move(args));
        } catch (const JavaException& e) {
            engine::LogWarning(std::string("SQLiteHelper.") + method + ": " + e.what());
        }
    }
    // Wraps the callback in an object that answers to the Java interface's name. The callback is
    // moved into the proxy and so lives as long as the proxy does, which lets an answer come after
    // query has returned.
    static std::shared_ptr<Proxy> Rows(QueryCallback callback) {
        return std::make_shared<FunctionProxy>(
            kQueryCallbackName,
            std::map<std::string, FunctionProxy::Method, std::less<>>{
                {"onResult", [callback = std::move(callback)](const Args& args) {
                     // An empty callback or a wrong argument count is ignored; the Java method is
                     // void, hence the empty Value.
                     if (callback && args.size() == 1)
                         callback(As<std::string>(args[0], "onResult"));
                     return Value{};
                 }}});
    }
    static std::shared_ptr<Proxy> Found(ExistsCallback callback) {
        return std::make_shared<FunctionProxy>(
            kExistsCallbackName,
            std::map<std::string, FunctionProxy::Method, std::less<>>{
                {"onResult", [callback = std::move(callback)](const Args& args) {
                     if (callback && args.size() == 1) callback(As<bool>(args[0], "onResult"));
                     return Value{};
                 }}});
    }

    std::shared_ptr<Object> object_;
};

}  // namespace

void ServeSQLiteHelperThroughBridge() {
    SQLiteHelperJava::SetFactory([]() -> std::shared_ptr<SQLiteHelperJava> {
        try {
            // New throws when the class can't be made; the null returned below then reaches the
            // caller of Create.
            return std::make_shared<BridgedSQLiteHelper>(New(SQLiteHelperJava::kClassName));
        } catch (const JavaException& e) {
            engine::LogWarning(std::string("SQLiteHelper: ") + e.what());
            return nullptr;
        }
    });
}

}  // namespace java
