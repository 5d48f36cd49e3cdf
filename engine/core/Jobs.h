#pragma once
// A small pool of worker threads for decoding and other blocking work. A job's result goes back
// through the main-thread queue; nothing a worker does touches game state directly.
// A pool of no threads (the build without worker threads, BAR_THREADS=0) keeps the jobs until
// the frame loop pumps them on the main thread, a time slice a frame.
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
    // Blocks until every job handed in so far has finished its worker part; a pool of no
    // threads runs them all here.
    void WaitIdle();
    // Main thread, pool of no threads: runs queued jobs until `budgetSeconds` have passed, at
    // least one; returns how many ran. A pool with threads runs nothing here.
    int Pump(double budgetSeconds);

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
