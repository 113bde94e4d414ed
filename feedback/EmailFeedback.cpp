/*
 * Packs the player's save and mails it with the report text. Send collects the text and copies the
 * save into the report's own folder, AsyncZip packs that copy, and its callback passes the report
 * to DoSendEmail, which runs SendEmail on a new thread. The threads and their running count sit in
 * one process-wide Workers object behind a mutex. The report's folder belongs to the zip callback
 * until DoSendEmail has returned, and to the worker from then on.
 */
#include "feedback/EmailFeedback.h"

#include <atomic>
#include <condition_variable>
#include <exception>
#include <filesystem>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "archive/CosZipUtil.h"
#include "core/RunLocal.h"
#include "core/file_util.h"
#include "core/log.h"
#include "core/tools.h"
#include "net/ZipHelper.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace K_SDK {

namespace fs = std::filesystem;
using Korvane::Core::FileUtil;

namespace {

constexpr const char* kUnconfigured =
    "Mail feedback is unconfigured: MailFeedBackAsset lists no sender account and the build's "
    "fallback account is incomplete (GAME_MAIL_FALLBACK_CODE is empty); nothing is sent";

// The report workers of the process. They are joined when the process ends, so none outlives
// what it writes to.
struct Workers {
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex mutex;
    std::condition_variable idle;
    int running = 0;
    std::vector<Worker> workers;

    ~Workers() {
        // The list is taken out under the lock but joined without it: a worker locks the same
        // mutex to lower the count, so joining while holding it would deadlock.
        std::vector<Worker> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all.swap(workers);
        }
        for (Worker& w : all)
            if (w.thread.joinable()) w.thread.join();
    }
};

Workers& TheWorkers() {
    static Workers workers;
    return workers;
}

// Reports of this process so far: each gets a folder name no other report uses.
std::atomic<unsigned> reportCount{0};
// Whether this run has cleared what an earlier run left under "email/".
Korvane::Core::RunLocal<bool> staleRemoved;

void RemoveStaleReports() {
    if (staleRemoved.get()) return;
    staleRemoved.get() = true;
    // Sends still running read their files under this folder, so nothing is deleted then. The flag
    // is already set, so this run does not try again.
    if (EmailFeedback::SendsInFlight() > 0) return;
    FileUtil::DeleteDirectory(EmailFeedback::EmailFolder(), true);
}

// The report as it is sent: over the archive's zip cap, without its attachment, the body
// saying so.
std::shared_ptr<const EmailFeedback::Report> Capped(
    const std::shared_ptr<const EmailFeedback::Report>& report) {
    std::error_code ec;
    // This overload reports an error instead of throwing. A size that cannot be read leaves the
    // report as it is, and a zip of exactly kMaxZipBytes is still attached.
    const std::uintmax_t size = fs::file_size(report->attachmentPath, ec);
    if (ec || size <= CosZipUtil::kMaxZipBytes) return report;
    const std::string limit = std::to_string(CosZipUtil::kMaxZipBytes);
    Log::w("EmailFeedback: the save zip is " + std::to_string(size) + " bytes, over the limit of " +
           limit + "; the mail goes without it");
    // The shared report is const, so the changes go into a copy. The emptied path is what tells
    // SendEmail to attach nothing.
    auto capped = std::make_shared<EmailFeedback::Report>(*report);
    FileUtil::DeleteFileByPath(capped->attachmentPath);
    capped->attachmentPath.clear();
    capped->bodyStr += "\n 附件:not attached, the save zip is " + std::to_string(size) +
                       " bytes, over the limit of " + limit + " bytes";
    return capped;
}

}  // namespace

std::string EmailFeedback::EmailFolder() {
    return (fs::path(engine::Application::persistentDataPath()) / "email").string();
}

void EmailFeedback::Send(const std::string& contact, const std::string& feedback) {
    std::optional<MailFeedBackAsset> asset = MailFeedBackAsset::Load();
    if (!asset) {
        engine::LogInfo("邮件反馈配置加载失败!");
        return;
    }
    if (asset->smtpInfos.empty()) {
        SmtpInfo fallback;
        // A default-made SmtpInfo stands for the build's fallback account, and joins the list only
        // when it is complete.
        if (!fallback.usable()) {
            Log::w(kUnconfigured);
            return;
        }
        asset->smtpInfos.push_back(std::move(fallback));
    }
    auto report = std::make_shared<Report>();
    report->backAsset = std::move(*asset);
    report->appName = engine::Application::productName();
    report->bodyStr = "\n App名称:" + report->appName + "\n App版本:" + Tools::GetAppVersion() +
                      "_" + Tools::GetAppVersionCode() + "\n 渠道:" + Tools::ChannelName() +
                      "\n 包名:" + engine::Application::identifier() + "\n 联系方式:" + contact +
                      "\n 内容:\n " + feedback;
    report->route = MailRoute::Current();

    // Has to come before this report's folder is made, because it deletes the whole "email/"
    // folder.
    RemoveStaleReports();
    // The counter is raised before use, so the first report of the process gets "report-1".
    const fs::path folder = fs::path(EmailFolder()) / ("report-" + std::to_string(++reportCount));
    report->folder = folder.string();
    report->attachmentPath = (folder / "data.zip").string();
    const std::string staging = (folder / "tempdata").string();
    const std::string source =
        (fs::path(engine::Application::persistentDataPath()) / "korvane").string();
    // The zip reads this copy, so saves written while it is being packed do not change what is
    // sent. A failed copy may leave some files, so the folder is removed.
    if (!FileUtil::CopyFolder(source, staging, true)) {
        Log::w("EmailFeedback: the save folder could not be copied; nothing is sent");
        FileUtil::DeleteDirectory(report->folder, true);
        return;
    }
    ZipHelper::AsyncZip(staging, report->attachmentPath, [report, staging](bool ok) {
        // Becomes true only after DoSendEmail has returned. From then on the worker reads the
        // folder, and deleting it here would take the attachment away before it is sent.
        bool handedOver = false;
        try {
            if (!ok) {
                engine::LogInfo("== 压缩失败");
                FileUtil::DeleteDirectory(staging, true);
                FileUtil::DeleteDirectory(report->folder, true);
                return;
            }
            engine::LogInfo("== 压缩成功");
            // Only the zip is needed from here on, so the unpacked copy of the save goes first.
            FileUtil::DeleteDirectory(staging, true);
            DoSendEmail(Capped(report));
            handedOver = true;
        } catch (const std::exception& e) {
            Log::w(std::string("EmailFeedback: ") + e.what());
            FileUtil::DeleteDirectory(staging, true);
            // Nothing sends this report: its attachment does not stay behind.
            if (!handedOver) FileUtil::DeleteDirectory(report->folder, true);
        }
    });
}

void EmailFeedback::DoSendEmail(std::shared_ptr<const Report> report) {
    if (!report) return;
    Workers& w = TheWorkers();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Workers that have finished are joined here, so the list stays short.
    for (auto it = w.workers.begin(); it != w.workers.end();) {
        // A worker sets done under this mutex and needs no lock afterwards, so joining it while
        // holding the mutex cannot deadlock and takes only a moment.
        if (it->done->load()) {
            it->thread.join();
            it = w.workers.erase(it);
        } else {
            ++it;
        }
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Counted before the thread exists, so a wait never misses it. The lock is held until the
    // worker is listed, so even a very quick one cannot mark itself done before then.
    ++w.running;
    std::thread thread([report = std::move(report), done] {
        // An exception that left the thread function would end the process, so standard ones are
        // logged here.
        try {
            SendEmail(*report);
        } catch (const std::exception& e) {
            Log::w(std::string("EmailFeedback: ") + e.what());
        }
        // The attachment holds the player's save: it does not stay behind once sent.
        FileUtil::DeleteDirectory(report->folder, true);
        Workers& all = TheWorkers();
        {
            std::lock_guard<std::mutex> held(all.mutex);
            // Lowered after the folder was deleted, so a count of zero also means that the workers
            // are through with their files.
            --all.running;
            done->store(true);
        }
        all.idle.notify_all();
    });
    w.workers.push_back({std::move(thread), std::move(done)});
}

void EmailFeedback::SendEmail(const Report& report) {
    const MailFeedBackAsset& asset = report.backAsset;
    std::vector<EmailFormat> list;
    // Two accounts and three recipients give two mails, each addressed to all three. The list
    // keeps the accounts' order.
    for (const SmtpInfo& account : asset.smtpInfos) {
        EmailFormat format;
        format.From = account.From;
        format.AuthorizationCode = account.AuthorizationCode;
        format.SmtpClient = account.SmtpClient;
        format.Port = account.Port;
        format.Subject = report.appName + " BugFeedback";
        format.Body = report.bodyStr;
        format.IsTest = asset.isTest;
        if (!report.attachmentPath.empty()) format.Attachments.push_back(report.attachmentPath);
        format.To = asset.mails;
        list.push_back(std::move(format));
    }
    if (!asset.mails.empty()) SendEmailWrapper::SendEmail(list, report.route);
}

int EmailFeedback::SendsInFlight() {
    Workers& w = TheWorkers();
    std::lock_guard<std::mutex> lock(w.mutex);
    // Counts started workers only: a report that is still being zipped is not included.
    return w.running;
}

bool EmailFeedback::WaitForSends(std::chrono::milliseconds limit) {
    Workers& w = TheWorkers();
    std::unique_lock<std::mutex> lock(w.mutex);
    // Returns true at once when nothing runs, and false when the limit passes with a worker still
    // busy. The predicate also covers wake-ups that come while other workers are still sending.
    return w.idle.wait_for(lock, limit, [&] { return w.running == 0; });
}

}  // namespace K_SDK
