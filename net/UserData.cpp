#include "net/UserData.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

#include "core/RunLocal.h"
#include "core/build_keys.h"
#include "core/file_util.h"
#include "core/hooks.h"
#include "platform/engine/log.h"

namespace K_SDK {
namespace {

using Korvane::Core::FileUtil;
using Korvane::Core::JsonUtil;
namespace fs = std::filesystem;

struct State {
    bool loaded = false;
    UserData data;
    std::string filePath;
};

State& state() {
    static Korvane::Core::RunLocal<State> perRun;
    return perRun.get();
}

std::string SysText(int err) {
    return std::error_code(err, std::generic_category()).message();
}

const std::string& RecordPath() {
    std::string& path = state().filePath;
    if (path.empty()) path = Korvane::Core::PersistentDataPath() + "/korvane/korvane.data";
    return path;
}

// Counters stop at the top instead of wrapping round.
void AddClamped(int& field, int num) {
    field = field > INT_MAX - num ? INT_MAX : field + num;
}

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// A hand-edited or re-encoded file may carry a byte-order mark or blanks around the text.
std::string_view Trimmed(std::string_view text) {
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

enum class Read { Missing, Ok, Unreadable };

Read ReadRecord(const std::string& path, UserData& out) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return Read::Missing;
    const std::string text = FileUtil::ReadFileByPath(path);
    auto record =
        JsonUtil::FromJson<UserData>(Trimmed(text), "korvane.data", Korvane::Core::UserRecordKey());
    if (!record) return Read::Unreadable;
    out = std::move(*record);
    return Read::Ok;
}

void SyncFolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool UserRecordFile::WriteTemp(const std::string& path, std::string_view text) {
    return FileUtil::WriteFileByPath(TempPath(path), text);
}

bool UserRecordFile::Commit(const std::string& path) {
    const std::string temp = TempPath(path);
    const std::string backup = BackupPath(path);
    std::error_code ec;
    if (fs::is_regular_file(path, ec)) {
        // A second name for the current file costs no copy and is never half written.
        ::unlink(backup.c_str());
        if (::link(path.c_str(), backup.c_str()) != 0 && !FileUtil::CopyFile(path, backup, true))
            engine::LogWarning("UserData: no backup of " + path + " kept");
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        engine::LogWarning("UserData: cannot replace " + path + ": " + SysText(errno));
        return false;
    }
    SyncFolderOf(path);
    return true;
}

bool UserRecordFile::MoveAside(const std::string& path) {
    const std::string aside = AsidePath(path);
    if (::rename(path.c_str(), aside.c_str()) == 0) {
        engine::LogWarning("UserData: " + path + " cannot be read; kept as " + aside);
        return true;
    }
    engine::LogWarning("UserData: " + path + " cannot be read, nor moved aside: " + SysText(errno));
    return false;
}

UserData& UserData::GetData(bool reload) {
    State& s = state();
    if (!s.loaded || reload) {
        auto record = ParseData();
        s.data = record ? std::move(*record) : UserData{};
        s.loaded = true;
    }
    return s.data;
}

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
    FileUtil::CopyFile(backup, file, false);
    return record;
}

const std::string& UserData::FilePath() {
    return RecordPath();
}

void UserData::Save() const {
    auto text = JsonUtil::AesEncrypt_ECB(JsonUtil::ToJson(*this), Korvane::Core::UserRecordKey());
    if (!text) return;
    UserRecordFile::Replace(RecordPath(), *text);
}

void UserData::SetTkId(const std::string& value) {
    tkId = value;
    Save();
}

void UserData::SetIDName(const std::string& value) {
    idName = value;
    Save();
}

void UserData::SetIDNumber(const std::string& value) {
    idNumber = value;
    Save();
}

void UserData::AddTotalTime(int num) {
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
    if (time <= 0 || installTime != 0) return;
    installTime = time;
    Save();
}

void UserData::SetDeviceID(const std::string& deviceid) {
    if (deviceID && !deviceID->empty()) return;
    deviceID = deviceid;
    Save();
}

void UserData::SetPGSID(const std::string& value) {
    if (pgsid && !pgsid->empty()) return;
    pgsid = value;
    Save();
}

void UserData::InstallCoreHooks() {
    auto& hooks = Korvane::Core::CoreHooks::Get();
    // The core reads the install time as 32 bits; a later time reads as the latest it holds.
    hooks.installTime = [] {
        const std::int64_t t = GetData().installTime;
        return t > INT_MAX ? INT_MAX : static_cast<int>(t);
    };
    hooks.setInstallTime = [](int time) { GetData().SetInstallTime(time); };
    hooks.startCount = [] { return GetData().startCount; };
    hooks.gameTotalTime = [] { return GetData().gameTotalTime; };
}

}  // namespace K_SDK
