/*
 * Checks the HTTP client from its retry rule up to complete requests against loopback servers. The
 * first tests call the rule and the libcurl error mapping directly, with no traffic; the table
 * that follows drives the same rule through two-attempt posts. The remaining tests cover results,
 * time-outs, TLS and redirects. Requests advance only as the engine is stepped, so a test starts
 * one, pumps frames until its callback has run, then usually settles for longer to catch a second
 * delivery. Deadlines and retry waits follow game time, which is why several tests pump with a
 * zero step before they measure anything.
 */
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "net/HttpBase.h"
#include "net/HttpClient.h"
#include "net/HttpTools.h"
#include "platform/engine/scene_object.h"
#include "platform/web/transfer_error.h"
#include "tests/support/http_fixture.h"

namespace nettest {
namespace {

using Korvane::Core::HttpBase;
using Korvane::Core::HttpClient;
using Korvane::Core::HttpErrorType;
using Korvane::Core::HttpHeaders;
using Korvane::Core::HttpTools;
using web::WebResult;

// ---- the retry classification on its own, every row of the rule ----

struct ClassifyRow {
    WebResult kind;
    // Zero in the connection rows, where no HTTP answer arrived to supply a status.
    long status;
    const char* text;
    // True ends the request with this failure; false lets another attempt follow if the caller
    // allowed one.
    bool stop;
};

TEST(HttpRequestError, EveryRowOfTheRetryRule) {
    // Among the server errors 501 stops while 500, 502, 503 and 504 retry. A connection error
    // stops only on the bare time-out text: with "Cannot connect to destination host" added, or
    // with different capitals, the same failure is retried.
    const ClassifyRow rows[] = {
        {WebResult::ProtocolError, 408, "HTTP/1.1 408 Request Timeout", false},
        {WebResult::ProtocolError, 429, "", false},
        {WebResult::ProtocolError, 500, "", false},
        {WebResult::ProtocolError, 502, "", false},
        {WebResult::ProtocolError, 503, "", false},
        {WebResult::ProtocolError, 504, "", false},
        {WebResult::ProtocolError, 400, "", true},
        {WebResult::ProtocolError, 404, "", true},
        {WebResult::ProtocolError, 501, "", true},
        {WebResult::ConnectionError, 0, "Cannot connect to destination host", false},
        {WebResult::ConnectionError, 0, "Unable to complete SSL connection", false},
        {WebResult::ConnectionError, 0, "SSL CA certificate error", false},
        {WebResult::ConnectionError, 0, "Cannot resolve proxy", false},
        {WebResult::ConnectionError, 0, "Request timeout", true},
        {WebResult::ConnectionError, 0, "Request timeout; Cannot connect to destination host",
         false},
        {WebResult::ConnectionError, 0, "request Timeout", false},  // case-sensitive
        {WebResult::ConnectionError, 0, "Failed to receive data", false},
        {WebResult::DataProcessingError, 200, "Response body exceeds", true},
        {WebResult::Success, 200, "", true},
    };
    for (const auto& row : rows) {
        auto [stop, code] = HttpBase::RequestError(row.kind, row.status, row.text);
        EXPECT_EQ(stop, row.stop) << row.status << " " << row.text;
        // The status comes back unchanged whatever the verdict, so a transport failure reports 0.
        EXPECT_EQ(static_cast<long>(code), row.status);
    }
}

// Every libcurl failure the rule looks at reads with the text the rule looks for.
TEST(HttpRequestError, TransferFailuresCarryTheRuleTexts) {
    struct Row {
        CURLcode code;
        WebResult kind;
        const char* text;
    };
    // The rule matches on wording, so a changed text here could silently turn a stop into a retry
    // or the reverse. Both certificate failures, an unverified peer and an unreadable CA file,
    // must share one text.
    const Row rows[] = {
        {CURLE_COULDNT_CONNECT, WebResult::ConnectionError, "Cannot connect to destination host"},
        {CURLE_COULDNT_RESOLVE_PROXY, WebResult::ConnectionError, "Cannot resolve proxy"},
        {CURLE_OPERATION_TIMEDOUT, WebResult::ConnectionError, "Request timeout"},
        {CURLE_SSL_CONNECT_ERROR, WebResult::ConnectionError, "Unable to complete SSL connection"},
        {CURLE_PEER_FAILED_VERIFICATION, WebResult::ConnectionError, "SSL CA certificate"},
        {CURLE_SSL_CACERT_BADFILE, WebResult::ConnectionError, "SSL CA certificate"},
        {CURLE_WRITE_ERROR, WebResult::DataProcessingError, "exceeds"},
        {CURLE_TOO_MANY_REDIRECTS, WebResult::DataProcessingError, "Redirect limit exceeded"},
    };
    for (const auto& row : rows) {
        web::TransferError e = web::DescribeTransferError(row.code);
        EXPECT_EQ(e.kind, row.kind) << row.code;
        EXPECT_NE(e.text.find(row.text), std::string::npos) << e.text;
    }
    // With the flag set, an unsupported protocol counts as a data processing error instead of a
    // connection error, the kind the rule stops on.
    EXPECT_EQ(web::DescribeTransferError(CURLE_UNSUPPORTED_PROTOCOL, true).kind,
              WebResult::DataProcessingError);
}

// ---- the rule end to end against loopback peers ----

enum class Peer { Status, ClosedPort, TlsUntrusted, TlsToPlain, StallShortTimeout, BigBody };

// One way for a two-attempt post to fail, with what the server must have counted and what the
// caller must be told.
struct RetryRow {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    Peer peer;
    // Read only for Peer::Status; the other rows leave it 0.
    int status;
    int attemptsSeen;  // requests the peer counted
    // The count in the final result: 2 when both attempts were used up, 0 when the first failure
    // ended the request.
    int reTryCount;
    long long code;
    const char* msgPart;
};

// GoogleTest finds this overload by argument lookup and prints the row's name instead of its raw
// bytes.
void PrintTo(const RetryRow& row, std::ostream* out) {
    *out << row.name;
}

class HttpRetryRule : public HttpFixture, public ::testing::WithParamInterface<RetryRow> {};

TEST_P(HttpRetryRule, TwoAttemptPost) {
    const RetryRow& row = GetParam();
    fakes::HttpServer plain;
    // Both servers exist in every row, though at most one is addressed, so their counts can simply
    // be added at the end.
    fakes::HttpServer tls(true);
    std::string url = plain.Url("/api");
    int timeOut = 10;
    switch (row.peer) {
        case Peer::Status:
            plain.Route("/api", fakes::HttpAnswer::With(row.status, "server body"));
            break;
        case Peer::ClosedPort:
            // No server ever sees these attempts, hence attemptsSeen 0 beside reTryCount 2 in the
            // row.
            url = "http://127.0.0.1:" + std::to_string(fakes::ClosedPort()) + "/api";
            break;
        case Peer::TlsUntrusted:
            // Passing false withholds trust in the test CA, so the handshake fails before any HTTP
            // request is sent and the server counts none.
            TrustTestCa(tls, false);
            url = tls.Url("/api");
            break;
        case Peer::TlsToPlain:
            // TLS spoken to a plain HTTP port fails in the handshake, so the plain server counts
            // no request either.
            url = "https://127.0.0.1:" + std::to_string(plain.port()) + "/api";
            break;
        case Peer::StallShortTimeout:
            plain.Route("/api", fakes::HttpAnswer::Stalled());
            // One second makes the attempt itself time out. The row expects code 0, unlike the 408
            // that the overall time-out reports with the same message.
            timeOut = 1;
            break;
        case Peer::BigBody:
            // A 100-byte body overruns this cap of 10. The transfer then fails with code 0
            // although the server answered 200, and it is not retried.
            web::Settings().maxBodyBytes = 10;
            plain.Route("/api", fakes::HttpAnswer::With(200, std::string(100, 'x')));
            break;
    }
    Seen seen;
    HttpClient::Post(url, Bytes("{}"), seen.Callback(), std::nullopt, 2, timeOut);
    ASSERT_TRUE(PumpUntilCalled(seen));
    // Frames beyond the callback give a duplicate delivery or an extra attempt the chance to show
    // up in the counts below.
    Settle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.ret->code, row.code);
    EXPECT_EQ(seen.ret->reTryCount, row.reTryCount);
    EXPECT_FALSE(seen.ret->isOk());
    // The Status rows do send "server body", but a failed request hands the caller no text.
    EXPECT_EQ(seen.text, "");
    EXPECT_NE(seen.msg.find(row.msgPart), std::string::npos) << seen.msg;
    EXPECT_EQ(plain.TotalCount() + tls.TotalCount(), row.attemptsSeen);
    // Each post runs on a scene object of this name, which must be gone once the result is
    // delivered.
    EXPECT_EQ(engine::FindObjectByName("HttpPost_ByteData"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "===[VexaWebRequest Request]=="));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HttpRetryRule,
    ::testing::Values(
        RetryRow{"s408", Peer::Status, 408, 2, 2, 408, "408"},
        RetryRow{"s429", Peer::Status, 429, 2, 2, 429, "429 Too Many Requests"},
        RetryRow{"s500", Peer::Status, 500, 2, 2, 500, "HTTP/1.1 500"},
        RetryRow{"s502", Peer::Status, 502, 2, 2, 502, "502"},
        RetryRow{"s503", Peer::Status, 503, 2, 2, 503, "503"},
        RetryRow{"s504", Peer::Status, 504, 2, 2, 504, "504"},
        RetryRow{"s400", Peer::Status, 400, 1, 0, 400, "400"},
        RetryRow{"s404", Peer::Status, 404, 1, 0, 404, "HTTP/1.1 404 Not Found"},
        RetryRow{"s403", Peer::Status, 403, 1, 0, 403, "403"},
        RetryRow{"cannotConnect", Peer::ClosedPort, 0, 0, 2, 0,
                 "Cannot connect to destination host"},
        RetryRow{"untrustedCa", Peer::TlsUntrusted, 0, 0, 2, 0, "SSL CA certificate"},
        RetryRow{"tlsToPlain", Peer::TlsToPlain, 0, 0, 2, 0, "Unable to complete SSL connection"},
        RetryRow{"attemptTimeout", Peer::StallShortTimeout, 0, 1, 0, 0, "Request timeout"},
        RetryRow{"bodyCap", Peer::BigBody, 0, 1, 0, 0, "exceeds the limit of 10 bytes"}),
    [](const auto& rowInfo) { return std::string(rowInfo.param.name); });

// ---- results ----

using HttpResults = HttpFixture;

// Success is decided by isOk, not by the message: 201 is a success yet reads "Unknown Error", the
// same message as the failed 302.
TEST_F(HttpResults, SuccessCodesAndTheirMessages) {
    fakes::HttpServer s;
    s.Route("/ok", fakes::HttpAnswer::With(200, "hello"));
    s.Route("/created", fakes::HttpAnswer::With(201, "made"));
    auto moved302 = fakes::HttpAnswer::RedirectTo("/ok");
    // Gives the redirect its own body, so the test can tell that answer from the one at /ok.
    moved302.body = "over there";
    s.Route("/moved", moved302);
    Seen ok, created, moved;
    HttpClient::Get(s.Url("/ok"), ok.Callback());
    HttpClient::Get(s.Url("/created"), created.Callback());
    HttpClient::Get(s.Url("/moved"), moved.Callback());
    ASSERT_TRUE(Pump([&] { return ok.calls && created.calls && moved.calls; }));
    EXPECT_TRUE(ok.ret->isOk());
    EXPECT_EQ(ok.msg, "Request Success");
    EXPECT_EQ(ok.text, "hello");
    EXPECT_EQ(ok.ret->reTryCount, 0);
    EXPECT_TRUE(created.ret->isOk());
    EXPECT_EQ(created.msg, "Unknown Error");
    // Plain HTTP never follows a redirect: the answer itself comes back.
    EXPECT_FALSE(moved.ret->isOk());
    EXPECT_EQ(moved.ret->code, 302);
    EXPECT_EQ(moved.msg, "Unknown Error");
    EXPECT_EQ(moved.text, "over there");
    // The single request is the direct one; a followed redirect would have made it two.
    EXPECT_EQ(s.Count("/ok"), 1);
}

TEST_F(HttpResults, BodyIsGoneOnceTheCallbackReturns) {
    fakes::HttpServer s;
    s.Route("/ok", fakes::HttpAnswer::With(200, "hello"));
    std::optional<Korvane::Core::HttpRet> kept;
    // Keeps a copy of the result past the callback. The body does not survive in it, so a caller
    // must take the text out while the callback runs.
    HttpClient::Get(s.Url("/ok"), [&](Korvane::Core::HttpRet& r) { kept.emplace(r); });
    ASSERT_TRUE(Pump([&] { return kept.has_value(); }));
    EXPECT_EQ(kept->text(), "");
}

// A caller's map replaces the defaults entirely rather than adding to them: with only
// Authorization given, Content-Type and Accept are not sent.
TEST_F(HttpResults, DefaultHeadersOnlyWithoutACallerMap) {
    fakes::HttpServer s;
    Seen a, b;
    HttpClient::Post(s.Url("/a"), Bytes("{}"), a.Callback());
    HttpClient::Get(s.Url("/b"), b.Callback(), HttpHeaders{{"Authorization", "sig"}});
    ASSERT_TRUE(Pump([&] { return a.calls && b.calls; }));
    for (const auto& r : s.Received()) {
        if (r.path == "/a") {
            EXPECT_EQ(r.Header("Content-Type"), "application/json;charset=utf-8");
            EXPECT_EQ(r.Header("Accept"), "application/json");
            EXPECT_EQ(r.body, "{}");
            EXPECT_EQ(r.method, "POST");
        } else {
            EXPECT_EQ(r.Header("Authorization"), "sig");
            EXPECT_EQ(r.Header("Content-Type"), "");
            EXPECT_EQ(r.Header("Accept"), "");
        }
    }
}

TEST_F(HttpResults, SecondAttemptWaitsTwoSecondsOfGameTime) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::With(500, ""));
    Seen seen;
    HttpClient::Post(s.Url("/api"), Bytes("{}"), seen.Callback(), std::nullopt, 2, 10);
    // Game time still while waiting for the first answer.
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1 && web::InFlightCount() == 0; }, 0.0f));
    // The retry wait is measured from here: 1.9 s must leave nothing in flight, and 0.2 s more
    // makes 2.1 s, past the two-second wait. The zero steps run a frame without moving the clock.
    engine.Step(0);
    engine.Step(1.9f);
    engine.Step(0);
    EXPECT_EQ(web::InFlightCount(), 0u);
    engine.Step(0.2f);
    ASSERT_TRUE(PumpUntilCalled(seen));
    EXPECT_EQ(s.TotalCount(), 2);
    EXPECT_EQ(seen.ret->reTryCount, 2);
    EXPECT_EQ(seen.ret->code, 500);
}

TEST_F(HttpResults, RetryBelowOneMakesOneAttempt) {
    fakes::HttpServer s;
    s.Route("/ok", fakes::HttpAnswer::With(200, "fine"));
    Seen seen;
    // A retry count of 0 still sends the request once instead of never calling back.
    auto* get = HttpTools::Get(s.Url("/ok"), seen.Callback(), std::nullopt, 0, 10);
    ASSERT_NE(get, nullptr);
    ASSERT_TRUE(PumpUntilCalled(seen));
    EXPECT_TRUE(seen.ret->isOk());
    EXPECT_EQ(s.TotalCount(), 1);
}

// ---- time-out, network check, single delivery ----

using HttpTimeouts = HttpFixture;

TEST_F(HttpTimeouts, StalledPeerGives408AfterTheOverallTimeOut) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::Stalled());
    Seen seen;
    HttpClient::Post(s.Url("/api?code=SECRET42"), Bytes("{}"), seen.Callback(), std::nullopt, 2,
                     10);
    // A zero step holds the clock until the request has reached the server, so the sums below
    // start from nothing.
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    for (int i = 0; i < 19; ++i)
        engine.Step(0.5f);  // 9.5 s
    EXPECT_EQ(seen.calls, 0);
    // Brings the total to 10.1 s, just past the limit of 10.
    engine.Step(0.6f);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.ret->code, 408);
    EXPECT_EQ(seen.msg, "Request timeout");
    // Two attempts were allowed, but the overall time-out ends the request outright, unlike a 408
    // sent by a server, which is retried.
    EXPECT_EQ(seen.ret->reTryCount, 0);
    // The time-out result carries no web request, so a callback must check this pointer before
    // using it.
    EXPECT_EQ(seen.ret->vexaWebRequest, nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "errorCode:408 error:"));
    // The query string's value must not reach the log, although the warning above is written for
    // this very request.
    EXPECT_FALSE(log.Contains("SECRET42"));
    // Lets the stalled server answer after all; the late answer must not produce a second
    // callback.
    s.ReleaseStalls();
    Settle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(web::InFlightCount(), 0u);
}

TEST_F(HttpTimeouts, APausedGameHoldsTheTimeOut) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::Stalled());
    Seen seen;
    HttpClient::Get(s.Url("/api"), seen.Callback());
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    // At scale 0 the thirty one-second steps add no game time, so the limit is not reached. Once
    // the scale is back at 1, eleven steps are enough to pass it.
    engine::Time::set_timeScale(0);
    for (int i = 0; i < 30; ++i)
        engine.Step(1.0f);
    EXPECT_EQ(seen.calls, 0);
    engine::Time::set_timeScale(1);
    for (int i = 0; i < 11; ++i)
        engine.Step(1.0f);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.ret->code, 408);
}

TEST_F(HttpTimeouts, NoNetworkGivesMinus1000AfterOneSecond) {
    fakes::HttpServer s;
    // Reports no network even though the server is up, so its request count of 0 shows that the
    // client never tried.
    web::OverrideReachability(engine::NetworkReachability::NotReachable);
    Seen seen;
    HttpClient::Post(s.Url("/api"), Bytes("{}"), seen.Callback(), std::nullopt, 2, 10);
    engine.Step(0);  // starts the request
    engine.Step(0.5f);
    engine.Step(0.4f);
    EXPECT_EQ(seen.calls, 0);
    // The steps so far add up to 0.9 s; this one makes 1.1 s and passes the one-second delay.
    engine.Step(0.2f);
    ASSERT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.ret->code, -1000);
    EXPECT_EQ(seen.msg, "No Network");
    EXPECT_EQ(seen.ret->reTryCount, 0);
    Settle();
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(s.TotalCount(), 0);
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "errorCode:-1000 error:"));
}

TEST_F(HttpTimeouts, AnswerAndTimeOutInOneFrameGiveOneCallback) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::With(200, "late"));
    Seen seen;
    HttpClient::Get(s.Url("/api"), 5, seen.Callback());
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    // Lets the answer arrive without running a frame, so it is still unread when the clock jumps
    // past the limit of 5 s.
    for (int i = 0; i < 20; ++i)
        web::WaitForTraffic(10);
    engine.Step(6.0f);  // the answer is read and the time-out is due in this frame
    Settle();
    // Either outcome is accepted; what matters is that the loser of the two stays silent.
    EXPECT_EQ(seen.calls, 1);
}

TEST_F(HttpTimeouts, DestroyedMidRequestNeverCallsBack) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::Stalled());
    Seen seen;
    auto* get = HttpTools::Get(s.Url("/api"), seen.Callback());
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    // The request lives on this object, so destroying it is how a caller cancels. The next frame
    // must also have dropped the transfer.
    engine::Destroy(get->gameObject());
    engine.Step(0);
    EXPECT_EQ(web::InFlightCount(), 0u);
    s.ReleaseStalls();
    Settle();
    EXPECT_EQ(seen.calls, 0);
}

TEST_F(HttpTimeouts, SceneLoadDropsARunningRequest) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::Stalled());
    engine.RegisterScene("next", [] {});
    Seen seen;
    HttpClient::Get(s.Url("/api"), seen.Callback());
    ASSERT_TRUE(Pump([&] { return s.TotalCount() == 1; }, 0.0f));
    // Cancels without the caller's help: the request's object does not outlive its scene, so its
    // callback never runs.
    engine.LoadScene("next");
    Settle();
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(web::InFlightCount(), 0u);
}

TEST_F(HttpTimeouts, ThrowingCallbackIsLoggedAndDeliveredOnce) {
    fakes::HttpServer s;
    s.Route("/api", fakes::HttpAnswer::With(200, "x"));
    int calls = 0;
    HttpClient::Get(s.Url("/api?t=1"), [&](Korvane::Core::HttpRet&) {
        ++calls;
        // The exception must end in the error log, not escape into the frame loop, and the
        // request's object must still be cleaned up.
        throw std::runtime_error("caller broke");
    });
    ASSERT_TRUE(Pump([&] { return calls > 0; }));
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "caller broke"));
    EXPECT_EQ(engine::FindObjectByName("HttpGet"), nullptr);
}

// ---- TLS and redirects ----

using HttpTls = HttpFixture;

// The trusted counterpart of the untrustedCa row: with the test CA accepted, the same kind of
// server completes the request.
TEST_F(HttpTls, TrustedTestCaOverRemappedHost) {
    fakes::HttpServer tls(true);
    tls.Route("/secure", fakes::HttpAnswer::With(200, "sealed"));
    TrustTestCa(tls);
    Seen seen;
    HttpClient::Get(tls.Url("/secure"), seen.Callback());
    ASSERT_TRUE(PumpUntilCalled(seen));
    EXPECT_TRUE(seen.ret->isOk()) << seen.msg;
    EXPECT_EQ(seen.text, "sealed");
}

TEST_F(HttpTls, RedirectsOnlyFromHttpsToHttps) {
    fakes::HttpServer tls(true);
    fakes::HttpServer plain;
    TrustTestCa(tls);
    // Builds a redirect to an absolute address, so each route can point at either server.
    const auto to = [](std::string where) { return fakes::HttpAnswer::RedirectTo(where); };
    tls.Route("/hop", to(tls.Url("/end")));
    tls.Route("/end", fakes::HttpAnswer::With(200, "arrived"));
    tls.Route("/down", to(plain.Url("/end")));
    tls.Route("/loop", to(tls.Url("/loop")));
    plain.Route("/end", fakes::HttpAnswer::With(200, "plain"));
    Seen hop, down, loop;
    HttpClient::Get(tls.Url("/hop"), hop.Callback());
    HttpClient::Get(tls.Url("/down"), down.Callback());
    HttpClient::Get(tls.Url("/loop"), loop.Callback());
    ASSERT_TRUE(Pump([&] { return hop.calls && down.calls && loop.calls; }));
    EXPECT_TRUE(hop.ret->isOk());
    EXPECT_EQ(hop.text, "arrived");
    EXPECT_FALSE(down.ret->isOk());
    EXPECT_NE(down.msg.find("Redirect refused"), std::string::npos) << down.msg;
    // The downgrade is refused before the plain server is contacted, not after its answer is read.
    EXPECT_EQ(plain.TotalCount(), 0);
    EXPECT_FALSE(loop.ret->isOk());
    EXPECT_NE(loop.msg.find("Redirect limit exceeded"), std::string::npos) << loop.msg;
    // The first request plus one for each redirect followed: a limit of 3, for example, would give
    // 4 requests.
    EXPECT_EQ(tls.Count("/loop"), 1 + web::Settings().maxRedirects);
}

}  // namespace
}  // namespace nettest
