// A loopback peer for the version table, "/version.json": it answers a table built from rows,
// any text given (malformed JSON included), or an error status. It counts the requests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/fakes/http_server.h"

namespace fakes {

class VersionTablePeer {
  public:
    static constexpr const char* kPath = "/version.json";

    struct Row {
        std::string name;
        bool update = true;
        double version = 1.2;
        bool forced = false;
        std::string title = "New version";
        std::string content = "Bug fixes";
        std::string url = "https://store.example/app";
        int splash = 0;
        long long expirationTime = 0;
        bool showReview = false;
        double excludeReviewVersion = 0;
    };

    VersionTablePeer();
    // {"data": [rows...]}: every key of a row written out.
    void AnswerTable(const std::vector<Row>& rows);
    // The text as the body, as it stands.
    void AnswerText(const std::string& body);
    void AnswerStatus(int status);

    // "http://127.0.0.1:port/version.json".
    std::string Url() const;
    int Count() const;

    static std::string TableJson(const std::vector<Row>& rows);

  private:
    std::unique_ptr<HttpServer> server_;
};

}  // namespace fakes
