/*
 * Sends HTTP requests through HttpClient, HttpTools, WWWRequest and web::WebRequest to a server
 * the test itself starts, then compares what the caller got with what the server received. A test
 * sets its routes, sends, and steps frames with Pump until the call counters move; the results in
 * Seen are filled by the callback, so they are read after that wait. Time-outs run on stepped game
 * time while the server answers in real time, so tests that measure one pump with a zero frame
 * length until the request has arrived.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/HttpClient.h"
#include "net/HttpTools.h"
#include "net/PlainHttp_Post.h"
#include "net/WWWRequest.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/web/web_form.h"
#include "platform/web/web_request.h"
#include "tests/support/http_fixture.h"

namespace nettest {
namespace {

using fakes::HttpAnswer;
using Korvane::Core::HttpClient;
using Korvane::Core::HttpHeaders;
using Korvane::Core::HttpTools;
using Korvane::Core::WWWRequest;

using HttpKinds = HttpFixture;

// Both requests go to one route with a body, so the empty text for HEAD comes from the method and
// not from an empty answer. The differing x-sig values show that each request carried its own
// header.
TEST_F(HttpKinds, HeadHasNoTextAndPutSendsItsBytes) {
    fakes::HttpServer s;
    s.Route("/obj", HttpAnswer::With(200, "object body"));
    Seen head, put;
    HttpClient::Head(s.Url("/obj"), head.Callback(), HttpHeaders{{"x-sig", "1"}});
    HttpClient::Put(s.Url("/obj"), Bytes("payload"), put.Callback(), HttpHeaders{{"x-sig", "2"}});
    ASSERT_TRUE(Pump([&] { return head.calls && put.calls; }));
    EXPECT_TRUE(head.ret->isOk());
    EXPECT_EQ(head.text, "");
    EXPECT_TRUE(put.ret->isOk());
    EXPECT_EQ(put.text, "object body");
    // The flags start false, so a request that never reached the server fails the test as surely
    // as one with a wrong header or body.
    bool sawHead = false, sawPut = false;
    for (const auto& r : s.Received()) {
        if (r.method == "HEAD") sawHead = r.Header("x-sig") == "1";
        if (r.method == "PUT") sawPut = r.body == "payload" && r.Header("x-sig") == "2";
    }
    EXPECT_TRUE(sawHead);
    EXPECT_TRUE(sawPut);
}

// The body of a form decides its Content-Type: the second post passes application/json in its own
// headers, and the server must still see multipart/form-data.
TEST_F(HttpKinds, FormPostKeepsItsFormContentType) {
    fakes::HttpServer s;
    web::WebForm fields;
    fields.AddField("name", "a b&c");
    fields.AddField("n", "1");
    web::WebForm withFile;
    withFile.AddField("note", "hi");
    withFile.AddBinaryData("file", Bytes("ZIPDATA"), "save.zip", "application/zip");
    Seen a, b;
    // Neither path has a route. The answers are not checked, just that both callbacks came and
    // what the server received.
    HttpClient::Post(s.Url("/fields"), fields, a.Callback());
    HttpClient::Post(s.Url("/file"), withFile, b.Callback(),
                     HttpHeaders{{"Content-Type", "application/json"}});
    ASSERT_TRUE(Pump([&] { return a.calls && b.calls; }));
    for (const auto& r : s.Received()) {
        if (r.path == "/fields") {
            EXPECT_EQ(r.Header("Content-Type"), "application/x-www-form-urlencoded");
            EXPECT_EQ(r.Header("Accept"), "application/json");
            // Fields keep the order in which they were added. The space in "a b&c" becomes + and
            // the ampersand %26, since a bare ampersand would start a new field.
            EXPECT_EQ(r.body, "name=a+b%26c&n=1");
        } else {
            // rfind with start position 0 can match at the very beginning alone, which makes it a
            // prefix test; the boundary text after it is left open.
            EXPECT_EQ(r.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
            ASSERT_EQ(r.parts.size(), 2u);
            // Parts are told apart by name, so the test does not depend on their order in the
            // body.
            for (const auto& part : r.parts) {
                if (part.name == "file") {
                    EXPECT_EQ(part.fileName, "save.zip");
                    EXPECT_EQ(part.contentType, "application/zip");
                    EXPECT_EQ(part.content, "ZIPDATA");
                } else {
                    EXPECT_EQ(part.name, "note");
                    EXPECT_EQ(part.content, "hi");
                }
            }
        }
    }
}

TEST_F(HttpKinds, ToolsHandBackTheComponentWithItsAttempts) {
    fakes::HttpServer s;
    s.Route("/busy", HttpAnswer::With(503));
    Seen seen;
    // The last two arguments land in retry and timeOut. The count of 3 is the total of attempts,
    // not of repeats after the first: three requests reach the server and reTryCount ends at 3.
    auto* post = HttpTools::Post(s.Url("/busy"), Bytes("{}"), seen.Callback(), std::nullopt, 3, 30);
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(post->gameObject()->name(), "HttpPost_ByteData");
    EXPECT_EQ(post->retry, 3);
    EXPECT_EQ(post->timeOut, 30);
    ASSERT_TRUE(PumpUntilCalled(seen));
    EXPECT_EQ(s.TotalCount(), 3);
    EXPECT_EQ(seen.ret->reTryCount, 3);
    auto* head = HttpTools::Head(s.Url("/busy"), nullptr);
    EXPECT_EQ(head->gameObject()->name(), "HttpHead");
}

// ---- the direct POST ----

using DirectPost = HttpFixture;

// Success and failure are folded into few codes: 200 and 204 both give 200, the latter with empty
// text, while a 404 and a refused connection both give -1001 and differ just in their message.
TEST_F(DirectPost, AnswersMapToTheirCodes) {
    fakes::HttpServer s;
    s.Route("/ok", HttpAnswer::With(200, "pong"));
    s.Route("/empty", HttpAnswer::With(204));
    s.Route("/missing", HttpAnswer::With(404, "gone"));
    Seen ok, empty, missing, refused;
    HttpTools::PostNetHttp(s.Url("/ok"), Bytes("ping"), ok.Callback(), std::nullopt,
                           "maker.example");
    HttpTools::PostNetHttp(s.Url("/empty"), Bytes("x"), empty.Callback());
    HttpTools::PostNetHttp(s.Url("/missing"), Bytes("x"), missing.Callback());
    HttpTools::PostNetHttp("http://127.0.0.1:" + std::to_string(fakes::ClosedPort()) + "/x",
                           Bytes("x"), refused.Callback());
    // The worker answers in real time; game time stays put meanwhile.
    ASSERT_TRUE(
        Pump([&] { return ok.calls && empty.calls && missing.calls && refused.calls; }, 0.0f));
    EXPECT_EQ(ok.ret->code, 200);
    EXPECT_EQ(ok.text, "pong");
    EXPECT_EQ(empty.ret->code, 200);
    EXPECT_EQ(empty.text, "");
    EXPECT_EQ(missing.ret->code, -1001);
    EXPECT_FALSE(missing.ret->isOk());
    EXPECT_NE(missing.msg.find("404"), std::string::npos) << missing.msg;
    EXPECT_EQ(refused.ret->code, -1001);
    EXPECT_NE(refused.msg.find("Cannot connect"), std::string::npos) << refused.msg;
    // Checks the request for /ok alone. The extra argument "maker.example" replaces the Host
    // header, while the connection still goes to the loopback address in the URL. With no headers
    // given, no Content-Type is sent either.
    for (const auto& r : s.Received()) {
        if (r.path != "/ok") continue;
        EXPECT_EQ(r.Header("Host"), "maker.example");
        EXPECT_EQ(r.body, "ping");
        EXPECT_EQ(r.Header("Content-Type"), "");
    }
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "开启请求"));
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "HTTP 请求失败: "));
    // The object that carried the request goes away some frames after its result, so the lookup by
    // name has to wait.
    Settle(4);
    EXPECT_EQ(engine::FindObjectByName("PlainHttp_Post"), nullptr);
}

TEST_F(DirectPost, TimeOutAbortsTheSendAndGivesOneResult) {
    fakes::HttpServer s;
    s.Route("/stall", HttpAnswer::Stalled());
    Seen seen;
    HttpTools::PostNetHttp(s.Url("/stall"), Bytes("x"), seen.Callback(), std::nullopt, {}, 1, 3);
    // Zero-length frames let the request reach the server without using up any of its 3 seconds.
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    engine.Step(0);
    // 2.9 s stays under the limit of 3 s; the next 0.2 s makes 3.1 s and brings the one result,
    // code 408.
    engine.Step(2.9f);
    EXPECT_EQ(seen.calls, 0);
    engine.Step(0.2f);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.ret->code, 408);
    EXPECT_EQ(seen.msg, "Request timeout");
    // The held answer is let go after the time-out. It must not turn into a second call.
    s.ReleaseStalls();
    Settle();
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(DirectPost, ThrowingCallbackGivesNoSecondResult) {
    fakes::HttpServer s;
    s.Route("/ok", HttpAnswer::With(200, "x"));
    int calls = 0;
    HttpTools::PostNetHttp(
        s.Url("/ok"), Bytes("x"),
        [&](Korvane::Core::HttpRet&) {
            // Counted before the throw, so a second delivery, for example one that reports the
            // exception as a failed request, would show as 2. The exception's text has to end up
            // in the error log instead.
            ++calls;
            throw std::runtime_error("caller broke");
        },
        std::nullopt, {}, 1, 2);
    ASSERT_TRUE(Pump([&] { return calls > 0; }, 0.0f));
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "caller broke"));
}

// ---- the legacy text fetch ----

class TextFetchHost : public engine::Component {
  public:
    void Run(WWWRequest* request, std::string url) {
        // The routine is started on the request component and not on this host; the callback keeps
        // a plain pointer to the host, which must still exist when the text arrives.
        engine::StartRoutine(request,
                             request->IRequest(std::move(url), [this](const std::string& t) {
                                 ++calls;
                                 text = t;
                             }));
    }
    // Tells a callback with empty text, the sign of a failure, from no callback at all.
    int calls = 0;
    std::string text;
};

class LegacyFetch : public HttpFixture {
  protected:
    // The object's name is what the tests later look up to see that the request has removed
    // itself.
    WWWRequest* Make() {
        engine::SceneObject* o = engine::SceneObject::Create("RequestRestTime");
        return o->AddComponent<WWWRequest>();
    }
    // Base classes are built before members, so the engine held by HttpFixture already exists when
    // this creates its scene object.
    TextFetchHost* host = engine::SceneObject::Create("host")->AddComponent<TextFetchHost>();
};

TEST_F(LegacyFetch, ReadsTextAndGoesAfterItsCallback) {
    fakes::HttpServer s;
    s.Route("/api/getHolidayDate.php", HttpAnswer::With(200, "{\"days\":[]}"));
    host->Run(Make(), s.Url("/api/getHolidayDate.php"));
    ASSERT_TRUE(Pump([&] { return host->calls > 0; }));
    EXPECT_EQ(host->text, "{\"days\":[]}");
    engine.Step(0);
    EXPECT_EQ(engine::FindObjectByName("RequestRestTime"), nullptr);
}

// An empty URL ends without a callback, unlike a failed request, which calls back with empty text.
// A caller that waits for the callback would wait forever here.
TEST_F(LegacyFetch, EmptyUrlNeverCallsBack) {
    host->Run(Make(), "");
    Settle(5);
    EXPECT_EQ(host->calls, 0);
}

TEST_F(LegacyFetch, FailureGivesEmptyTextAndAWarning) {
    host->Run(Make(), "http://127.0.0.1:" + std::to_string(fakes::ClosedPort()) + "/x");
    ASSERT_TRUE(Pump([&] { return host->calls > 0; }));
    EXPECT_EQ(host->text, "");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning,
                             "Version update request warning : www Cannot connect"));
}

TEST_F(LegacyFetch, StalledPeerIsGivenUpAfterThirtySeconds) {
    fakes::HttpServer s;
    s.Route("/slow", HttpAnswer::Stalled());
    host->Run(Make(), s.Url("/slow"));
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    // 29 steps of 1 s stay below the limit of 30 s; the following 1.5 s reaches 30.5 s and ends
    // the request.
    for (int i = 0; i < 29; ++i)
        engine.Step(1.0f);
    EXPECT_EQ(host->calls, 0);
    engine.Step(1.5f);
    ASSERT_EQ(host->calls, 1);
    EXPECT_EQ(host->text, "");
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "www Request timeout"));
    EXPECT_EQ(web::InFlightCount(), 0u);
}

// ---- the web layer itself ----

using WebLayer = HttpFixture;

// Header names are matched without regard to case: sent as X-Token, read as x-token. Abort takes
// effect within the call, so the request is done, with its error set, before another frame is
// stepped.
TEST_F(WebLayer, ResponseHeadersAndAbort) {
    fakes::HttpServer s;
    HttpAnswer a = HttpAnswer::With(200, "b");
    a.headers.emplace_back("X-Token", "t1");
    s.Route("/h", a);
    s.Route("/stall", HttpAnswer::Stalled());
    auto r = web::WebRequest::Get(s.Url("/h"));
    r->Send();
    auto stalled = web::WebRequest::Get(s.Url("/stall"));
    stalled->Send();
    // Waits until the stalled request has arrived at the server, so that Abort meets a request
    // that is truly under way.
    ASSERT_TRUE(Pump([&] { return r->isDone() && s.Count("/stall") == 1; }, 0.0f));
    EXPECT_EQ(r->result(), web::WebResult::Success);
    EXPECT_EQ(r->GetResponseHeader("x-token"), "t1");
    EXPECT_EQ(r->responseCode(), 200);
    stalled->Abort();
    EXPECT_TRUE(stalled->isDone());
    EXPECT_EQ(stalled->result(), web::WebResult::ConnectionError);
    EXPECT_EQ(stalled->error(), "Request aborted");
    EXPECT_EQ(web::InFlightCount(), 0u);
}

// A forced value must win over the periodic probes, and both ways of asking, through Application
// and through the web layer, have to give it.
TEST_F(WebLayer, ReachabilityOverrideStaysThroughProbes) {
    web::OverrideReachability(engine::NetworkReachability::NotReachable);
    for (int i = 0; i < 10; ++i)
        engine.Step(1.0f);  // past several probe periods
    EXPECT_EQ(engine::Application::internetReachability(),
              engine::NetworkReachability::NotReachable);
    EXPECT_EQ(web::InternetReachability(), engine::NetworkReachability::NotReachable);
}

TEST_F(WebLayer, SettingsBelongToOneRun) {
    // Changes the settings in use. A newly built WebSettings must still show the defaults, such as
    // 16 * 1024 * 1024 = 16,777,216 bytes for the body.
    web::Settings().maxBodyBytes = 5;
    web::Settings().hostRemap.push_back({"a:1", "127.0.0.1:1"});
    // Only an engine of its own resets it; the defaults hold for a fresh settings struct.
    EXPECT_EQ(web::WebSettings{}.maxBodyBytes, 16u * 1024u * 1024u);
    EXPECT_EQ(web::WebSettings{}.maxRedirects, 3);
    EXPECT_TRUE(web::WebSettings{}.hostRemap.empty());
}

}  // namespace
}  // namespace nettest
