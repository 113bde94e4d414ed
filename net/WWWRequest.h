// The older text fetch: a routine that reads a URL as plain text and hands it to a callback.
// It gives up after its own time-out and its object goes once the callback has run.
#pragma once

#include <functional>
#include <string>

#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace Korvane::Core {

class WWWRequest : public engine::Component {
  public:
    // Game seconds before a fetch is given up (its text then reads empty).
    float timeOutSeconds = 30;

    void Awake() override;
    // Run on this component: StartRoutine(request, request->IRequest(url, onReadResult)).
    engine::Routine IRequest(std::string url, std::function<void(const std::string&)> onReadResult);
};

}  // namespace Korvane::Core
