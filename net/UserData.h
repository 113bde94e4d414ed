// The persistent record of one installation: the real-name identity the player entered,
// device and analytics ids, the install time and usage counters. One instance is cached for
// the run and the whole record is rewritten, enciphered, after every change. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/json_util.h"

namespace K_SDK {

class UserData {
  public:
    // Absent strings are written as null and read back as absent.
    std::optional<std::string> tkId;
    std::optional<std::string> idName;
    std::optional<std::string> idNumber;
    std::optional<std::string> authID;  // carried in the file; nothing here sets it
    int gameTotalTime = 0;              // seconds
    int startCount = 0;
    std::int64_t installTime = 0;  // Unix seconds; 0 while unknown
    std::optional<std::string> deviceID;
    std::optional<std::string> pgsid;
    int adInterCount = 0;
    int adShowRewardCount = 0;
    int adRewardCompleteCount = 0;

    // The cached record, loaded on first use. reload reads the file again into the same
    // instance, so every holder sees the fresh values and none can save stale ones.
    static UserData& GetData(bool reload = false);
    // Reads the record file (path, when given, becomes the record's file). None for a missing
    // file or one that cannot be read; an unreadable file is moved aside with a warning and
    // the backup of the last good save is used in its place when there is one.
    static std::optional<UserData> ParseData(const std::string& path = {});
    // The record file: the persistent data folder + "/korvane/korvane.data" unless
    // ParseData was given another.
    static const std::string& FilePath();

    // Writes the whole record, enciphered with the record key, replacing the file through a
    // temporary file and keeping the previous file as a backup. A failed write is logged and
    // the record keeps its values.
    void Save() const;

    // Text that is not UTF-8 can't be stored in the record's JSON: such a value is kept with
    // each bad byte replaced by U+FFFD, and a warning says so.
    void SetTkId(const std::string& value);
    void SetIDName(const std::string& value);
    void SetIDNumber(const std::string& value);
    void AddTotalTime(int num);  // only num > 0
    void AddStartCount();
    void AddAdInterCount();
    void AddAdRewardCount();
    void AddAdRewardCompleteCount();
    void SetInstallTime(std::int64_t time);         // only a positive time, and only once
    void SetDeviceID(const std::string& deviceid);  // only while unset
    void SetPGSID(const std::string& value);        // only while unset

    // Fills the core's user-record hooks (installTime, setInstallTime, startCount,
    // gameTotalTime) from the cached record. The hooks must then be called on the main thread.
    static void InstallCoreHooks();
};

KORVANE_JSON_RECORD(UserData, tkId, idName, idNumber, authID, gameTotalTime, startCount,
                    installTime, deviceID, pgsid, adInterCount, adShowRewardCount,
                    adRewardCompleteCount)

// The record file's replacement in its two steps, apart so that a step can be checked alone:
// the new text goes into a temporary file beside the record, then the current record becomes
// the backup and the temporary file is renamed over it. A kill between the steps leaves the
// old record in place. The record holds the player's identity: its folder, the file, its
// backup and temporaries are the player's alone (0700 and 0600).
class UserRecordFile {
  public:
    // Of the temporaries' name pattern, so a kill's left-over goes at the next start-up.
    static std::string TempPath(const std::string& path) { return path + ".tmp-pending"; }
    static std::string BackupPath(const std::string& path) { return path + ".bak"; }
    // Where an unreadable record is kept for inspection (one, the latest).
    static std::string AsidePath(const std::string& path) { return path + ".unreadable"; }

    static bool WriteTemp(const std::string& path, std::string_view text);
    static bool Commit(const std::string& path);
    static bool Replace(const std::string& path, std::string_view text) {
        return WriteTemp(path, text) && Commit(path);
    }
    static bool MoveAside(const std::string& path);
};

}  // namespace K_SDK
