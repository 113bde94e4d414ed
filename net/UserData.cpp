/*
 * Keeps the installation's record in memory and in one enciphered file. GetData loads it once
 * through ParseData, and setters that change it call Save, which hands the enciphered JSON to
 * UserRecordFile for replacement. Loading falls back from the record to its backup, then to
 * default values. The cached record and the file path live in the same per-run State, so a path
 * given to ParseData also directs later saves.
 */
#include "net/UserData.h"

#include <climits>
#include <filesystem>
#include <system_error>

#include "core/RunLocal.h"
#include "core/build_keys.h"
#include "core/file_util.h"
#include "core/hooks.h"
#include "platform/engine/log.h"
#include "platform/engine/text.h"
#include "platform/fs/atomic_file.h"
#include "platform/fs/files.h"

namespace K_SDK {
namespace {

using Korvane::Core::FileUtil;
using Korvane::Core::JsonUtil;
namespace fs = std::filesystem;

struct State {
    // Also set when no record was found, so a missing file isn't looked for again on each access.
    bool loaded = false;
    UserData data;
    std::string filePath;
};

State& state() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

const std::string& RecordPath() {
    std::string& path = state().filePath;
    if (path.empty()) path = Korvane::Core::PersistentDataPath() + "/korvane/korvane.data";
    return path;
}

// Counters stop at the top instead of wrapping round.
void AddClamped(int& field, int num) {
    // Compared before adding, because signed overflow is undefined. num must not be negative, or
    // the subtraction itself could overflow. With field 2147483640 and num 10 the bound is
    // 2147483637, so the result is INT_MAX.
    field = field > INT_MAX - num ? INT_MAX : field + num;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A hand-edited or re-encoded file may carry a byte-order mark or blanks around the text.
std::string_view Trimmed(std::string_view text) {
    // Looped because marks and blanks may alternate: a blank, a mark and a newline are all removed
    // before the text starts.
    for (;;) {
        if (text.starts_with("\xEF\xBB\xBF"))
            text.remove_prefix(3);
        else if (!text.empty() && Blank(text.front()))
            text.remove_prefix(1);
        else
            break;
    }
    while (!text.empty() && Blank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Missing and Unreadable are kept apart because only an unreadable file is moved aside and
// replaced from the backup; a missing one simply means a new record.
enum class Read { Missing, Ok, Unreadable };

Read ReadRecord(const std::string& path, UserData& out) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Read::Missing;
    const std::string text = FileUtil::ReadFileByPath(path);
    auto record =
        JsonUtil::FromJson<UserData>(Trimmed(text), "korvane.data", Korvane::Core::UserRecordKey());
    if (!record) return Read::Unreadable;
    // out is touched only on success, so ParseData can reuse the same object for the backup after
    // a failed read.
    out = std::move(*record);
    return Read::Ok;
}

// "data/korvane/korvane.data" gives "data/korvane"; a bare file name gives the current folder.
std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The record's folder is created for the player alone, and one made by an earlier build is
// closed to others.
bool MakePrivateFolderOf(const std::string& path, std::string& error) {
    return platform_fs::MakePrivateFolder(FolderOf(path), error);
}

// Copies the stored text as it stands, without deciphering it, so the copy is read with the same
// key.
bool CopyPrivately(const std::string& from, const std::string& to) {
    const std::string text = FileUtil::ReadFileByPath(from);
    std::string error;
    return platform_fs::ReplaceFile(to, text, platform_fs::kPrivateFile, error);
}

// The value a text field stores; see SetTkId.
std::string Storable(const char* field, const std::string& value) {
    bool changed = false;
    std::string out = engine::ValidUtf8(value, &changed);
    if (changed)
        engine::LogWarning(std::string("UserData: ") + field +
                           " is not UTF-8 text; its bad bytes are stored as U+FFFD");
    return out;
}

}  // namespace

bool UserRecordFile::WriteTemp(const std::string& path, std::string_view text) {
    std::string error;
    // The folder must exist before the temporary file can be made in it; when that fails the write
    // isn't tried, and error describes the step that failed.
    if (MakePrivateFolderOf(path, error) &&
        platform_fs::WriteTemporary(TempPath(path), text, platform_fs::kPrivateFile, error))
        return true;
    engine::LogWarning("UserData: cannot write " + error);
    return false;
}

// Call only after WriteTemp has succeeded for the same path. A backup that can't be made costs a
// warning but doesn't stop the new record from being put in place.
bool UserRecordFile::Commit(const std::string& path) {
    const std::string temp = TempPath(path);
    const std::string backup = BackupPath(path);
    std::error_code ec;
    // The first save has no current record, so there is nothing to back up.
    if (fs::is_regular_file(path, ec)) {
        // A second name for the current file costs no copy and is never half written.
        if (platform_fs::HardLink(path, backup)) {
            // A record written by an earlier build may still be readable by others.
            platform_fs::MakePrivate(backup);
        } else if (!CopyPrivately(path, backup)) {
            engine::LogWarning("UserData: no backup of " + path + " kept");
        }
    }
    std::string error;
    if (!platform_fs::CommitTemporary(temp, path, error)) {
        engine::LogWarning("UserData: cannot replace " + error);
        return false;
    }
    return true;
}

bool UserRecordFile::MoveAside(const std::string& path) {
    const std::string aside = AsidePath(path);
    std::string error;
    if (platform_fs::Rename(path, aside, error)) {
        // A rename keeps the file's permissions, so they are narrowed afterwards for a record that
        // others could read.
        platform_fs::MakePrivate(aside);
        engine::LogWarning("UserData: " + path + " cannot be read; kept as " + aside);
        return true;
    }
    engine::LogWarning("UserData: " + path + " cannot be read, nor moved aside: " + error);
    return false;
}

UserData& UserData::GetData(bool reload) {
    State& s = state();
    if (!s.loaded || reload) {
        auto record = ParseData();
        // The object is assigned, not replaced, so references returned earlier stay valid. A
        // reload that finds no usable record resets the values to their defaults.
        s.data = record ? std::move(*record) : UserData{};
        s.loaded = true;
    }
    return s.data;
}

// Returns a separate object and leaves the cached record alone; GetData is what copies the result
// into the cache.
std::optional<UserData> UserData::ParseData(const std::string& path) {
    if (!path.empty()) state().filePath = path;
    const std::string& file = RecordPath();
    UserData record;
    switch (ReadRecord(file, record)) {
        case Read::Ok:
            return record;
        case Read::Missing:
            return std::nullopt;
        case Read::Unreadable:
            break;
    }
    // Never replaced unseen: the unreadable file is kept, and the last good save, when there
    // is one, takes its place.
    if (!UserRecordFile::MoveAside(file)) return std::nullopt;
    const std::string backup = UserRecordFile::BackupPath(file);
    if (ReadRecord(backup, record) != Read::Ok) return std::nullopt;
    engine::LogWarning("UserData: the record was read from its backup " + backup);
    // Puts a readable record back at the usual path while the backup stays too. The result isn't
    // checked, since the record is already in memory.
    CopyPrivately(backup, file);
    return record;
}

const std::string& UserData::FilePath() {
    return RecordPath();
}

// Writes whichever object it is called on to the shared path. Hold GetData's result by reference:
// saving a copy would put its older values over the file.
void UserData::Save() const {
    const std::string json = JsonUtil::ToJson(*this, false, "korvane.data");
    // An empty result marks a failed conversion; stopping here keeps the last good file from being
    // replaced by nothing.
    if (json.empty()) {
        engine::LogError("UserData: the record can't be written as JSON; not saved");
        return;
    }
    auto text = JsonUtil::AesEncrypt_ECB(json, Korvane::Core::UserRecordKey());
    if (!text) return;
    UserRecordFile::Replace(RecordPath(), *text);
}

void UserData::SetTkId(const std::string& value) {
    tkId = Storable("tkId", value);
    Save();
}

void UserData::SetIDName(const std::string& value) {
    idName = Storable("idName", value);
    Save();
}

void UserData::SetIDNumber(const std::string& value) {
    idNumber = Storable("idNumber", value);
    Save();
}

void UserData::AddTotalTime(int num) {
    // Also keeps negative amounts away from AddClamped, whose bound holds only for num of 0 or
    // more.
    if (num <= 0) return;
    AddClamped(gameTotalTime, num);
    Save();
}

void UserData::AddStartCount() {
    AddClamped(startCount, 1);
    Save();
}

void UserData::AddAdInterCount() {
    AddClamped(adInterCount, 1);
    Save();
}

void UserData::AddAdRewardCount() {
    AddClamped(adShowRewardCount, 1);
    Save();
}

void UserData::AddAdRewardCompleteCount() {
    AddClamped(adRewardCompleteCount, 1);
    Save();
}

void UserData::SetInstallTime(std::int64_t time) {
    // The first positive time wins; later calls return without rewriting the file.
    if (time <= 0 || installTime != 0) return;
    installTime = time;
    Save();
}

void UserData::SetDeviceID(const std::string& deviceid) {
    // An empty id counts as unset, so storing an empty one still leaves room for a real id later.
    if (deviceID && !deviceID->empty()) return;
    deviceID = Storable("deviceID", deviceid);
    Save();
}

void UserData::SetPGSID(const std::string& value) {
    if (pgsid && !pgsid->empty()) return;
    pgsid = Storable("pgsid", value);
    Save();
}

void UserData::InstallCoreHooks() {
    // The hooks hold no reference to the record but ask GetData on each call, so installing them
    // reads no file and the first call may load it.
    auto& hooks = Korvane::Core::CoreHooks::Get();
    // The core reads the install time as 32 bits; a later time reads as the latest it holds.
    hooks.installTime = [] {
        const std::int64_t t = GetData().installTime;
        // Only the value handed out is limited: a stored 2147483648 reads as 2147483647 and the
        // record keeps the full number.
        return t > INT_MAX ? INT_MAX : static_cast<int>(t);
    };
    hooks.setInstallTime = [](int time) { GetData().SetInstallTime(time); };
    hooks.startCount = [] { return GetData().startCount; };
    hooks.gameTotalTime = [] { return GetData().gameTotalTime; };
}

}  // namespace K_SDK
