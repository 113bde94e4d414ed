#include "net/ServerHttpTimeClient.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <exception>
#include <optional>
#include <sstream>
#include <thread>

#include "core/RunLocal.h"
#include "core/json_util.h"
#include "core/log.h"
#include "core/server_time_state.h"
#include "core/tools.h"
#include "net/GetServerTime.h"
#include "net/ServerTimeUtil.h"
#include "net/server_time_workers.h"
#include "platform/engine/routine.h"
#include "platform/web/web_settings.h"

namespace K_SDK {
namespace {

using Korvane::Core::Json;

struct UrlParts {
    std::string schemeHostPort;  // "https://host:port"
    std::string authority;       // "host:port", lower case
    std::string path;            // "/..." with its query
};

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    const auto schemeEnd = url.find("://");
    const std::size_t hostStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
    const auto pathStart = url.find_first_of("/?#", hostStart);
    const std::string_view authority = url.substr(hostStart, pathStart - hostStart);
    parts.schemeHostPort = std::string(url.substr(0, hostStart)) + std::string(authority);
    parts.authority.resize(authority.size());
    std::transform(authority.begin(), authority.end(), parts.authority.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    parts.path = pathStart == std::string_view::npos ? "/" : std::string(url.substr(pathStart));
    if (parts.path.front() != '/') parts.path.insert(0, "/");
    return parts;
}

// The first 10 characters as decimal seconds, read as 64 bits so that times past 2038 hold.
std::int64_t FirstTen(std::string_view text) {
    if (text.size() < 10) return 0;
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = first + 10;
    const auto [end, ec] = std::from_chars(first, last, value);
    return ec == std::errc{} && end == last ? value : 0;
}

// A member's text form: a string as it stands, anything else as JSON prints it.
std::string MemberText(const Json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
}

std::optional<Json> ParseObject(std::string_view text) {
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return std::nullopt;
    return j;
}

// --- A small reader for the one XML answer: the inner text of root's first child "t". ---

struct Xml {
    std::string_view s;
    std::size_t i = 0;

    bool StartsWith(std::string_view p) const { return s.substr(i, p.size()) == p; }
    bool SkipPast(std::string_view p) {
        const auto at = s.find(p, i);
        if (at == std::string_view::npos) return false;
        i = at + p.size();
        return true;
    }
    void SkipSpace() {
        while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i])))
            ++i;
    }
    // Prolog, comments, declarations and text before the next element or closing tag.
    bool SkipMisc(std::string* text) {
        for (;;) {
            if (i >= s.size()) return false;
            if (StartsWith("<?")) {
                if (!SkipPast("?>")) return false;
            } else if (StartsWith("<!--")) {
                if (!SkipPast("-->")) return false;
            } else if (StartsWith("<![CDATA[")) {
                const std::size_t from = i + 9;
                if (!SkipPast("]]>")) return false;
                if (text) text->append(s.substr(from, i - 3 - from));
            } else if (StartsWith("<!")) {
                if (!SkipPast(">")) return false;
            } else if (s[i] == '<') {
                return true;
            } else {
                const auto next = s.find('<', i);
                const std::size_t end = next == std::string_view::npos ? s.size() : next;
                if (text) AppendDecoded(s.substr(i, end - i), *text);
                i = end;
            }
        }
    }
    static void AppendDecoded(std::string_view raw, std::string& out) {
        static constexpr std::pair<std::string_view, char> kEntities[] = {
            {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
        for (std::size_t k = 0; k < raw.size();) {
            bool matched = false;
            for (const auto& [name, ch] : kEntities)
                if (raw.substr(k, name.size()) == name) {
                    out.push_back(ch);
                    k += name.size();
                    matched = true;
                    break;
                }
            if (!matched) out.push_back(raw[k++]);
        }
    }
    // At "<name ...>": reads the name; selfClosing for "<name/>".
    bool OpenTag(std::string& name, bool& selfClosing) {
        if (i >= s.size() || s[i] != '<' || StartsWith("</")) return false;
        const auto end = s.find('>', i);
        if (end == std::string_view::npos) return false;
        std::string_view tag = s.substr(i + 1, end - i - 1);
        selfClosing = !tag.empty() && tag.back() == '/';
        if (selfClosing) tag.remove_suffix(1);
        name = std::string(tag.substr(0, tag.find_first_of(" \t\r\n")));
        i = end + 1;
        return !name.empty();
    }
    bool CloseTag(std::string_view name) {
        if (!StartsWith("</")) return false;
        const auto end = s.find('>', i);
        if (end == std::string_view::npos) return false;
        std::string_view tag = s.substr(i + 2, end - i - 2);
        while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back())))
            tag.remove_suffix(1);
        i = end + 1;
        return tag == name;
    }
    // The element's content after its open tag, up to and including its closing tag.
    bool Content(std::string_view name, std::string* text, int depth = 0) {
        if (depth > 64) return false;
        for (;;) {
            if (!SkipMisc(text)) return false;
            if (StartsWith("</")) return CloseTag(name);
            std::string child;
            bool selfClosing = false;
            if (!OpenTag(child, selfClosing)) return false;
            if (!selfClosing && !Content(child, text, depth + 1)) return false;
        }
    }
};

std::optional<std::string> XmlRootChildText(std::string_view doc) {
    Xml x{doc};
    if (!x.SkipMisc(nullptr)) return std::nullopt;
    std::string name;
    bool selfClosing = false;
    if (!x.OpenTag(name, selfClosing) || name != "root" || selfClosing) return std::nullopt;
    std::optional<std::string> found;
    for (;;) {
        if (!x.SkipMisc(nullptr)) return std::nullopt;
        if (x.StartsWith("</")) {
            if (!x.CloseTag("root")) return std::nullopt;
            return found;
        }
        std::string child;
        if (!x.OpenTag(child, selfClosing)) return std::nullopt;
        std::string text;
        if (!selfClosing && !x.Content(child, &text)) return std::nullopt;
        if (child == "t" && !found) found = std::move(text);
    }
}

struct RunState {
    std::vector<std::string> sortUrls;
};

RunState& runState() {
    static Korvane::Core::RunLocal<RunState> state;
    return state.get();
}

bool Accepted() {
    return Korvane::Core::ServerTimeState::Get().IsGetServerTime;
}

}  // namespace

std::int64_t ServerHttpTimeClient::QQVideo_Parse(std::string_view strTxt) {
    const auto text = XmlRootChildText(strTxt);
    return text ? FirstTen(*text) : 0;
}

std::int64_t ServerHttpTimeClient::Suning_Parse(std::string_view strTxt) {
    const auto j = ParseObject(strTxt);
    if (!j || !j->contains("currentTime")) return 0;
    return FirstTen(MemberText((*j)["currentTime"]));
}

std::int64_t ServerHttpTimeClient::Korvane_Parse(std::string_view strTxt) {
    const auto j = ParseObject(strTxt);
    if (!j || !j->contains("time")) return 0;
    return FirstTen(MemberText((*j)["time"]));
}

std::int64_t ServerHttpTimeClient::Taobao_Parse(std::string_view strTxt) {
    const auto j = ParseObject(strTxt);
    if (!j || !j->contains("data") || !(*j)["data"].is_object()) return 0;
    const Json& data = (*j)["data"];
    if (!data.contains("t")) return 0;
    return FirstTen(MemberText(data["t"]));
}

std::int64_t ServerHttpTimeClient::Google_Parse(std::string_view strTxt) {
    return FirstTen(strTxt);
}

std::int64_t ServerHttpTimeClient::Akamai_Parse(std::string_view strTxt) {
    return FirstTen(strTxt);
}

std::int64_t ServerHttpTimeClient::ParseText(TimeParser parser, std::string_view strTxt) {
    switch (parser) {
        case TimeParser::QQVideo:
            return QQVideo_Parse(strTxt);
        case TimeParser::Suning:
            return Suning_Parse(strTxt);
        case TimeParser::Korvane:
            return Korvane_Parse(strTxt);
        case TimeParser::Taobao:
            return Taobao_Parse(strTxt);
        case TimeParser::Akamai:
            return Akamai_Parse(strTxt);
        case TimeParser::Google:
            return Google_Parse(strTxt);
    }
    return 0;
}

std::int64_t ServerHttpTimeClient::ParseText(std::string_view url, std::string_view strTxt) {
    const std::string authority = SplitUrl(url).authority;
    for (const HttpTimeSource& source : GetServerTime::Settings().httpSources)
        if (SplitUrl(source.url).authority == authority) return ParseText(source.parser, strTxt);
    return 0;
}

void ServerHttpTimeClient::GetHttpTimeAsync() {
    const bool chinese = Tools::IsChinese();
    std::vector<std::string> urls;
    for (const HttpTimeSource& source : GetServerTime::Settings().httpSources)
        if (chinese ? source.chinese : source.other) urls.push_back(source.url);
    runState().sortUrls = Tools::RandomSortList(urls);
    std::vector<std::function<void()>> starts;
    for (const std::string& url : runState().sortUrls)
        starts.push_back([url] { HttpServerTime::RequestTimeAsync(url); });
    engine::StartRoutine(server_time::Host(), server_time::StartStaggered(std::move(starts)),
                         "GetHttpTimeAsync");
}

std::vector<std::string> ServerHttpTimeClient::sortUrls() {
    return runState().sortUrls;
}

void ServerHttpTimeClient::HttpServerTime::RequestTimeAsync(std::string url) {
    // Chosen now, on the main thread, so the thread never reads the settings.
    const std::string authority = SplitUrl(url).authority;
    std::optional<TimeParser> parser;
    for (const HttpTimeSource& source : GetServerTime::Settings().httpSources)
        if (SplitUrl(source.url).authority == authority) {
            parser = source.parser;
            break;
        }
    web::HttpLibRequest request;
    request.method = "GET";
    request.url = url;
    request.timeoutSeconds = GetServerTime::Settings().httpTimeoutSeconds;
    request.maxBodyBytes = GetServerTime::Settings().httpMaxBodyBytes;
    request.decodeContent = true;
    // The run's proxy, CA and remaps, copied for the thread.
    auto client = std::make_shared<web::HttpLibClient>(web::Settings());
    server_time::StartWorker(
        [url = std::move(url), parser, request = std::move(request), client](std::stop_token stop) {
            HttpServerTime source(url);
            source.parser_ = parser;
            source.request_ = request;
            source.client_ = client;
            source.GetDataAsync(stop);
        });
}

void ServerHttpTimeClient::HttpServerTime::GetDataAsync(std::stop_token stop) const {
    if (Accepted() || stop.stop_requested() || !client_) return;
    std::stop_callback onStop(stop, [client = client_] { client->Cancel(); });
    const web::HttpLibResponse res = client_->Send(request_);
    if (stop.stop_requested()) return;
    using Failure = web::HttpLibResponse::Failure;
    // Only a success carries a time: an error page may well hold digits.
    if (res.failure != Failure::None) {
        server_time::WhileLive([&] {
            if (!Accepted()) Log::i("HTTPTimeClient " + _url + " GetDataAsync", res.message);
        });
        return;
    }
    const std::int64_t seconds = parser_ ? ParseText(*parser_, res.body) : 0;
    if (seconds < 1) return;
    std::ostringstream thread;
    thread << std::this_thread::get_id();
    server_time::WhileLive([&] {
        Log::i("===HttpTime:[<color=#C71585>" + _url + "</color>], NTPTime:[<color=#C71585>" +
               std::to_string(seconds) + "</color>] ThreadID:" + thread.str());
        ServerTimeUtil::AddTime(_url, seconds);
    });
}

}  // namespace K_SDK
