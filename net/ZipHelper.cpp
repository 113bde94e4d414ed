/*
 * Runs zip and unzip jobs off the main thread and brings their outcome back to it. Each
 * asynchronous call packs its arguments into a job and hands it to the lane of its kind, whose
 * worker passes it to RunUnZip or RunZip. Those turn failures, thrown or returned, into a result
 * for the callback, so a job owns all it needs until that result is posted. UnZip shares RunUnZip
 * but skips the lane and calls back directly.
 */
#include "net/ZipHelper.h"

#include <algorithm>
#include <any>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/Loom.h"
#include "core/MainThreadDispatcher.h"
#include "core/log.h"
#include "platform/engine/engine.h"
#include "platform/zip/zip.h"

namespace K_SDK {
namespace {

using Korvane::Core::Loom;
using Korvane::Core::MainThreadDispatcher;

struct UnZipJob {
    std::string m_UnZipFile;
    std::string m_TargetDirectory;
    ZipHelper::UnZipCallBack m_CallBack;
    // True calls back directly on the thread that ran the job; false posts the callback to the
    // main thread's dispatcher.
    bool IsMainUnZip = true;
    std::string _filterFileName;
};

struct ZipJob {
    std::string m_ZipFile;
    // Empty means the path is derived from the folder's own in RunZip.
    std::string m_ZipFilePath;
    ZipHelper::ZipCallBack m_ZipCallBack;
    // Compared with a folder's last name only: "tmp" leaves out "a/tmp", while an item "a/tmp"
    // would match nothing.
    std::optional<std::vector<std::string>> m_excForder;
};

// Jobs of one kind wait here; one worker at a time takes them in order, so two jobs of a
// kind never work on their files at once.
template <class Job>
class Lane {
  public:
    // The push and the busy_ test share one lock, so of three quick calls the first launches a
    // worker and the other two only append. The worker captures the lane's address, so the lane
    // must outlive it.
    void Start(Job job, void (*run)(Job&)) {
        bool launch = false;
        {
            std::lock_guard guard(lock_);
            waiting_.push_back(std::move(job));
            if (!busy_) busy_ = launch = true;
        }
        if (launch) Loom::RunAsync([this, run] { Drain(run); });
    }

  private:
    void Drain(void (*run)(Job&)) {
        for (;;) {
            Job job;
            {
                std::lock_guard guard(lock_);
                // Finding the queue empty and clearing busy_ must happen under one lock. Otherwise
                // a job pushed in between would see a busy lane, launch nothing and stay waiting.
                if (waiting_.empty()) {
                    busy_ = false;
                    return;
                }
                job = std::move(waiting_.front());
                waiting_.pop_front();
            }
            // Runs without the lock, so Start never has to wait for a long job.
            run(job);
        }
    }

    std::mutex lock_;
    std::deque<Job> waiting_;
    bool busy_ = false;
};

Lane<UnZipJob>& unzipLane() {
    static Lane<UnZipJob> lane;
    return lane;
}

Lane<ZipJob>& zipLane() {
    static Lane<ZipJob> lane;
    return lane;
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Which entries an unzip takes and where they go: archive clutter and nested archives are
// left out, a file named "Android" becomes "ZipAndroid" (a folder of that name has a meaning
// of its own on the device), and a name listed twice is written once.
archive::ExtractOptions UnZipOptions(const std::string& filter) {
    archive::ExtractOptions options;
    // The seen set lives in this closure and starts empty for each job, so repeats are judged
    // within one archive.
    options.place = [filter, seen = std::set<std::string>()](
                        std::string_view name) mutable -> archive::Placement {
        archive::Placement p;
        // These tests look at the whole entry path, so a folder named "old.zip" takes its contents
        // out with it.
        if (Contains(name, "__MACOSX") || Contains(name, ".DS_Store") || Contains(name, ".zip"))
            return p;
        if (!filter.empty() && !Contains(name, filter)) return p;
        // "a/b/c.txt" splits into "a/b/" and "c.txt"; a folder entry "a/b/" leaves the file part
        // empty.
        const std::size_t slash = name.rfind('/');
        const std::string folder(slash == std::string_view::npos ? "" : name.substr(0, slash + 1));
        std::string file(slash == std::string_view::npos ? name : name.substr(slash + 1));
        if (file == "Android") file = "ZipAndroid";
        // With a filter the walk ends at a taken entry whose own file name lacks it.
        p.stop = !Contains(file, filter);
        p.path = folder;
        // The key is the entry's full original name. A second "a/b.txt" gets just "a/" as its
        // path, as a folder entry does, because insert reports it as already present.
        if (!file.empty() && seen.insert(std::string(name)).second) p.path += file;
        return p;
    };
    return options;
}

void RunUnZip(UnZipJob& job) {
    bool ok = false;
    std::string message;
    try {
        ok = archive::ExtractArchive(job.m_UnZipFile, job.m_TargetDirectory,
                                     UnZipOptions(job._filterFileName), message);
    } catch (const std::exception& e) {
        message = e.what();
    }
    if (ok) {
        message.clear();
    } else {
        Log::e("===解压错误:" + message);
    }
    // Without a callback the log line above is the only trace of a failure.
    if (!job.m_CallBack) return;
    if (job.IsMainUnZip) {
        job.m_CallBack(ok, message);
    } else {
        // The callback is moved and the message copied into the closure, since the job may be
        // destroyed before the main thread runs it.
        MainThreadDispatcher::Enqueue(
            [callBack = std::move(job.m_CallBack), ok, message] { callBack(ok, message); });
    }
}

void RunAsyncUnZip(UnZipJob& job) {
    ZipHelper::Logs("===开始异步解压!");
    RunUnZip(job);
}

void RunZip(ZipJob& job) {
    ZipHelper::Logs("===开始异步压缩!");
    auto callBack = std::move(job.m_ZipCallBack);
    // Ends a job that cannot start: logs the reason and queues callBack(false) for the main
    // thread.
    auto refuse = [&](const char* why) {
        ZipHelper::Logs(why);
        Loom::QueueOnMainThread([callBack](const std::any&) {
            if (callBack) callBack(false);
        });
    };
    std::error_code ec;
    if (job.m_ZipFile.empty()) return refuse("===要压缩的文件夹不能为空！");
    // The error_code overload does not throw, so a path that cannot be examined counts as a
    // missing folder.
    if (!std::filesystem::is_directory(job.m_ZipFile, ec))
        return refuse("===要压缩的文件夹不存在！");

    std::string folder = job.m_ZipFile;
    if (folder.back() != '/') folder += '/';
    std::string zipPath = job.m_ZipFilePath;
    // "/data/pics" and "/data/pics/" both give "/data/pics.zip", which lies beside the folder and
    // so is not packed into itself.
    if (zipPath.empty()) zipPath = folder.substr(0, folder.size() - 1) + ".zip";

    archive::PackOptions options;
    options.leaveOut = [&job](std::string_view rel, bool isFolder) {
        if (Contains(rel, ".DS_Store")) return true;
        // The exclusion list applies to folders alone; a file with a listed name is still packed.
        if (!isFolder || !job.m_excForder) return false;
        const std::size_t slash = rel.rfind('/');
        const std::string_view name = slash == std::string_view::npos ? rel : rel.substr(slash + 1);
        const auto& names = *job.m_excForder;
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    bool ok = false;
    std::string error;
    try {
        ok = archive::PackFolder(folder, zipPath, options, error);
    } catch (const std::exception& e) {
        error = e.what();
    }
    // The zip callback carries no text, so the reason for a failure goes to the log only.
    if (!ok) ZipHelper::Logs(error);
    MainThreadDispatcher::Enqueue([callBack, ok] {
        if (callBack) callBack(ok);
    });
}

// The main-thread ends of the hand-over, for a game that has not made them yet.
void EnsureMainThreadQueues() {
    if (!engine::Engine::Current()) return;
    MainThreadDispatcher::EnsureDispatcherComponentExists();
    Loom::Initialize();
}

}  // namespace

void ZipHelper::AsyncUnZip(const std::string& zipPath, const std::string& targetDir,
                           UnZipCallBack callBack, const std::string& filterFileName) {
    // Comes before Start, because the worker may finish and post its result at once.
    EnsureMainThreadQueues();
    unzipLane().Start(UnZipJob{zipPath, targetDir, std::move(callBack), false, filterFileName},
                      &RunAsyncUnZip);
}

void ZipHelper::UnZip(const std::string& zipPath, const std::string& targetDir,
                      UnZipCallBack callBack) {
    Logs("===开始主线程解压!");
    UnZipJob job{zipPath, targetDir, std::move(callBack), true, {}};
    // Blocks the caller until the archive is done and the callback has returned, without waiting
    // for queued unzips.
    RunUnZip(job);
}

void ZipHelper::AsyncZip(const std::string& dirPath, const std::string& zipFilePath,
                         ZipCallBack callBack, std::optional<std::vector<std::string>> excForder) {
    EnsureMainThreadQueues();
    zipLane().Start(ZipJob{dirPath, zipFilePath, std::move(callBack), std::move(excForder)},
                    &RunZip);
}

void ZipHelper::Logs(const std::string& message) {
    Log::w("ZipHelper", message);
}

}  // namespace K_SDK
