// The sampling threads of the server time and the component that hosts its start routines.
// The threads stop and are joined when the component goes with the engine, so no sampling
// outlives its run.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace K_SDK::server_time {

// Main thread. Runs work on a thread of its own until it returns or is asked to stop.
void StartWorker(std::function<void(std::stop_token)> work);
// Waits, but wakes at once when asked to stop; false then.
bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration);
void StopAllWorkers();
int RunningWorkers();
// True on a sampling thread.
bool OnWorkerThread();

// Main thread: publishes the whole seconds since start-up for the threads.
void PublishSecondsSinceStartup();
std::int64_t PublishedSecondsSinceStartup();

// Main thread: the persistent host "GetServerTime", made on first use in a run.
engine::Component* Host();
// Runs each start in order, waiting a random 100 to 299 ms of game time after each.
engine::Routine StartStaggered(std::vector<std::function<void()>> starts);

}  // namespace K_SDK::server_time
