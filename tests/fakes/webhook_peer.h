// A loopback HTTPS peer for the two group robots: "POST /robot/send?access_token=..." answers
// as the DingTalk robot, "POST /open-apis/bot/v2/hook/<uuid>" as the Feishu one. It refuses a
// body that is not labelled application/json (415) or does not parse (400), records each
// parsed body, and answers each robot's calls from a script (its last answer repeating).
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/json.h"

namespace httplib {
class SSLServer;
struct Request;
struct Response;
}  // namespace httplib

namespace fakes {

class WebhookPeer {
  public:
    enum class Robot { DingTalk, Feishu };
    // Accept: the robot's success answer; Refuse: its error answer (DingTalk errcode 310000,
    // Feishu a code without StatusCode); ServerError: 500; Garbage: a body that is no JSON;
    // Stall: no answer until the peer goes.
    enum class Reply { Accept, Refuse, ServerError, Garbage, Stall };
    struct Call {
        Robot robot;
        std::string path;
        std::string token;  // DingTalk's access_token, or the hook's uuid
        std::string contentType;
        nlohmann::ordered_json body;
    };

    static constexpr const char* kUuid = "0a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

    WebhookPeer();
    ~WebhookPeer();
    WebhookPeer(const WebhookPeer&) = delete;
    WebhookPeer& operator=(const WebhookPeer&) = delete;

    // "api.test.example:port", for a remap to loopback; the certificate names that host.
    std::string HostPort() const;
    int port() const { return port_; }
    std::string DingTalkUrl() const;
    std::string FeishuUrl() const;

    void Script(Robot robot, std::vector<Reply> replies);
    std::vector<Call> Calls() const;
    int Count(Robot robot) const;
    // Requests refused for their label or body.
    int Refused() const;
    // Stalled answers held right now.
    int Stalled() const;

  private:
    void Serve(const httplib::Request& req, httplib::Response& res);

    std::unique_ptr<httplib::SSLServer> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stopping_ = false;
    std::vector<Reply> script_[2];
    std::size_t next_[2] = {0, 0};
    std::vector<Call> calls_;
    int refused_ = 0;
    int stalled_ = 0;
};

}  // namespace fakes
