// The simulated Java side of the local save snapshots: static methods that keep snapshot zips
// in a folder of their own, list them with their creation times and check the storage
// permission (scriptable).
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "platform/java/bridge.h"

namespace java {

class SimUserFileClass : public SimClass {
  public:
    static constexpr const char* kName = "com.korvane.archive.UserFile";

    SimUserFileClass() : SimClass(kName) {}

    // Where snapshots are kept; empty: "user_archives" beside the persistent data folder.
    void SetFolder(std::string folder);
    std::string Folder() const;
    void SetPermission(bool granted);
    // The creation time given to the next snapshots; 0: the file's own time.
    void SetClock(std::int64_t unixSeconds);

  protected:
    std::optional<Value> Answer(Object* self, std::string_view method, const Args& args) override;

  private:
    mutable std::mutex lock_;
    std::string folder_;
    bool permission_ = true;
    std::int64_t clock_ = 0;
    bool initialised_ = false;
};

}  // namespace java
