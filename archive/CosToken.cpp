/*
 * Obtains temporary storage credentials for one archive operation in two steps: a server time,
 * then a key-service request whose body is built from that time. GetToken takes the time from
 * Tools or a new CosTime and hands it to PostMsg, which posts the body, parses the JSON answer and
 * fills the shared CosArgs with credentials and paths. The callback gets that same CosArgs on
 * success and nullptr on failure. CosTime reports 0 when no host gives a usable time.
 */
#include "archive/CosToken.h"

#include <charconv>

#include "archive/CosSettings.h"
#include "archive/CosTips.h"
#include "core/json_util.h"
#include "core/log.h"
#include "core/tools.h"
#include "net/HttpClient.h"
#include "net/HttpRet.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace K_SDK {

using Korvane::Core::HttpClient;
using Korvane::Core::HttpRet;
using Korvane::Core::Json;

namespace {

// Keeps the first ten characters, so 1234567890123 gives 1234567890. They must parse whole as one
// integer: empty text, a leading space or a letter among them gives 0, which OnAnswer counts as
// failure.
std::int64_t First10(const std::string& text) {
    const std::string head = text.substr(0, 10);
    std::int64_t v = 0;
    auto [p, ec] = std::from_chars(head.data(), head.data() + head.size(), v);
    if (ec != std::errc{} || p != head.data() + head.size()) return 0;
    return v;
}

// The time may be a string or a number; dump() turns a number into text so that both get the same
// cut. Parsing throws nothing: broken JSON fails the object test and gives 0.
std::int64_t ReadMakerTime(const std::string& body) {
    Json j = Json::parse(body, nullptr, false);
    if (!j.is_object()) return 0;
    auto it = j.find("time");
    if (it == j.end()) return 0;
    if (it->is_string()) return First10(it->get<std::string>());
    if (it->is_number()) return First10(it->dump());
    return 0;
}

std::string HostOf(const std::string& url) {
    std::size_t a = url.find("://");
    a = a == std::string::npos ? 0 : a + 3;
    std::size_t b = url.find_first_of(":/", a);
    return url.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

}  // namespace

void CosTime::GetTime(const std::string& region, CallBack callBack) {
    startTime = engine::Time::realtimeSinceStartup();
    reqCount = 0;
    isRunCallBack = false;
    callBackTime = std::move(callBack);
    m_region = region;
    const int round = ++round_;
    // Needs a shared_ptr to own this object already; the request callbacks hold self, keeping it
    // alive until they are done.
    auto self = shared_from_this();
    const CosSettings& s = CosSettings::Get();
    if (region == "ap-hongkong") {
        reqCount = 2;
        TimeReq(s.timeHostPlay + "/play/log/timestamp",
                [self, round](HttpRet& r) { self->OnAnswer(round, true, r); });
        TimeReq(s.timeHostEN + "/time_json.php",
                [self, round](HttpRet& r) { self->OnAnswer(round, false, r); });
    } else {
        reqCount = 1;
        TimeReq(s.timeHostCN + "/time_json.php",
                [self, round](HttpRet& r) { self->OnAnswer(round, false, r); });
    }
}

void CosTime::OnAnswer(int round, bool play, HttpRet& ret) {
    // Tested before the decrement, so that a late answer from an earlier round can't lower the new
    // round's count.
    if (round != round_) return;
    --reqCount;
    std::int64_t t = 0;
    if (ret.isOk()) t = play ? First10(ret.text()) : ReadMakerTime(ret.text());
    if (t > 0) {
        if (isRunCallBack) return;
        // A time that took ten seconds or more is dropped for a new round while tries remain. From
        // a reTryCount of 3, two slow answers restart and the third is accepted.
        if (engine::Time::realtimeSinceStartup() - startTime >= 10.0f && --reTryCount > 0) {
            GetTime(m_region, callBackTime);
            return;
        }
        RunCallBack(t);
        return;
    }
    // With two hosts, the first failure leaves reqCount at 1 and waits; only when the second fails
    // too is 0 delivered.
    if (reqCount > 0 || isRunCallBack) return;
    Log::e("CosTimeError", ret.url + " get time fail");
    if (!ret.msg().empty()) CosExc("CosTimeError", ret.msg());
    RunCallBack(0);
}

void CosTime::RunCallBack(std::int64_t t) {
    isRunCallBack = true;
    // GetToken's callback captures the shared_ptr of this very object, so it is moved out of the
    // member; left there, the two would keep each other alive.
    CallBack cb = std::move(callBackTime);
    callBackTime = nullptr;
    if (cb) cb(t);
}

void CosTime::TimeReq(const std::string& url, std::function<void(HttpRet&)> callBack) {
    HttpClient::Get(url, std::move(callBack));
}

void CosToken::LogMsg(const std::string& text) {
    engine::LogInfo(text);
}

bool CosToken::IsAllowedKeyService(const std::string& url) {
    if (url.rfind("https://", 0) == 0) return true;
    if (url.rfind("http://", 0) != 0) return false;
    const std::string host = HostOf(url);
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

void CosToken::GetToken(std::shared_ptr<CosArgs> args, const std::string& cosBytesType,
                        OnAction onAction) {
    if (args->showLoading) CosTips::Instance()->ShowLoading("", true);
    LogMsg("开始获取服务器时间");
    // User operations reuse a server time that Tools already has; the other types ask the hosts on
    // each call.
    if (args->type == CosArgs::Type::User && Tools::IsGetServerTime()) {
        PostMsg(Tools::GetServerTime(), args, cosBytesType, std::move(onAction));
        return;
    }
    auto time = std::make_shared<CosTime>();
    time->GetTime(args->region, [args, cosBytesType, onAction, time](std::int64_t t) mutable {
        if (t > 0) {
            PostMsg(t, args, cosBytesType, onAction);
        } else {
            LogMsg("服务器时间获取失败!");
            onAction(nullptr);
        }
        time.reset();
    });
}

void CosToken::PostMsg(std::int64_t serverTime, std::shared_ptr<CosArgs> args,
                       const std::string& cosBytesType, OnAction onAction) {
    std::vector<std::uint8_t> body =
        cosBytesType == "put" ? args->PutCosBytes(serverTime) : args->GetCosBytes(serverTime);
    std::string url = args->url;
    if (url.empty()) url = Tools::Base64Decode(CosSettings::Get().keyUrlCN);
    if (args->showLoading) CosTips::Instance()->ShowLoading("", true);
    LogMsg("开始换取临时密钥");
    if (!IsAllowedKeyService(url)) {
        // The answer carries the secret: it never travels in the clear past this machine.
        Log::w("CosToken", "tmpkey refused: the key service is not HTTPS");
        LogMsg("换取临时密钥失败! error:key service not HTTPS");
        onAction(nullptr);
        return;
    }
    HttpClient::Post(
        url, std::move(body),
        [args, onAction](HttpRet& ret) {
            if (!ret.isOk()) {
                Log::w("CosToken", "tmpkey fail");
                LogMsg("换取临时密钥失败! error:" + ret.msg());
                if (!ret.msg().empty()) CosExc("CosPostToken", ret.msg());
                onAction(nullptr);
                return;
            }
            Json j = Json::parse(ret.text(), nullptr, false);
            std::string message = "unreadable answer";
            int code = 0;
            bool ok = false;
            if (j.is_object()) {
                auto str = [&](const char* k) {
                    auto it = j.find(k);
                    return it != j.end() && it->is_string() ? it->get<std::string>()
                                                            : std::string{};
                };
                auto num = [&](const char* k) -> std::int64_t {
                    auto it = j.find(k);
                    return it != j.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
                };
                code = static_cast<int>(num("err_code"));
                message = str("err_msg");
                args->err_code = code;
                args->err_msg = message;
                // A missing or non-integer err_code reads as 0 and passes, so the three
                // credentials decide: {"err_code":0} alone ends as "no credentials". A positive
                // code leaves the credential fields of args as they were.
                if (code <= 0) {
                    args->secretid = str("secretid");
                    args->secretkey = str("secretkey");
                    args->token = str("token");
                    args->expire_time = num("expire_time");
                    // An answer without credentials is as good as a refusal.
                    ok =
                        !args->secretid.empty() && !args->secretkey.empty() && !args->token.empty();
                    if (!ok && message.empty()) message = "no credentials";
                }
            }
            if (!ok) {
                LogMsg("换取临时密钥失败! error:" + message + std::to_string(code));
                if (!message.empty()) CosExc("CosPostToken", message);
                onAction(nullptr);
                return;
            }
            args->otherStr = ret.text();
            const std::string path = args->GetAccessPath();
            const std::string time = Tools::GetStringTime("yyyyMMddHHmmss");
            // Data and User names hold no time, so a repeated upload targets the same object,
            // while log and bug archives get a name stamped to the second. User leaves
            // updateFilePath untouched; with unionID "u1" its object is path + "/u1.txt".
            switch (args->type) {
                case CosArgs::Type::Data:
                    args->cosPath = path + "/clouddata.zip";
                    args->updateFilePath =
                        CosJoin(CosConst::putdataPath(), CosConst::putdataFileName);
                    break;
                case CosArgs::Type::CrashLog:
                    args->cosPath = path + "/logdata" + time + ".zip";
                    args->updateFilePath =
                        CosJoin(CosConst::putlogPath(), CosConst::putlogFileName);
                    break;
                case CosArgs::Type::User:
                    args->cosPath = path + "/" + args->unionID + ".txt";
                    break;
                case CosArgs::Type::BugData:
                    args->cosPath = path + "/" + args->unionID + "_" + time + ".zip";
                    args->updateFilePath =
                        CosJoin(CosConst::putdataPath(), CosConst::putdataFileName);
                    break;
            }
            LogMsg("换取临时密钥成功!");
            onAction(args);
        },
        std::nullopt, 2, 10);
}

}  // namespace K_SDK
