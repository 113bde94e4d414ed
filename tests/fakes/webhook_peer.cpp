/*
 * Plays two chat robots' webhooks over TLS on loopback. Serve runs on httplib's threads: it tells
 * the robot from the path, rejects bodies that are not JSON, records the call and then plays the
 * next reply of that robot's script. The script, the records and the counters are shared with the
 * test's thread under mutex_. A stalled reply holds its request open until the destructor releases
 * it.
 */
#include "tests/fakes/webhook_peer.h"

#include <algorithm>
#include <stdexcept>

#include <httplib.h>

#include "tests/fakes/http_server.h"

namespace fakes {

namespace {
constexpr const char* kHookPrefix = "/open-apis/bot/v2/hook/";
}

WebhookPeer::WebhookPeer() {
    const TestCertificates& c = TestCertificates::Get();
    server_ = std::make_unique<httplib::SSLServer>(c.certFile.c_str(), c.keyFile.c_str());
    // Both throws come before thread_ is started, as destroying a joinable thread would end the
    // process.
    if (!server_->is_valid()) throw std::runtime_error("the webhook peer could not start");
    // One request per connection, so no idle connection is kept open between calls.
    server_->set_keep_alive_max_count(1);
    auto handler = [this](const httplib::Request& req, httplib::Response& res) { Serve(req, res); };
    // Every path goes to Serve, which answers the unknown ones with 404 itself.
    server_->Post(".*", handler);
    server_->Get(".*", handler);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the webhook peer found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits for the accept loop, because httplib's stop does nothing on a server that is not yet
    // running, and the join would then hang.
    while (!server_->is_running())
        std::this_thread::yield();
}

WebhookPeer::~WebhookPeer() {
    {
        // Set under the lock so that a handler between testing stopping_ and going to sleep cannot
        // miss the wake-up. The lock is dropped before the join, since woken handlers need it to
        // finish.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    released_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string WebhookPeer::HostPort() const {
    return std::string(HttpServer::kTestHost) + ":" + std::to_string(port_);
}

std::string WebhookPeer::DingTalkUrl() const {
    return "https://" + HostPort() + "/robot/send?access_token=test-token";
}

std::string WebhookPeer::FeishuUrl() const {
    return "https://" + HostPort() + kHookPrefix + kUuid;
}

void WebhookPeer::Script(Robot robot, std::vector<Reply> replies) {
    std::lock_guard<std::mutex> lock(mutex_);
    script_[static_cast<int>(robot)] = std::move(replies);
    // A new script plays from its first reply, however many calls came before.
    next_[static_cast<int>(robot)] = 0;
}

std::vector<WebhookPeer::Call> WebhookPeer::Calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

int WebhookPeer::Count(Robot robot) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                          [robot](const Call& c) { return c.robot == robot; }));
}

int WebhookPeer::Refused() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

int WebhookPeer::Stalled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return stalled_;
}

void WebhookPeer::Serve(const httplib::Request& req, httplib::Response& res) {
    Call call;
    call.path = req.path;
    call.contentType = req.get_header_value("Content-Type");
    if (req.method == "POST" && req.path == "/robot/send" && req.has_param("access_token") &&
        !req.get_param_value("access_token").empty()) {
        call.robot = Robot::DingTalk;
        call.token = req.get_param_value("access_token");
    } else if (req.method == "POST" && req.path.rfind(kHookPrefix, 0) == 0 &&
               req.path.size() == std::string(kHookPrefix).size() + 36) {
        // Only the length of the last part is checked, 36 characters as in a hyphenated UUID, not
        // its form.
        call.robot = Robot::Feishu;
        call.token = req.path.substr(std::string(kHookPrefix).size());
    } else {
        // Neither recorded nor counted as refused.
        res.status = 404;
        res.set_content("no robot here", "text/plain");
        return;
    }
    // A prefix match, so parameters such as "; charset=utf-8" may follow.
    const bool json = call.contentType.rfind("application/json", 0) == 0;
    // With exceptions off, malformed text gives a discarded value, tested below.
    call.body = nlohmann::ordered_json::parse(req.body, nullptr, false);
    std::unique_lock<std::mutex> lock(mutex_);
    // A wrong content type gives 415 even when the body is malformed too; 400 is for bad JSON
    // under the right type.
    if (!json || call.body.is_discarded()) {
        ++refused_;
        res.status = json ? 400 : 415;
        return;
    }
    const int r = static_cast<int>(call.robot);
    // Recorded before the reply is chosen, so failed and stalled calls count as well.
    calls_.push_back(call);
    Reply reply = Reply::Accept;
    // The last reply repeats once the script runs out: with {ServerError, Accept} the indexes go
    // 0, 1, 1, so every call after the first is accepted. An empty script accepts.
    if (!script_[r].empty()) reply = script_[r][std::min(next_[r], script_[r].size() - 1)];
    ++next_[r];
    const bool ding = call.robot == Robot::DingTalk;
    switch (reply) {
        case Reply::Accept:
            res.set_content(ding ? R"({"errcode":0,"errmsg":"ok"})"
                                 : R"({"StatusCode":0,"StatusMessage":"success"})",
                            "application/json");
            return;
        // The status is left unset, which httplib sends as 200, so only the code in the body tells
        // of the refusal.
        case Reply::Refuse:
            res.set_content(ding ? R"({"errcode":310000,"errmsg":"keywords not in content"})"
                                 : R"({"code":19021,"msg":"sign match fail"})",
                            "application/json");
            return;
        case Reply::ServerError:
            res.status = 500;
            // The body claims success, so a client that ignores the status would be misled.
            res.set_content(R"({"errcode":0})", "application/json");
            return;
        case Reply::Garbage:
            res.set_content("<html>not json", "text/html");
            return;
        case Reply::Stall:
            ++stalled_;
            // Waiting gives up the mutex, so other calls and the test's readers go on meanwhile.
            // Once stopping_ is set, this returns at once.
            released_.wait(lock, [this] { return stopping_; });
            --stalled_;
            res.status = 503;
            return;
    }
}

}  // namespace fakes
