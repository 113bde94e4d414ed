// The sampling threads of the server time and the component that hosts its start routines.
// The threads are detached: a thread stuck in a name lookup or a stalled peer never holds the
// end of a run or of the program. Everything a thread does outside its own locals goes
// through WhileLive, which does nothing once its run has been stopped, so a late thread never
// touches a state that is gone.
#pragma once

#include <chrono>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"

namespace K_SDK::server_time {

// Main thread. Runs work on a detached thread of its own until it returns or is asked to stop.
void StartWorker(std::function<void(std::stop_token)> work);
// Waits, but wakes at once when asked to stop; false then.
bool SleepFor(std::stop_token stop, std::chrono::milliseconds duration);
// Asks every thread to stop and cuts them off from the shared state; returns at once.
void StopAllWorkers();
// Threads of the current sampling that have not ended.
int RunningWorkers();
// True on a sampling thread.
bool OnWorkerThread();
// On a sampling thread: runs fn under the run's lock unless the run was stopped (false then).
// Elsewhere: runs fn.
bool WhileLive(const std::function<void()>& fn);

// Main thread: publishes the whole seconds since start-up for the threads.
void PublishSecondsSinceStartup();
std::int64_t PublishedSecondsSinceStartup();

// Main thread: the persistent host "GetServerTime", made on first use in a run. Told when
// the application comes back from a pause.
engine::Component* Host();
// Runs each start in order, waiting a random 100 to 299 ms of game time after each.
engine::Routine StartStaggered(std::vector<std::function<void()>> starts);
// Staggered start routines that have not started all their sources yet.
int StartsPending();
// Main thread: set when the application has resumed since the last call.
bool TakeResumed();

}  // namespace K_SDK::server_time
