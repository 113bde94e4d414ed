// The Java library classes the bridge makes objects of on our behalf: java.util.HashMap,
// java.lang.String and java.lang.Double (built from a number's text, as its String
// constructor is), and org.json.JSONObject for answers that Java hands over as JSON. Each
// object keeps what it was made from so a test can read what reached Java.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/java/bridge.h"

namespace java {

class StringObject : public Object {
  public:
    StringObject(std::shared_ptr<SimClass> cls, std::string made)
        : Object(std::move(cls)), text(std::move(made)) {}
    const std::string text;
};

class DoubleObject : public Object {
  public:
    DoubleObject(std::shared_ptr<SimClass> cls, double number, std::string made)
        : Object(std::move(cls)), value(number), text(std::move(made)) {}
    const double value;
    const std::string text;  // the text it was made from
};

class HashMapObject : public Object {
  public:
    using Object::Object;
    std::vector<std::pair<Value, Value>> entries;  // in the order put
};

class JsonObject : public Object {
  public:
    JsonObject(std::shared_ptr<SimClass> cls, std::map<std::string, std::string> made)
        : Object(std::move(cls)), members(std::move(made)) {}
    const std::map<std::string, std::string> members;  // each member's text
};

// "new java.lang.Double(text)" fails with NumberFormatException unless the text is a number
// in Java's own form: invariant digits with a dot, an optional exponent and d/f suffix,
// "NaN" or "Infinity".
class SimDoubleClass : public SimClass {
  public:
    static constexpr const char* kName = "java.lang.Double";
    SimDoubleClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;
};

class SimStringClass : public SimClass {
  public:
    static constexpr const char* kName = "java.lang.String";
    SimStringClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;
};

// new HashMap() or new HashMap(int capacity); put(Object, Object) and size().
class SimHashMapClass : public SimClass {
  public:
    static constexpr const char* kName = "java.util.HashMap";
    SimHashMapClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;
};

// new JSONObject(String json); optString(String name) answers the member's text or "".
class SimJsonObjectClass : public SimClass {
  public:
    static constexpr const char* kName = "org.json.JSONObject";
    SimJsonObjectClass() : SimClass(kName) {}

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;
    std::shared_ptr<Object> MakeObject(const Args& args) override;
};

// A value as Java sees it, for reading what was sent: "String:<text>", "Double:<text>",
// "Integer:<n>", "Float:<x>", "null", or the class name of another object.
std::string Describe(const Value& value);
// A HashMap's entries by key text, each value described as above; empty for anything else.
std::map<std::string, std::string> DescribeMap(const Value& value);

std::vector<std::shared_ptr<SimClass>> MakeLangClasses();

}  // namespace java
