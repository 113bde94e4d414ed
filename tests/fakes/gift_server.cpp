/*
 * Plays the gift-code service on an HttpServer by scripting what kPath answers: a Base64-wrapped
 * reply, text that is not Base64, an empty body or an error status. Queries then shows the query
 * strings that reached that path.
 */
#include "tests/fakes/gift_server.h"

#include <openssl/evp.h>

namespace fakes {

namespace {

std::string Base64(const std::string& text) {
    // Four characters for each started group of three bytes, plus one for the NUL that
    // EVP_EncodeBlock appends: 5 bytes need 4 * 2 + 1 = 9.
    std::string out(4 * ((text.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<int>(text.size()));
    // The returned length leaves out the NUL, so this cuts it off.
    out.resize(static_cast<std::size_t>(n));
    return out;
}

}  // namespace

GiftServer::GiftServer() : server_(std::make_unique<HttpServer>()) {
    // Until a test scripts an answer, the path gives 404.
    AnswerStatus(404);
}

void GiftServer::AnswerReply(const std::string& json) {
    server_->Route(kPath, HttpAnswer::With(200, Base64(json)));
}

void GiftServer::AnswerGarbage() {
    server_->Route(kPath, HttpAnswer::With(200, "%%% not base64 %%%"));
}

void GiftServer::AnswerEmpty() {
    server_->Route(kPath, HttpAnswer::With(200, ""));
}

void GiftServer::AnswerStatus(int status) {
    server_->Route(kPath, HttpAnswer::With(status, "error page"));
}

std::string GiftServer::Host() const {
    return "http://127.0.0.1:" + std::to_string(server_->port());
}

std::string GiftServer::RefusingHost() {
    return "http://127.0.0.1:" + std::to_string(ClosedPort());
}

std::vector<std::string> GiftServer::Queries() const {
    std::vector<std::string> out;
    for (const HttpReceived& r : server_->Received())
        if (r.path == kPath) out.push_back(r.query);
    return out;
}

}  // namespace fakes
