/*
 * Builds, signs and sends the three relay requests and turns replies into ResponseData. Each
 * sender calls InitConfig before its Make method, since that settles the static ids and key which
 * sealing and signing read. The Make method joins host and path, seals the JSON and signs the
 * result; Sendable then tests the host before HttpClient gets the request. Replies to the check
 * and the query pass through GetResult, while the reply to a report is only logged. The statics
 * are shared with the settings fetch, which may replace them between requests.
 */
#include "accounts/Authentication.h"

#include <chrono>

#include "accounts/AccountSettings.h"
#include "accounts/AuthenticationAsset.h"
#include "core/json_util.h"
#include "core/tools.h"
#include "facade/OverlayPopups.h"
#include "net/HttpClient.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/log.h"

namespace Korvane::Authentication {

namespace {

using K_SDK::AccountSettings;
using Korvane::Core::Json;

constexpr const char* kRequestError = "实名认证接口 请求错误";

std::string Host(const std::string& testCode, int which) {
    const AccountSettings& s = AccountSettings::Get();
    // The test host needs both a test code and test mode. Test mode alone changes the ids and key
    // but keeps the ordinary hosts and paths.
    if (!testCode.empty() && Authentication::isTest) return s.relayTestHost;
    return which == 1 ? s.relayApiHost : s.relayApiHost2;
}

std::string Path(int op, const std::string& testCode, const std::string& ai) {
    const bool test = !testCode.empty() && Authentication::isTest;
    switch (op) {
        case 0:
            return test ? "/test/authentication/check/" + testCode : "/idcard/authentication/check";
        case 1:
            // With the code "T1" in test mode the query path is
            // "/test/authentication/query/T1?ai=" and then the ai value; the other two paths carry
            // no ai.
            return (test ? "/test/authentication/query/" + testCode
                         : std::string("/idcard/authentication/query")) +
                   "?ai=" + ai;
        default:
            return test ? "/test/collection/loginout/" + testCode : "/behavior/collection/loginout";
    }
}

std::string Timestamps() {
    // The digits are appended as text, not added: 1700000000 becomes "1700000000123". The last
    // three therefore carry no time.
    return std::to_string(K_SDK::Tools::GetNowTimeStamp()) + "123";
}

SignedRequest Sign(std::string url, std::string body,
                   std::vector<std::pair<std::string, std::string>> signedHeaders) {
    SignedRequest r;
    r.url = std::move(url);
    r.body = std::move(body);
    r.headers["Content-Type"] = "application/json;charset=utf-8";
    // The ai value takes part in the signature but travels in the URL, so it is not sent as a
    // header. Content-Type is the reverse: sent but not signed.
    for (const auto& [name, value] : signedHeaders)
        if (name != "ai") r.headers[name] = value;
    r.headers["sign"] = Authentication::SHA256(Authentication::SignString(signedHeaders, r.body));
    return r;
}

ResponseData Failure() {
    ResponseData d;
    // The errcode stays at its default of -1, so callers can tell this from a reply with errcode 0
    // and from the -2 of bad arguments.
    d.errmsg = kRequestError;
    return d;
}

bool Sendable(const std::string& url) {
    // The search starts after the scheme's two slashes, so it stops at the path's first slash and
    // keeps the port. In a URL without "//", npos + 2 wraps to 1; the piece cut there has no
    // scheme and is refused.
    const std::string host = url.substr(0, url.find('/', url.find("//") + 2));
    if (AccountSettings::IsAcceptedHost(host)) return true;
    engine::LogWarning("Authentication: the relay host is not an https host, nothing sent");
    return false;
}

}  // namespace

std::function<std::vector<std::uint8_t>()>& Authentication::NonceSource() {
    static std::function<std::vector<std::uint8_t>()> source;
    return source;
}

bool Authentication::InitConfig() {
    const K_SDK::AuthenticationAsset* asset = K_SDK::AuthenticationAsset::GetConfig();
    if (!asset) return false;
    // Test mode overwrites the ids and key before each request, fetched ones included. Nothing
    // here sets isTest back to false.
    if (asset->isTest) {
        secretKey = asset->secretKey_test;
        appID = asset->appID_test;
        bizId = asset->bizId_test;
        // From here on MakeReport adds its test fields as well, whether or not a test code is
        // given.
        isTest = true;
    } else if (secretKey.empty() || appID.empty() || bizId.empty()) {
        // Values already present, such as those from the settings reply, are kept. If one is
        // missing all three are replaced together, so ids from one source are not paired with the
        // key of another.
        secretKey = asset->secretKey;
        appID = asset->appID;
        bizId = asset->bizId;
    }
    if (!AccountSettings::IsHex32(secretKey)) {
        engine::LogWarning("Authentication: no usable secret key in the build or its settings");
        return false;
    }
    return true;
}

std::int64_t Authentication::GetTimeStamp() {
    return K_SDK::Tools::GetLocalTimestamp();
}

std::string Authentication::SHA256(const std::string& text) {
    return crypto::HexEncode(crypto::Sha256(crypto::AsBytes(text)));
}

std::string Authentication::BodyEncrypt(const std::string& json) {
    auto key = crypto::HexDecode(secretKey);
    // 32 hex digits decode to the 16 bytes that AES-128 needs.
    if (!key || key->size() != 16) return {};
    std::vector<std::uint8_t> nonce;
    // GCM breaks down when a nonce is used twice under one key, so outside tests a source must
    // give fresh bytes on each call. Any length but 12 ends in an empty result.
    if (const auto& source = NonceSource()) {
        nonce = source();
    } else if (auto random = crypto::RandomBytes(12)) {
        nonce = std::move(*random);
    }
    if (nonce.size() != 12) return {};
    auto sealed = crypto::AesGcmEncrypt(*key, nonce, crypto::AsBytes(json));
    if (!sealed) return {};
    // The nonce goes in front so that the receiver can read it before opening the rest. A 20-byte
    // JSON gives 12 + 20 + 16 = 48 bytes, which is 64 Base64 characters.
    nonce.insert(nonce.end(), sealed->begin(), sealed->end());
    return crypto::Base64Encode(nonce);
}

std::string Authentication::CheckJson(const std::string& name, const std::string& idNum,
                                      const std::string& ai) {
    Json j = Json::object();
    j["name"] = name;
    j["idNum"] = idNum;
    j["ai"] = ai;
    return j.dump();
}

std::string Authentication::SignString(
    const std::vector<std::pair<std::string, std::string>>& signedHeaders,
    const std::string& body) {
    std::string s = secretKey;
    // Names and values are joined without separators in the order given: the pairs ai=7 and
    // appId=x with body b give the key followed by "ai7appIdxb". The callers list the names
    // alphabetically; another order changes the signature.
    for (const auto& [name, value] : signedHeaders)
        s += name + value;
    return s + body;
}

SignedRequest Authentication::MakeCheck(const std::string& name, const std::string& cardID,
                                        const std::string& ai, const std::string& testCode) {
    // Base64 text holds no character that JSON must escape, so the body can be joined by hand. The
    // signature covers this same string, so it must not be changed after signing.
    const std::string body = "{\"data\":\"" + BodyEncrypt(CheckJson(name, cardID, ai)) + "\"}";
    return Sign(Host(testCode, 1) + Path(0, testCode, ai), body,
                {{"appId", appID}, {"bizId", bizId}, {"timestamps", Timestamps()}});
}

SignedRequest Authentication::MakeQuery(const std::string& ai, const std::string& testCode) {
    return Sign(Host(testCode, 2) + Path(1, testCode, ai), {},
                {{"ai", ai}, {"appId", appID}, {"bizId", bizId}, {"timestamps", Timestamps()}});
}

SignedRequest Authentication::MakeReport(const std::string& ai, const std::string& pi, int bt,
                                         const std::string& testCode) {
    Json record = Json::object();
    record["no"] = 1;
    // The hash depends on the ai value alone, so reports for one ai value share the same si.
    record["si"] = K_SDK::Tools::md5("korvane" + ai);
    record["bt"] = bt;
    record["ot"] = GetTimeStamp();
    if (isTest) record["di"] = kTestDeviceId;
    record["ct"] = isTest ? 2 : 0;
    record["pi"] = pi;
    Json j = Json::object();
    j["collections"] = Json::array({record});
    const std::string body = "{\"data\":\"" + BodyEncrypt(j.dump()) + "\"}";
    return Sign(Host(testCode, 2) + Path(2, testCode, ai), body,
                {{"appId", appID}, {"bizId", bizId}, {"timestamps", Timestamps()}});
}

ResponseData Authentication::GetResult(const std::string& responseText) {
    ResponseData d;
    // The whole reply is kept as the message, on success too, so errmsg is no sign of failure.
    d.errmsg = responseText;
    const Json j = Json::parse(responseText, nullptr, false);
    if (!j.is_object()) return d;
    auto code = j.find("errcode");
    if (code == j.end()) return d;
    // The code may come as a number or as text, 0 or "0". A reply without a usable code leaves
    // errcode at -1.
    if (code->is_number_integer()) {
        d.errcode = code->get<int>();
    } else if (code->is_string()) {
        d.errcode = K_SDK::Tools::Str2Int(code->get<std::string>());
    } else {
        return d;
    }
    if (d.errcode != 0) return d;
    auto data = j.find("data");
    // A zero errcode without a readable result leaves status at -1 and pi empty, so callers must
    // look at status as well as errcode.
    if (data == j.end() || !data->is_object()) return d;
    auto result = data->find("result");
    if (result == data->end() || !result->is_object()) return d;
    if (auto pi = result->find("pi"); pi != result->end() && pi->is_string())
        d.pi = pi->get<std::string>();
    if (auto st = result->find("status"); st != result->end() && st->is_number_integer())
        d.status = st->get<int>();
    return d;
}

void Authentication::GetIdCard(const std::string& name, const std::string& cardID,
                               const std::string& ai, ResponseAction callAction,
                               const std::string& testCode) {
    if (name.empty() || cardID.empty() || cardID.size() != 18) {
        ResponseData d;
        // Marks arguments refused locally: nothing was sent. Refusals call back before this method
        // returns, other results come through the HTTP callback.
        d.errcode = -2;
        d.errmsg = "姓名或身份证号不正确";
        if (callAction) callAction(d);
        return;
    }
    // Without settings nothing could be sent: the caller hears it at once, with no veil left up.
    if (!InitConfig()) {
        if (callAction) callAction(Failure());
        return;
    }
    SignedRequest r = MakeCheck(name, cardID, ai, testCode);
    // An empty seal leaves {"data":""}, which is exactly 11 characters, so a body of that size
    // means encryption failed and must not be sent.
    if (r.body.size() <= 11 || !Sendable(r.url)) {
        if (callAction) callAction(Failure());
        return;
    }
    K_SDK::KVLoading::Show("");
    Korvane::Core::HttpClient::Post(
        r.url, std::vector<std::uint8_t>(r.body.begin(), r.body.end()),
        [callAction](Korvane::Core::HttpRet& ret) {
            const ResponseData d = ret.isOk() ? GetResult(ret.text()) : Failure();
            if (callAction) callAction(d);
        },
        r.headers, 2, 10);
}

void Authentication::QueryIdCard(const std::string& ai, ResponseAction callAction,
                                 const std::string& testCode) {
    if (!InitConfig()) {
        if (callAction) callAction(Failure());
        return;
    }
    SignedRequest r = MakeQuery(ai, testCode);
    if (!Sendable(r.url)) {
        if (callAction) callAction(Failure());
        return;
    }
    Korvane::Core::HttpClient::Get(
        r.url, 10,
        [callAction](Korvane::Core::HttpRet& ret) {
            const ResponseData d = ret.isOk() ? GetResult(ret.text()) : Failure();
            if (callAction) callAction(d);
        },
        r.headers);
}

void Authentication::Loginout(const std::string& ai, const std::string& pi, int bt,
                              const std::string& testCode) {
    // A report has no callback: when it cannot be sent it is dropped, and the caller is not told.
    if (!InitConfig()) return;
    SignedRequest r = MakeReport(ai, pi, bt, testCode);
    if (!Sendable(r.url)) return;
    Korvane::Core::HttpClient::Post(
        r.url, std::vector<std::uint8_t>(r.body.begin(), r.body.end()),
        [](Korvane::Core::HttpRet& ret) {
            engine::LogInfo("Authentication Loginout: " + std::to_string(ret.Code()));
        },
        r.headers, 2, 10);
}

}  // namespace Korvane::Authentication
