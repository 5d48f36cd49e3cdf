/*
 * Collects callbacks under a mutex and runs them in posting order when drained.
 */
#include "engine/core/MainThreadQueue.h"

namespace eng {

MainThreadQueue& MainThreadQueue::Get() {
    static MainThreadQueue q;
    return q;
}

void MainThreadQueue::Post(std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    items_.push_back({std::move(fn), {}, false});
}

void MainThreadQueue::Post(Ref<Object> owner, std::function<void()> fn) {
    std::lock_guard lock(mutex_);
    items_.push_back({std::move(fn), owner, true});
}

int MainThreadQueue::Drain() {
    std::vector<Item> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole list lets callbacks run unlocked, so they may post again without
        // deadlock.
        batch.swap(items_);
    }
    int ran = 0;
    for (auto& item : batch) {
        // The flag tells a post that never had an owner, which runs, from one whose owner died.
        if (item.bound && !item.owner.Get()) continue;
        item.fn();
        ++ran;
    }
    return ran;
}

size_t MainThreadQueue::Pending() const {
    std::lock_guard lock(mutex_);
    return items_.size();
}

void MainThreadQueue::Clear() {
    std::lock_guard lock(mutex_);
    items_.clear();
}

}  // namespace eng
