#pragma once
// A small pool of worker threads for decoding and other blocking work. A job's result goes back
// through the main-thread queue; nothing a worker does touches game state directly.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace eng {

class Jobs {
public:
    static Jobs& Get();
    explicit Jobs(int threads);
    ~Jobs();

    // Runs work() on a worker, then done() on the main thread at the next queue drain.
    void Run(std::function<void()> work, std::function<void()> done = {});
    int ThreadCount() const { return int(threads_.size()); }
    // Blocks until every job handed in so far has finished its worker part.
    void WaitIdle();

private:
    void Loop();
    std::mutex mutex_;
    std::condition_variable cv_, idle_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> threads_;
    int busy_ = 0;
    bool stop_ = false;
};

}  // namespace eng
