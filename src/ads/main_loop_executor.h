#pragma once
// Work handed to the main thread: any thread may post an action; the main loop runs every
// action posted before the frame's drain, in order, on the main thread. The primary ad
// network's completion callbacks and state notices reach the game this way.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class MainLoopExecutor {
public:
    /// Queues an action for the main thread (any thread).
    void ExecuteInUpdate(std::function<void()> action);
    /// Runs what was queued (main thread, once a frame). Actions queued while draining wait
    /// for the next drain.
    void Drain();
    /// Actions waiting.
    size_t Pending() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
};
