// A loopback peer for the maker's gift code exchange, "/littlegametime.php": it answers a
// reply object in Base64 as the real one does, or garbage, an empty body, an error status, or
// (as a host nobody listens on) refuses the connection. It records the codes it was sent.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/http_server.h"

namespace fakes {

class GiftServer {
  public:
    static constexpr const char* kPath = "/littlegametime.php";
    enum class Mode { Reply, Garbage, Empty, Status };

    GiftServer();
    // The next answers: a reply object (its JSON text, sent in Base64), or another mode.
    void AnswerReply(const std::string& json);
    void AnswerGarbage();
    void AnswerEmpty();
    void AnswerStatus(int status);

    // "http://127.0.0.1:port", the host to give the game.
    std::string Host() const;
    // A loopback host on which nothing listens.
    static std::string RefusingHost();
    // The raw query texts received, in order.
    std::vector<std::string> Queries() const;

  private:
    std::unique_ptr<HttpServer> server_;
};

}  // namespace fakes
