#include "ads/main_loop_executor.h"

void MainLoopExecutor::ExecuteInUpdate(std::function<void()> action) {
    if (!action) return;
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(action));
}

void MainLoopExecutor::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        batch.swap(queue_);
    }
    // An action may queue more (or drain again); those run on the next drain.
    for (auto& a : batch) a();
}

size_t MainLoopExecutor::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}
