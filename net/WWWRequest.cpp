/*
 * Fetches a URL's text within a time limit and passes it to a callback. IRequest starts the fetch,
 * waits for its end or the deadline, runs the callback and then destroys the object it runs on.
 * The callback also runs after an error or time-out, which it isn't told about; an empty URL skips
 * it altogether.
 */
#include "net/WWWRequest.h"

#include <exception>
#include <memory>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/web/text_fetch.h"

namespace Korvane::Core {

void WWWRequest::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

engine::Routine WWWRequest::IRequest(std::string url,
                                     std::function<void(const std::string&)> onReadResult) {
    if (url.empty()) {
        engine::Destroy(gameObject());
        co_return;
    }
    std::shared_ptr<web::TextFetch> fetch = web::TextFetch::Start(url);
    const double deadline = engine::Engine::Get().time().time + timeOutSeconds;
    co_await engine::WaitUntil(
        [&] { return fetch->isDone() || engine::Engine::Get().time().time >= deadline; });
    std::string error = fetch->error();
    // Tested again because the wait ends for either reason; a fetch finished right at the deadline
    // still counts as done.
    if (!fetch->isDone()) {
        fetch->Abort();
        error = "Request timeout";
    }
    const std::string text = fetch->text();
    if (onReadResult) {
        // An exception leaving the callback would skip the Destroy below, and the object, kept
        // across scene loads, would stay behind.
        try {
            onReadResult(text);
        } catch (const std::exception& e) {
            engine::LogError(std::string("WWWRequest callback error: ") + e.what());
        } catch (...) {
            engine::LogError("WWWRequest callback error: unknown exception");
        }
    }
    if (!error.empty()) engine::LogWarning("Version update request warning : www " + error);
    engine::Destroy(gameObject());
}

}  // namespace Korvane::Core
