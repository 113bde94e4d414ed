// A loopback HTTP or HTTPS peer for tests: per-path scripted answers (status, body, delay,
// stall), a count of requests and a record of what each carried. HTTPS uses a CA and a
// server certificate made for the run in a temporary folder.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace fakes {

struct HttpAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;
    double delaySeconds = 0;  // real time, on the server's thread
    bool stall = false;       // hold the connection unanswered until the server goes
    // Made when the request comes, in place of body.
    std::function<std::string()> makeBody;
    // The body sent over and over, chunked, for as long as the client reads.
    bool endless = false;

    static HttpAnswer With(int status, std::string body = {}) {
        HttpAnswer a;
        a.status = status;
        a.body = std::move(body);
        return a;
    }
    static HttpAnswer Stalled() {
        HttpAnswer a;
        a.stall = true;
        return a;
    }
    static HttpAnswer Endless(std::string chunk) {
        HttpAnswer a = With(200, std::move(chunk));
        a.endless = true;
        return a;
    }
    // The body gzip-compressed, labelled as such.
    static HttpAnswer Gzipped(const std::string& body, int status = 200);
    static HttpAnswer RedirectTo(std::string location, int status = 302) {
        HttpAnswer a = With(status);
        a.headers.emplace_back("Location", std::move(location));
        return a;
    }
};

struct HttpReceived {
    std::string method;
    std::string path;
    std::string query;  // "a=1&b=2" as sent, without the '?'
    std::multimap<std::string, std::string> headers;
    std::string body;  // empty for multipart forms: see parts
    struct Part {
        std::string name, fileName, contentType, content;
    };
    std::vector<Part> parts;

    std::string Header(const std::string& name) const;  // first value, or empty
};

// The test CA and a server certificate for kTestHost and 127.0.0.1, made once per process in
// a temporary folder that goes when the process ends.
struct TestCertificates {
    std::string folder;
    std::string caFile;
    std::string certFile;
    std::string keyFile;
    static const TestCertificates& Get();
};

class HttpServer {
  public:
    // The name the HTTPS certificate is made for; remap it to 127.0.0.1 in the web settings.
    static constexpr const char* kTestHost = "api.test.example";

    explicit HttpServer(bool tls = false);
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    int port() const { return port_; }
    bool tls() const { return tls_; }
    // "http://127.0.0.1:port/path", or "https://api.test.example:port/path".
    std::string Url(const std::string& pathAndQuery) const;
    // "api.test.example:port": the host the certificate names, for a remap to loopback.
    std::string HostPort() const;

    // Every method on that path. A list is answered in order, its last answer repeating.
    void Route(const std::string& path, HttpAnswer answer);
    void Route(const std::string& path, std::vector<HttpAnswer> answers);
    // Lets stalled answers go (as if they had been given up on) before the end.
    void ReleaseStalls();

    int Count(const std::string& path) const;
    // Body bytes handed to the connections so far.
    std::size_t BytesSent() const { return bytesSent_; }
    int TotalCount() const;
    std::vector<HttpReceived> Received() const;

  private:
    struct Script {
        std::vector<HttpAnswer> answers;
        std::size_t next = 0;
    };
    void Handle(const void* request, void* response);

    bool tls_;
    int port_ = 0;
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool releasing_ = false;
    std::map<std::string, Script> routes_;
    std::vector<HttpReceived> received_;
    std::atomic<std::size_t> bytesSent_{0};
};

// The text gzip-compressed; repeat copies of filler follow text, so a small answer can stand
// for a huge one.
std::string Gzip(const std::string& text, char filler = ' ', std::size_t repeat = 0);

// A loopback port with nothing listening on it.
int ClosedPort();

}  // namespace fakes
