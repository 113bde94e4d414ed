// Loopback peers of the cloud archive: the maker's key service ("/cos/tmpkey"), the time
// services ("/time_json.php" and the Google Play timestamp) and an object-storage peer that
// keeps objects per bucket and checks every request's signature against the credentials the
// key service issued.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace fakes {

// One plain-HTTP loopback server with one handler for every method and path.
class LoopbackPeer {
  public:
    LoopbackPeer();
    virtual ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;
    int port() const { return port_; }
    // "http://127.0.0.1:port".
    std::string Host() const;

  protected:
    virtual void Serve(const httplib::Request& req, httplib::Response& res) = 0;
    // Derived peers call this last in their constructor and first in their destructor.
    void Start();
    void Stop();
    mutable std::mutex mutex_;

  private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

class KeyServicePeer : public LoopbackPeer {
  public:
    // WrongSecret answers a secret key other than the one it records, as a tampered answer would.
    enum class Mode { Grant, Refuse, Unavailable, NoCredentials, Garbage, WrongSecret };
    struct Issued {
        std::string secretId, secretKey, token;
        std::int64_t expire = 0;
    };

    // key: the shared credential key; now: the peer's clock (Unix seconds).
    KeyServicePeer(std::string key, std::int64_t now);
    ~KeyServicePeer() override;

    // The next answers; Unavailable answers 503 this many times, then grants.
    void SetMode(Mode mode, int times = 1);
    // When set, only this access path is granted.
    void ExpectPath(std::string path);
    std::string Url() const { return Host() + "/cos/tmpkey"; }

    int Requests() const;
    // The deciphered credential texts and the actions, in order.
    std::vector<std::string> Plain() const;
    std::vector<std::string> Actions() const;
    // Credentials issued so far, by secret id.
    std::map<std::string, Issued> IssuedCredentials() const;
    std::int64_t now() const { return now_; }

  protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override;

  private:
    std::string key_;
    std::int64_t now_;
    Mode mode_ = Mode::Grant;
    int times_ = 0;
    std::string path_;
    int count_ = 0;
    std::vector<std::string> plain_, actions_;
    std::map<std::string, Issued> issued_;
};

class TimePeer : public LoopbackPeer {
  public:
    explicit TimePeer(std::int64_t now);
    ~TimePeer() override;
    // Per path ("/time_json.php", "/play/log/timestamp"): the status to answer (200 gives the
    // time) and an optional body in place of it.
    void Answer(const std::string& path, int status, std::string body = {});
    int Count(const std::string& path) const;
    // While held, requests are taken but answered only once Release() is called.
    void Hold();
    void Release();

  protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override;

  private:
    std::int64_t now_;
    bool held_ = false;
    std::condition_variable released_;
    std::map<std::string, std::pair<int, std::string>> answers_;
    std::map<std::string, int> counts_;
};

class StoragePeer : public LoopbackPeer {
  public:
    // NoSuchBucket answers every signed request 404 with the XML error body, as a bucket
    // that is gone would.
    enum class Mode { Normal, ServerError, NoSuchBucket };

    // Credentials are those the key service issued; the window is checked against now.
    StoragePeer(const KeyServicePeer& keys, std::int64_t now);
    ~StoragePeer() override;

    void SetMode(Mode mode);
    // While held, requests are taken but answered only once Release() is called.
    void Hold();
    void Release();
    void PutObject(const std::string& bucket, const std::string& key, std::string bytes);
    bool Has(const std::string& bucket, const std::string& key) const;
    std::string Object(const std::string& bucket, const std::string& key) const;
    // Requests refused for their signature, token or key time.
    int Refused() const;
    int Requests() const;
    // Every request's (method, host, path, Authorization present).
    struct Seen {
        std::string method, host, path;
        bool authorized = false;
    };
    std::vector<Seen> Received() const;

  protected:
    void Serve(const httplib::Request& req, httplib::Response& res) override;

  private:
    const KeyServicePeer& keys_;
    std::int64_t now_;
    Mode mode_ = Mode::Normal;
    bool held_ = false;
    std::condition_variable released_;
    std::map<std::string, std::map<std::string, std::string>> buckets_;
    int refused_ = 0;
    std::vector<Seen> seen_;
};

}  // namespace fakes
