// A loopback peer for the real-name relay: the check, query and report routes (normal and
// test). It opens each body with the test key (AES-128-GCM, tag verified), recomputes the
// signature from the raw bytes and the headers it received, checks the timestamp window and
// the order of the members, and answers from a scripted queue. A request that fails a check is
// answered with the errcode 4001 and recorded with its fault.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace fakes {

class RealNameRelay {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        static Answer Pending();
        static Answer Passed(const std::string& pi);
        static Answer Failed();
        static Answer Errcode(int code);
        static Answer Status(int status);
        static Answer Garbage();
    };
    struct Seen {
        std::string route;  // "check", "query", "report"
        std::string method;
        std::string path;  // with the test code on the test routes
        std::string rawBody;
        std::string plain;  // the opened body
        std::string ai;     // of the query string
        std::string timestamps;
        std::string sign;
        std::string fault;  // empty when every check passed
    };

    RealNameRelay(std::string secretKey, std::string appId, std::string bizId);
    ~RealNameRelay();
    RealNameRelay(const RealNameRelay&) = delete;
    RealNameRelay& operator=(const RealNameRelay&) = delete;

    // "http://127.0.0.1:port"
    std::string Host() const;
    // Answers in order, for every route; once used up, each request is told it is pending.
    void Script(std::vector<Answer> answers);
    // The relay's clock for the timestamp window (Unix seconds); 0: the machine's clock.
    void SetNow(std::int64_t unixSeconds) { now_ = unixSeconds; }
    static constexpr std::int64_t kWindowSeconds = 300;

    std::vector<Seen> Received() const;
    int Count(const std::string& route) const;

  private:
    void Handle(const void* request, void* response, const std::string& route);
    std::string Check(const void* request, const std::string& route, Seen& seen) const;

    std::string secretKey_, appId_, bizId_;
    std::atomic<std::int64_t> now_{0};
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    std::deque<Answer> answers_;
    std::vector<Seen> seen_;
};

}  // namespace fakes
