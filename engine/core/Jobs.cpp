/*
 * Runs queued work first in, first out, either on worker threads through Loop or, without threads,
 * on the caller through Pump. One mutex guards the queue, the busy count and the stop flag, and
 * jobs run outside it, so a job may queue another.
 */
#include "engine/core/Jobs.h"

#include <algorithm>
#include <chrono>

#include "engine/core/MainThreadQueue.h"

namespace eng {

Jobs& Jobs::Get() {
#if BAR_THREADS
    // Leaves a core for the main thread: 4 cores give 3 workers, 16 give 4, and an unknown count
    // of 0 still gives 1.
    static Jobs jobs(std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 4));
#else
    static Jobs jobs(0);
#endif
    return jobs;
}

Jobs::Jobs(int threads) {
    for (int i = 0; i < threads; ++i) threads_.emplace_back([this] { Loop(); });
}

Jobs::~Jobs() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    for (auto& t : threads_) t.join();
}

void Jobs::Run(std::function<void()> work, std::function<void()> done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back([w = std::move(work), d = std::move(done)]() mutable {
            if (w) w();
            if (d) MainThreadQueue::Get().Post(std::move(d));
        });
    }
    cv_.notify_one();
}

void Jobs::WaitIdle() {
    if (threads_.empty()) {
        // Repeats because a job may have queued more.
        while (Pump(1e9) > 0) {
        }
        return;
    }
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
}

int Jobs::Pump(double budgetSeconds) {
    if (!threads_.empty()) return 0;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration<double>(budgetSeconds);
    int ran = 0;
    for (;;) {
        std::function<void()> job;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty()) break;
            job = std::move(queue_.front());
            queue_.pop_front();
        }
        job();
        ++ran;
        // Checked only after a job, so a long one overruns the budget.
        if (Clock::now() >= end) break;
    }
    return ran;
}

void Jobs::Loop() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            cv_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            // Stopping still finishes the queued jobs first.
            if (stop_ && queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
            // Raised under the lock that took the job, so WaitIdle cannot mistake it for idleness.
            ++busy_;
        }
        job();
        {
            std::lock_guard lock(mutex_);
            --busy_;
        }
        idle_.notify_all();
    }
}

}  // namespace eng
