// The remote-config facade: string values by key with typed readers, and the readiness flags
// the services beside it look at. Nothing in this game fetches remote values: until a fetcher
// fills allValues and sets isFetchComplete, every read is empty and both flags are false.
// The values and flags belong to one engine run.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>

namespace K_SDK {

// A value that does not read as the type asked for.
class RemoteConfigFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class RemoteConfig {
  public:
    static constexpr const char* kVersionKey = "Version";

    // The fetched values.
    static std::map<std::string, std::string>& allValues();
    // The values have been fetched.
    static bool& isFetchComplete();
    // The remote-config and analytics service started.
    static bool& isFirebaseInitSuc();

    static const std::regex& booleanTruePattern();
    static const std::regex& booleanFalsePattern();

    // Before the fetch: "" and a log line. After it: the stored value, none when absent.
    static std::optional<std::string> getValue(const std::string& key);
    static std::optional<std::string> GetString(const std::string& key) { return getValue(key); }
    static std::optional<std::string> GetVersion() { return GetString(kVersionKey); }
    // A key that is absent after the fetch reads as false, like the empty value. Throws
    // RemoteConfigFormatError for a value that is neither true nor false.
    static bool GetBoolean(const std::string& key);
    // Invariant number forms; RemoteConfigFormatError for anything else, std::out_of_range
    // past the type's range.
    static std::int64_t LongValue(const std::string& key);
    static double DoubleValue(const std::string& key);
};

}  // namespace K_SDK
