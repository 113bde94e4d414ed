// The HTTP time sources: endpoints that print the current Unix time as XML, JSON or plain
// text. Each source is fetched once per round, on a thread of its own, through the web
// layer's blocking client (its proxy, CA and body cap); only a success is read.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "net/ServerTimeSettings.h"
#include "platform/web/http_lib_client.h"

namespace K_SDK {

class ServerHttpTimeClient {
  public:
    // Main thread: builds the shuffled list for the system language and starts the sources
    // one after another, a random 100 to 299 ms of game time apart.
    static void GetHttpTimeAsync();
    // The shuffled list of this run.
    static std::vector<std::string> sortUrls();

    // The Unix seconds in an answer, by the parser of the URL's host (and port); 0 when the
    // host is unknown or the answer does not parse.
    static std::int64_t ParseText(std::string_view url, std::string_view strTxt);
    static std::int64_t ParseText(TimeParser parser, std::string_view strTxt);
    // Each takes the first 10 characters of its text as decimal seconds; 0 on any failure.
    static std::int64_t QQVideo_Parse(std::string_view strTxt);  // XML root > t
    static std::int64_t Suning_Parse(std::string_view strTxt);   // JSON "currentTime"
    static std::int64_t Korvane_Parse(std::string_view strTxt);  // JSON "time"
    static std::int64_t Taobao_Parse(std::string_view strTxt);   // JSON "data" > "t"
    static std::int64_t Google_Parse(std::string_view strTxt);   // the whole text
    static std::int64_t Akamai_Parse(std::string_view strTxt);   // the whole text

    // One source.
    class HttpServerTime {
      public:
        explicit HttpServerTime(std::string url) : _url(std::move(url)) {}
        // Starts the fetch on a thread of its own.
        static void RequestTimeAsync(std::string url);
        // GET, parse, report; one attempt. Ends early when asked to stop.
        void GetDataAsync(std::stop_token stop) const;

      private:
        std::string _url;
        // Chosen from the settings on the main thread when the source starts.
        std::optional<TimeParser> parser_;
        web::HttpLibRequest request_;
        std::shared_ptr<web::HttpLibClient> client_;
    };
};

}  // namespace K_SDK
