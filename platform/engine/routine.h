// Resumable routines (C++20 coroutines) hosted by components.
#pragma once

namespace engine {

enum class RoutinePhase { FixedStep, Update, EndOfFrame };

class Routines {
  public:
    // Resumes the routines waiting for this phase of the frame.
    void Tick(RoutinePhase phase);
};

}  // namespace engine
