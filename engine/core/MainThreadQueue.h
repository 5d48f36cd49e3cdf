#pragma once
// Work done on other threads (decoding, downloads, SDK answers) hands its result to the main
// thread through this queue; the frame loop runs it at one fixed point of the frame, before
// any component's step. A post bound to an owner is dropped if the owner died meanwhile.
#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class MainThreadQueue {
public:
    static MainThreadQueue& Get();

    // Thread-safe.
    void Post(std::function<void()> fn);
    // Thread-safe; `owner` must have been taken on the main thread.
    void Post(Ref<Object> owner, std::function<void()> fn);
    // Main thread: runs everything posted so far (posts made while running wait for the next drain).
    int Drain();
    size_t Pending() const;
    void Clear();

private:
    struct Item {
        std::function<void()> fn;
        Ref<Object> owner;
        bool bound = false;
    };
    mutable std::mutex mutex_;
    std::vector<Item> items_;
};

}  // namespace eng
