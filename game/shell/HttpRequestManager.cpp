/*
 * Fetches text over https and hands the Base64-decoded answer to a callback. Fetch checks the
 * address and starts FetchRoutine, which waits for the transfer, rejects bad answers and reports
 * an empty optional for each failure.
 */
#include "game/shell/HttpRequestManager.h"

#include "core/tools.h"
#include "game/shell/GameManager.h"
#include "platform/engine/log.h"
#include "platform/web/text_fetch.h"

HttpRequestManager* HttpRequestManager::Instance() {
    return ShellComponent<HttpRequestManager>();
}

void HttpRequestManager::Fetch(const std::string& url,
                               std::function<void(const std::optional<std::string>&)> done) {
    if (url.rfind("https://", 0) != 0) {
        engine::LogWarning("HttpRequestManager: 只请求 https 地址");
        if (done) done(std::nullopt);
        return;
    }
    engine::StartRoutine(this, FetchRoutine(url, std::move(done)));
}

// Both parameters are taken by value because the coroutine outlives the caller's arguments once it
// suspends.
engine::Routine HttpRequestManager::FetchRoutine(
    std::string url, std::function<void(const std::optional<std::string>&)> done) {
    auto fetch = web::TextFetch::Start(url);
    co_await fetch;
    std::optional<std::string> result;
    if (!fetch->error().empty()) {
        engine::LogWarning("HttpRequestManager: 请求失败 " + fetch->error());
    } else if (std::string body = fetch->text(); body.size() > kMaxBody) {
        engine::LogWarning("HttpRequestManager: 回复过大，已丢弃");
    } else if (std::string text = K_SDK::Tools::Base64Decode(body); text.empty()) {
        engine::LogWarning("HttpRequestManager: 回复不是 Base64");
    } else {
        // The answer itself may carry user data, so only its size is logged.
        engine::LogInfo("Receive:" + std::to_string(text.size()) + " bytes");
        result = std::move(text);
    }
    if (done) done(result);
}
