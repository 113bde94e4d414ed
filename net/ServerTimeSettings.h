// Where the server time is sampled from and how hard each source is tried. The defaults are
// the shipped sources; tests point them at loopback servers before the sampling starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace K_SDK {

// How an HTTP time source's answer is read.
enum class TimeParser { QQVideo, Suning, Korvane, Taobao, Akamai, Google };

struct HttpTimeSource {
    std::string url;  // scheme, host, optional port and path
    TimeParser parser = TimeParser::Akamai;
    bool chinese = false;  // in the list for a Chinese system language
    bool other = false;    // in the list for every other language
};

struct ServerTimeSettings {
    // Every source whose host the answer parsers know; those in neither list are never
    // fetched, but their host still picks the parser.
    std::vector<HttpTimeSource> httpSources = {
        {"https://vv.video.qq.com/checktime?otype=xml", TimeParser::QQVideo, true, true},
        {"https://f.m.suning.com/api/ct.do", TimeParser::Suning, true, true},
        {"https://api.korvane.cn/time_json.php", TimeParser::Korvane, true, true},
        {"https://api.korvane.com/time_json.php", TimeParser::Korvane, true, true},
        {"https://time.akamai.com/", TimeParser::Akamai, true, true},
        {"https://play.googleapis.com/play/log/timestamp", TimeParser::Google, false, true},
        {"https://api.m.taobao.com/rest/api3.do?api=mtop.common.getTimestamp", TimeParser::Taobao,
         false, false},
    };
    // SNTP servers as "host", "host:port", "[ipv6]:port" or a bare IPv6 address; the entry's
    // text names the source in the report map.
    std::vector<std::string> ntpUrl_en = {
        "time.windows.com",  "time.apple.com", "time.google.com", "time.cloudflare.com",
        "time.facebook.com", "pool.ntp.org",   "ntp.ucsd.edu",    "ntp.aliyun.com",
        "ntp.tencent.com",   "ntp.ntsc.ac.cn",
    };
    std::vector<std::string> ntpUrl_cn = {
        "ntp.aliyun.com",      "ntp.tencent.com", "time.windows.com", "time.apple.com",
        "time.cloudflare.com", "ntp.ntsc.ac.cn",  "pool.ntp.org",     "ntp.ucsd.edu",
    };
    std::uint16_t ntpPort = 123;
    int ntpReceiveTimeoutMs = 4000;
    // Attempts per server in one round, resolution and exchange failures alike.
    int ntpMaxAttempts = 8;
    // Back-off before the next attempt: the base doubles with each failure up to the cap. The
    // base is ntpRetryDelayMs when the server has one address, ntpNextAddressDelayMs when the
    // next attempt moves on to another of its addresses.
    int ntpRetryDelayMs = 1000;
    int ntpNextAddressDelayMs = 100;
    int ntpMaxRetryDelayMs = 30000;
    // Time-out of one HTTP source's whole exchange.
    int httpTimeoutSeconds = 10;
    // An answer longer than this (after decompression) is no time answer.
    std::size_t httpMaxBodyBytes = 64 * 1024;
    // Real seconds between a round of sampling that found no agreement and the next; the wait
    // doubles after each such round up to the cap.
    double resampleDelaySeconds = 30;
    double maxResampleDelaySeconds = 1800;
    // Whether the platform reports internet reachability. Empty: the web layer's check.
    std::function<bool()> haveNetwork;
};

}  // namespace K_SDK
