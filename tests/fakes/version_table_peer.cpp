/*
 * Serves one path of an HttpServer with whatever a test last asked for. The Answer methods each
 * set a route on kPath, and Url and Count read the same path, so the count covers that path
 * whichever answer was given.
 */
#include "tests/fakes/version_table_peer.h"

#include "platform/engine/json.h"

namespace fakes {

VersionTablePeer::VersionTablePeer() : server_(std::make_unique<HttpServer>()) {
    // Until a test sets an answer, the path gives 404.
    AnswerStatus(404);
}

std::string VersionTablePeer::TableJson(const std::vector<Row>& rows) {
    // Made an array explicitly, so that no rows gives {"data":[]} and not null. The ordered type
    // keeps the keys in the order written here.
    nlohmann::ordered_json data = nlohmann::ordered_json::array();
    for (const Row& r : rows)
        data.push_back({{"name", r.name},
                        {"update", r.update},
                        {"version", r.version},
                        {"forced", r.forced},
                        {"title", r.title},
                        {"content", r.content},
                        {"url", r.url},
                        {"splash", r.splash},
                        {"expirationTime", r.expirationTime},
                        {"showReview", r.showReview},
                        {"excludeReviewVersion", r.excludeReviewVersion}});
    // dump throws on strings that are not valid UTF-8; such bodies have to go through AnswerText.
    return nlohmann::ordered_json{{"data", data}}.dump();
}

void VersionTablePeer::AnswerTable(const std::vector<Row>& rows) {
    AnswerText(TableJson(rows));
}

void VersionTablePeer::AnswerText(const std::string& body) {
    HttpAnswer answer = HttpAnswer::With(200, body);
    answer.contentType = "application/json";
    server_->Route(kPath, answer);
}

void VersionTablePeer::AnswerStatus(int status) {
    server_->Route(kPath, HttpAnswer::With(status, "not here"));
}

std::string VersionTablePeer::Url() const {
    return server_->Url(kPath);
}

int VersionTablePeer::Count() const {
    return server_->Count(kPath);
}

}  // namespace fakes
