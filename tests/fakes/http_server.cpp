/*
 * Runs an httplib server on a loopback port in its own thread and answers each request from the
 * script of its path, recording the request before any answer goes out. One mutex guards the
 * scripts, the records and the releasing flag, and stalled or delayed answers sleep on the
 * condition variable that goes with it. Stalls must therefore be released before the server is
 * stopped and its thread joined. The certificates for TLS come from the openssl command line once
 * per process, and two free helpers make gzip data and find a port that refuses connections.
 */
#include "tests/fakes/http_server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <httplib.h>
#include <zlib.h>

namespace fakes {
namespace {

// The command's own output is thrown away, so the exception's text is the one trace of which step
// failed.
void Run(const std::string& command) {
    if (std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("test certificate command failed: " + command);
}

// The order matters: the CA's key and certificate come first, then the server's key and signing
// request, then the extension file, and last the CA's signature over the request, which reads all
// of these. If a step throws, the static in Get stays unset and the next call tries again.
TestCertificates Make() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array, not a
    // pointer to a literal.
    char pattern[] = "/tmp/http-fake-XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) throw std::runtime_error("no temporary folder for the test certificates");
    TestCertificates c;
    c.folder = dir;
    c.caFile = c.folder + "/ca.pem";
    c.certFile = c.folder + "/server.pem";
    c.keyFile = c.folder + "/server.key";
    const std::string ec = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    Run("openssl req -x509" + ec + " -keyout " + c.folder + "/ca.key -out " + c.caFile +
        " -days 2 -subj /CN=Loopback-Test-CA -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign");
    Run("openssl req" + ec + " -keyout " + c.keyFile + " -out " + c.folder +
        "/server.csr -subj /CN=" + HttpServer::kTestHost);
    {
        // The inner block closes the stream, so the extensions are on disk before openssl reads
        // them.
        std::ofstream ext(c.folder + "/ext.cnf");
        // Both the name and the address are listed, so a client that checks the host can connect
        // by either.
        ext << "subjectAltName=DNS:" << HttpServer::kTestHost << ",IP:127.0.0.1\n"
            << "basicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n";
    }
    Run("openssl x509 -req -in " + c.folder + "/server.csr -CA " + c.caFile + " -CAkey " +
        c.folder + "/ca.key -CAcreateserial -out " + c.certFile + " -days 2 -extfile " + c.folder +
        "/ext.cnf");
    return c;
}

}  // namespace

std::string HttpReceived::Header(const std::string& name) const {
    // The lookup is exact in case, since the multimap orders its keys as plain strings: a header
    // stored as "Content-Type" is not found as "content-type".
    auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

const TestCertificates& TestCertificates::Get() {
    // Removes its folder when the process ends normally.
    struct Owned {
        TestCertificates c = Make();
        ~Owned() {
            // With an error code the removal reports failure instead of throwing, which in a
            // destructor would end the process.
            std::error_code ec;
            std::filesystem::remove_all(c.folder, ec);
        }
    };
    // Threads that arrive together at the first call wait here until one of them has built the
    // certificates.
    static const Owned certificates;
    return certificates.c;
}

// Returns once the server accepts connections, so a test can send a request right away. Throws
// when the server is not valid, as with an unreadable certificate, or when no port can be bound.
HttpServer::HttpServer(bool tls) : tls_(tls) {
    if (tls) {
        const TestCertificates& c = TestCertificates::Get();
        server_ = std::make_unique<httplib::SSLServer>(c.certFile.c_str(), c.keyFile.c_str());
    } else {
        server_ = std::make_unique<httplib::Server>();
    }
    if (!server_->is_valid()) throw std::runtime_error("the test HTTP server could not start");
    // One exchange per connection, so stopping never waits on an idle keep-alive.
    server_->set_keep_alive_max_count(1);
    // The request and response travel as void pointers because the header declares no more of
    // httplib than its Server class.
    auto handler = [this](const httplib::Request& req, httplib::Response& res) {
        Handle(&req, &res);
    };
    const char* any = ".*";
    // httplib sends HEAD requests to the Get handlers too, which is why Handle looks for that
    // method.
    server_->Get(any, handler);
    server_->Post(any, handler);
    server_->Put(any, handler);
    server_->Delete(any, handler);
    server_->Options(any, handler);
    server_->Patch(any, handler);
    // Bound before the thread starts, so port_ is fixed by the time a handler or a test reads it.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the test HTTP server found no port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // Waits for the accept loop, so that a stop from the destructor finds it running.
    while (!server_->is_running())
        std::this_thread::yield();
}

// A handler held in a stall would keep the server's thread from finishing, so the stalls are
// released before the join.
HttpServer::~HttpServer() {
    ReleaseStalls();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string HttpServer::Url(const std::string& pathAndQuery) const {
    if (tls_) return "https://" + HostPort() + pathAndQuery;
    return "http://127.0.0.1:" + std::to_string(port_) + pathAndQuery;
}

std::string HttpServer::HostPort() const {
    return std::string(kTestHost) + ":" + std::to_string(port_);
}

void HttpServer::Route(const std::string& path, HttpAnswer answer) {
    Route(path, std::vector<HttpAnswer>{std::move(answer)});
}

// Replaces the path's earlier script and starts again at its first answer. An empty list is
// answered like an unknown path, with 404.
void HttpServer::Route(const std::string& path, std::vector<HttpAnswer> answers) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = Script{std::move(answers), 0};
}

// The flag is never set back: from here on a stalled answer ends at once with 503 and a delay is
// skipped. It is set under the mutex so that a waiter between its test and its sleep cannot miss
// the wake-up.
void HttpServer::ReleaseStalls() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        releasing_ = true;
    }
    released_.notify_all();
}

// Requests are recorded before they are answered, so those still stalled or given 404 count as
// well.
int HttpServer::Count(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& r : received_)
        n += r.path == path ? 1 : 0;
    return n;
}

int HttpServer::TotalCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(received_.size());
}

std::vector<HttpReceived> HttpServer::Received() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void HttpServer::Handle(const void* request, void* response) {
    const auto& req = *static_cast<const httplib::Request*>(request);
    auto& res = *static_cast<httplib::Response*>(response);
    HttpReceived got;
    got.method = req.method;
    got.path = req.path;
    // Taken from the raw target, so escapes stay as sent: "/a?x=%20" gives the query "x=%20".
    const std::size_t q = req.target.find('?');
    if (q != std::string::npos) got.query = req.target.substr(q + 1);
    for (const auto& [k, v] : req.headers)
        got.headers.emplace(k, v);
    got.body = req.body;
    for (const auto& [name, file] : req.files)
        got.parts.push_back({name, file.filename, file.content_type, file.content});

    HttpAnswer answer;
    answer.status = 404;
    answer.body = "no route";
    {
        // The record and the script's step are taken under one lock, so requests arriving together
        // each move the script on by one.
        std::unique_lock<std::mutex> lock(mutex_);
        received_.push_back(std::move(got));
        auto it = routes_.find(req.path);
        if (it != routes_.end() && !it->second.answers.empty()) {
            Script& s = it->second;
            // Past the end the index stays on the last answer: with two answers, requests one to
            // four get 0, 1, 1, 1. The answer is copied, so the route may be replaced while it is
            // being sent.
            answer = s.answers[std::min(s.next, s.answers.size() - 1)];
            ++s.next;
        }
        if (answer.stall) {
            // The wait gives up the mutex, so other requests and the counting methods go on during
            // a stall.
            released_.wait(lock, [this] { return releasing_; });
            res.status = 503;
            return;
        }
    }
    // A release cuts the delay short, but unlike a stall the scripted answer is still sent.
    if (answer.delaySeconds > 0) {
        std::unique_lock<std::mutex> lock(mutex_);
        released_.wait_for(lock, std::chrono::duration<double>(answer.delaySeconds),
                           [this] { return releasing_; });
    }
    res.status = answer.status;
    for (const auto& [k, v] : answer.headers)
        res.set_header(k.c_str(), v);
    if (req.method == "HEAD") return;
    // Called with the mutex free, so the function may itself ask this server for its counts or
    // records.
    if (answer.makeBody) answer.body = answer.makeBody();
    if (answer.endless) {
        res.set_chunked_content_provider(
            answer.contentType, [this, chunk = answer.body](std::size_t, httplib::DataSink& sink) {
                // False ends the stream, either because the client has gone or because an empty
                // chunk would make no progress.
                if (chunk.empty() || !sink.write(chunk.data(), chunk.size())) return false;
                bytesSent_ += chunk.size();
                return true;
            });
        return;
    }
    bytesSent_ += answer.body.size();
    res.set_content(answer.body, answer.contentType.c_str());
}

HttpAnswer HttpAnswer::Gzipped(const std::string& body, int status) {
    HttpAnswer a = With(status, Gzip(body));
    // A type the server would not compress again on its own.
    a.contentType = "application/octet-stream";
    a.headers.emplace_back("Content-Encoding", "gzip");
    return a;
}

std::string Gzip(const std::string& text, char filler, std::size_t repeat) {
    z_stream z{};
    // 15 + 16: a gzip wrapper around the deflate stream.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib refused to start");
    std::string out;
    std::vector<unsigned char> buffer(64 * 1024);
    const std::string block(std::min<std::size_t>(repeat, 1 << 20), filler);
    auto feed = [&](const char* data, std::size_t size, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
        z.avail_in = static_cast<uInt>(size);
        // A full output buffer means deflate may have more to give, so it is called again; room
        // left over means that this input is used up.
        do {
            z.next_out = buffer.data();
            z.avail_out = static_cast<uInt>(buffer.size());
            deflate(&z, flush);
            out.append(reinterpret_cast<char*>(buffer.data()), buffer.size() - z.avail_out);
        } while (z.avail_out == 0);
    };
    feed(text.data(), text.size(), Z_NO_FLUSH);
    for (std::size_t left = repeat; left > 0;) {
        const std::size_t n = std::min(left, block.size());
        feed(block.data(), n, Z_NO_FLUSH);
        left -= n;
    }
    // Finishing writes out what deflate still holds and the gzip trailer.
    feed(nullptr, 0, Z_FINISH);
    deflateEnd(&z);
    return out;
}

// Port 0 lets the system choose a free port, getsockname tells which, and the socket is closed
// without ever listening, so a connection there is refused unless another program takes the port
// meanwhile.
int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

}  // namespace fakes
