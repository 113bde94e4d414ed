// Fetches a Base64 JSON answer over the engine's legacy text fetch and reads it into a record.
// The game itself makes no such request.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "core/json_util.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"

class HttpRequestManager : public engine::Component {
    ENGINE_TYPE(HttpRequestManager, engine::Component)
  public:
    HttpRequestManager() { NoFrameSteps(); }

    // Larger answers are refused.
    static constexpr std::size_t kMaxBody = 1 << 20;

    // On the game manager's object, added on first use.
    static HttpRequestManager* Instance();

    // Only https addresses are fetched. On success the record goes to finishCallBack; on any
    // failure (fetch, size, Base64, JSON) a default record does when FailedToDo, else nothing.
    template <class T>
    void Request(const std::string& url, std::function<void(T)> finishCallBack, bool FailedToDo) {
        Fetch(url, [finishCallBack = std::move(finishCallBack),
                    FailedToDo](const std::optional<std::string>& text) {
            if (!finishCallBack) return;
            if (text) {
                if (auto record =
                        Korvane::Core::JsonUtil::FromJson<T>(*text, "HttpRequestManager")) {
                    finishCallBack(std::move(*record));
                    return;
                }
            }
            if (FailedToDo) finishCallBack(T{});
        });
    }

    // The decoded text of the answer, or none on failure.
    void Fetch(const std::string& url, std::function<void(const std::optional<std::string>&)> done);

  private:
    static engine::Routine FetchRoutine(
        std::string url, std::function<void(const std::optional<std::string>&)> done);
};
