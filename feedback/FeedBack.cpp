/*
 * Offers a bug report to the DingTalk robot, then to the Feishu robot, and falls back to e-mail
 * when both fail. The two robots share one path, with their differences held in a table of
 * function pointers: SendTo checks the address, Upload queues the zip and upload of the save, and
 * Post sends the message with a link to it. A RobotReport is passed along by shared pointer, and
 * Answer gives its caller one verdict. The upload queue is the state that reports share, so a job
 * has to call UploadDone on success and failure alike.
 */
#include "feedback/FeedBack.h"

#include <cctype>
#include <deque>
#include <utility>
#include <vector>

#include "archive/CosMgr.h"
#include "archive/CosRet.h"
#include "archive/CosZipUtil.h"
#include "core/DelayCallAction.h"
#include "core/RunLocal.h"
#include "core/log.h"
#include "core/tools.h"
#include "feedback/EmailFeedback.h"
#include "feedback/FeedBackWebHookAsset.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/web/web_request.h"

namespace K_SDK {

using Korvane::Core::Json;

namespace {

// What differs between the two robots.
struct Robot {
    // Used in the log lines, where it tells the two robots' failures apart.
    const char* name;
    std::string (*getUrl)();
    Json (*body)(const BugReportMessage&, const std::string&);
    bool (*accepted)(const std::string&);
    // Both upData and post go through the robot's own class and come back to the shared Upload and
    // Post below.
    void (*upData)(std::shared_ptr<RobotReport>);
    engine::Routine (*post)(std::shared_ptr<RobotReport>, std::string);
};

}  // namespace

struct RobotReport {
    // Not owned: it points to kDingtalk or kFeishu, which exist as long as the program does.
    const Robot* robot = nullptr;
    std::string url;  // read once, when the report reaches this robot
    BugReportMessage message;
    FeedBackCallBack callBack;
    bool answered = false;
};

namespace {

// The save data is staged and zipped in one shared folder, so reports take turns from the
// zip to the end of the upload; each keeps its own message and callback meanwhile.
struct UploadQueue {
    // Each entry holds its report by shared pointer, which keeps the message and callback alive
    // while it waits.
    std::deque<std::function<void()>> waiting;
    // True from the start of a job until its UploadDone.
    bool busy = false;
};
Korvane::Core::RunLocal<UploadQueue> uploads;

void RunNextUpload() {
    UploadQueue& q = uploads.get();
    if (q.busy || q.waiting.empty()) return;
    // The flag is set and the job taken off the queue before it runs, because a job that fails at
    // once comes back here through UploadDone. If it were still at the front, it would run a
    // second time.
    q.busy = true;
    auto job = std::move(q.waiting.front());
    q.waiting.pop_front();
    job();
}

void UploadDone() {
    // Has to be lowered first, or RunNextUpload would return without starting the next job.
    uploads.get().busy = false;
    RunNextUpload();
}

void Answer(const std::shared_ptr<RobotReport>& report, bool suc) {
    if (!report || report->answered) return;
    // Marked before the callback runs, so the first verdict stands even if the callback leads back
    // here.
    report->answered = true;
    if (report->callBack) report->callBack(suc);
}

bool IsHttps(const std::string& url) {
    const std::string scheme = "https://";
    if (url.size() <= scheme.size()) return false;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

std::string UrlOf(const std::string& fromAsset, const std::string& fromBuild) {
    // The asset's address wins; the build's one serves when the asset is missing or its field is
    // empty.
    return fromAsset.empty() ? fromBuild : fromAsset;
}

void Upload(std::shared_ptr<RobotReport> report);

void SendTo(const Robot& robot, const std::string& contact, const std::string& feedback,
            FeedBackCallBack callBack) {
    auto report = std::make_shared<RobotReport>();
    report->robot = &robot;
    report->callBack = std::move(callBack);
    report->message = BugReportMessage::Make(contact, feedback);
    // Read before any zipping, so a robot without a usable address costs no upload. Its false
    // answer is given inside this call, and FeedBack::Send moves on to the next step at once.
    report->url = robot.getUrl();
    if (report->url.empty()) {
        Log::w(std::string(robot.name) + ": no webhook address configured; skipped");
        Answer(report, false);
        return;
    }
    if (!IsHttps(report->url)) {
        // The address itself carries the robot's token, so it is not written out.
        Log::w(std::string(robot.name) + ": the webhook address is not https; refused");
        Answer(report, false);
        return;
    }
    robot.upData(report);
}

// Zips the save data, uploads it as bug data, then posts the message with its address.
void Upload(std::shared_ptr<RobotReport> report) {
    if (!report) return;
    uploads.get().waiting.push_back([report] {
        CosMgr* mgr = CosMgr::Instance();
        mgr->Init(CosMgr::CosProjectName::other);
        CosZipUtil::ZipData(
            [report](bool zipped) {
                if (!zipped) {
                    // A failed zip has to end the turn too: with busy left true, no later report
                    // would start.
                    UploadDone();
                    Answer(report, false);
                    return;
                }
                CosMgr::Instance()->PutBugData([report](const CosRet& ret) {
                    // The turn ends with the upload, not with the post, so the next report can
                    // start zipping while this one waits for its robot.
                    UploadDone();
                    if (!ret.IsSuc()) {
                        Answer(report, false);
                        return;
                    }
                    auto* host = Korvane::Core::DelayCallAction::Instance();
                    // The post is a routine and needs a host object to run on. Without one the
                    // report is answered false, so the caller is not left waiting.
                    if (!host) {
                        Answer(report, false);
                        return;
                    }
                    engine::StartRoutine(host, report->robot->post(report, ret.putFullUrl));
                });
            },
            false);
    });
    RunNextUpload();
}

// Posts the body and waits for the robot's verdict, at most the set time.
engine::Routine Post(std::shared_ptr<RobotReport> report, std::string dataUrl) {
    // The report is a by-value parameter kept in the coroutine's frame, so this reference and the
    // message stay valid across the wait.
    const Robot& robot = *report->robot;
    // The replace handler turns invalid UTF-8 in the player's text into the replacement character,
    // where the default would throw. The false argument leaves Chinese text unescaped.
    const std::string text =
        robot.body(report->message, dataUrl).dump(-1, ' ', false, Json::error_handler_t::replace);
    auto request = web::WebRequest::Post(report->url, {text.begin(), text.end()});
    request->SetRequestHeader("Content-Type", "application/json");
    request->Send();
    const float limit = FeedBackSettings::Get().timeoutSeconds;
    // Unscaled time, so a paused game does not stretch the limit: sent at 100 s with a limit of 10
    // s, the wait ends at 110 s.
    const double deadline = engine::Engine::Get().time().unscaledTime + limit;
    const web::WebRequest* pending = request.get();
    // The raw pointer holds because the request itself lives in this frame until the routine ends.
    co_await engine::WaitUntil([pending, deadline] {
        return pending->isDone() || engine::Engine::Get().time().unscaledTime >= deadline;
    });
    // Asks the request and not the clock, so an answer that arrives just as the deadline passes
    // still counts.
    if (!request->isDone()) {
        request->Dispose();
        Log::w(std::string(robot.name) + ": no answer within " +
               std::to_string(static_cast<int>(limit)) + " s");
        Answer(report, false);
        co_return;
    }
    // Success here only means that the exchange worked; whether the robot took the message is read
    // from the reply's body below.
    if (request->result() != web::WebResult::Success) {
        Log::w(std::string(robot.name) + ": " + request->error());
        Answer(report, false);
        co_return;
    }
    const std::string reply = request->downloadHandler()->text();
    const bool accepted = robot.accepted(reply);
    engine::LogInfo("Response: " + reply);
    Answer(report, accepted);
}

// A reply that is a JSON object whose member is the number 0.
bool ZeroMember(const std::string& reply, const char* member) {
    // With exceptions off, bad text gives a discarded value instead of a throw. For the member
    // "errcode", {"errcode":0} passes, while {"errcode":"0"}, {"errcode":5}, {} and [] do not.
    const Json j = Json::parse(reply, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return false;
    auto it = j.find(member);
    return it != j.end() && it->is_number() && *it == 0;
}

engine::Routine DingtalkPost(std::shared_ptr<RobotReport> r, std::string u) {
    return DingtalkFeedback::SendMarkDownMessage(std::move(r), std::move(u));
}
engine::Routine FeishuPost(std::shared_ptr<RobotReport> r, std::string u) {
    return FeishuFeedback::SendMarkDownMessage(std::move(r), std::move(u));
}

const Robot kDingtalk{"DingtalkFeedback",        &DingtalkFeedback::GetUrl,
                      &DingtalkFeedback::Body,   &DingtalkFeedback::Accepted,
                      &DingtalkFeedback::UpData, &DingtalkPost};
const Robot kFeishu{"FeishuFeedback",          &FeishuFeedback::GetUrl, &FeishuFeedback::Body,
                    &FeishuFeedback::Accepted, &FeishuFeedback::UpData, &FeishuPost};

}  // namespace

BugReportMessage BugReportMessage::Make(const std::string& contact, const std::string& feedback) {
    BugReportMessage m;
    m.productName = engine::Application::productName();
    // Version "1.4.0" and code "27" give "1.4.0_27".
    m.version = Tools::GetAppVersion() + "_" + Tools::GetAppVersionCode();
    m.channelName = Tools::ChannelName();
    m.packageName = engine::Application::identifier();
    m.contact = contact;
    m.description = feedback;
    return m;
}

void FeedBack::Send(const std::string& contact, const std::string& feedback,
                    FeedBackCallBack callBack) {
    // The callbacks keep copies of both texts, because a verdict may come long after the caller's
    // strings are gone.
    DingtalkFeedback::Send(contact, feedback, [contact, feedback, callBack](bool ding) {
        if (ding) {
            if (callBack) callBack(true);
            return;
        }
        // Feishu gets a report of its own, so the save is zipped and uploaded again rather than
        // reusing the first upload.
        FeishuFeedback::Send(contact, feedback, [contact, feedback, callBack](bool feishu) {
            if (feishu) {
                if (callBack) callBack(true);
                return;
            }
            // The caller hears false before the mail is started: true means that a robot took the
            // report, and the mail's outcome is not passed on.
            if (callBack) callBack(false);
            Log::w("FeedBack: no robot took the report; sending it by e-mail");
            EmailFeedback::Send(contact, feedback);
        });
    });
}

// --- DingTalk --------------------------------------------------------------------------------

void DingtalkFeedback::Send(const std::string& contact, const std::string& feedback,
                            FeedBackCallBack callBack) {
    SendTo(kDingtalk, contact, feedback, std::move(callBack));
}

std::string DingtalkFeedback::GetUrl() {
    // Loaded anew for each report, so the address is the one in force when the report reaches this
    // robot.
    auto asset = FeedBackWebHookAsset::Load();
    return UrlOf(asset ? asset->dingtalkWebhookUrl : std::string(),
                 FeedBackSettings::Get().dingtalkWebhookUrl);
}

void DingtalkFeedback::UpData(std::shared_ptr<RobotReport> report) {
    Upload(std::move(report));
}

engine::Routine DingtalkFeedback::SendMarkDownMessage(std::shared_ptr<RobotReport> report,
                                                      std::string dataUrl) {
    // Finishes only when Post has given its verdict, so the outer routine lasts as long as the
    // request.
    co_await Post(std::move(report), std::move(dataUrl));
}

void DingtalkFeedback::OnCallBack(const std::shared_ptr<RobotReport>& report, bool suc) {
    // Takes the same gate as Post, so a verdict after the first one is ignored.
    Answer(report, suc);
}

std::string DingtalkFeedback::TextMsg(const BugReportMessage& m, const std::string& dataUrl) {
    // Each field starts a markdown list item on a new line, and the last item is the download link
    // to the uploaded save.
    return "- App名称:" + m.productName + "\n- App版本:" + m.version + "\n- 渠道:" + m.channelName +
           "\n- 包名:" + m.packageName + "\n- 联系方式:" + m.contact + "\n- 内容:" + m.description +
           "\n" + "- [点击下载存档](" + dataUrl + ")";
}

Json DingtalkFeedback::Body(const BugReportMessage& m, const std::string& dataUrl) {
    Json body = Json::object();
    body["msgtype"] = "markdown";
    body["markdown"] = Json::object();
    body["markdown"]["title"] = m.productName + " Bug";
    body["markdown"]["text"] = TextMsg(m, dataUrl);
    body["at"] = Json::object();
    // Asks DingTalk to mention everyone in the group.
    body["at"]["isAtAll"] = true;
    return body;
}

bool DingtalkFeedback::Accepted(const std::string& reply) {
    // DingTalk reports a refusal in the reply's body, so a finished request alone does not prove
    // that the message was taken.
    return ZeroMember(reply, "errcode");
}

// --- Feishu ----------------------------------------------------------------------------------

void FeishuFeedback::Send(const std::string& contact, const std::string& feedback,
                          FeedBackCallBack callBack) {
    SendTo(kFeishu, contact, feedback, std::move(callBack));
}

std::string FeishuFeedback::GetUrl() {
    auto asset = FeedBackWebHookAsset::Load();
    return UrlOf(asset ? asset->feishuWebhookUrl : std::string(),
                 FeedBackSettings::Get().feishuWebhookUrl);
}

void FeishuFeedback::UpData(std::shared_ptr<RobotReport> report) {
    Upload(std::move(report));
}

engine::Routine FeishuFeedback::SendMarkDownMessage(std::shared_ptr<RobotReport> report,
                                                    std::string dataUrl) {
    co_await Post(std::move(report), std::move(dataUrl));
}

void FeishuFeedback::OnCallBack(const std::shared_ptr<RobotReport>& report, bool suc) {
    Answer(report, suc);
}

Json FeishuFeedback::Rows(const BugReportMessage& m, const std::string& dataUrl) {
    // Feishu's rich text is a list of paragraphs, each a list of elements. This helper makes a
    // paragraph with a single element, so each field gets a line of its own.
    auto element = [](std::initializer_list<std::pair<const char*, std::string>> members) {
        Json e = Json::object();
        for (const auto& [key, value] : members)
            e[key] = value;
        return Json::array({e});
    };
    Json rows = Json::array();
    rows.push_back(element({{"tag", "at"}, {"user_id", "all"}}));
    // The pointers refer to fields of m and are used only within this call, so no text is copied
    // for the table.
    const std::pair<const char*, const std::string*> values[] = {
        {"▪App名称:", &m.productName}, {"▪App版本:", &m.version},  {"▪渠道:", &m.channelName},
        {"▪包名:", &m.packageName},    {"▪联系方式:", &m.contact}, {"▪内容:", &m.description}};
    for (const auto& [label, value] : values)
        rows.push_back(element({{"tag", "text"}, {"text", label + *value}}));
    // With the mention and the six fields before it, this link makes eight rows.
    rows.push_back(element({{"tag", "a"}, {"text", "▪[点击下载存档]"}, {"href", dataUrl}}));
    return rows;
}

Json FeishuFeedback::Body(const BugReportMessage& m, const std::string& dataUrl) {
    Json zh = Json::object();
    zh["title"] = m.productName + " Bug";
    zh["content"] = Rows(m, dataUrl);
    Json body = Json::object();
    body["msg_type"] = "post";
    // Indexing a missing key creates it, so this one line builds the nested content, post and
    // zh_cn objects.
    body["content"]["post"]["zh_cn"] = std::move(zh);
    return body;
}

bool FeishuFeedback::Accepted(const std::string& reply) {
    // A reply without this member counts as a refusal, which sends the report on to e-mail.
    return ZeroMember(reply, "StatusCode");
}

}  // namespace K_SDK
