// Handles cross threads: an SDK thread converts the Ref it was given on the main thread and posts
// it back, while the main thread keeps creating objects. Run under ThreadSanitizer (scripts/tsan)
// this shows any registry read off the main thread; under AddressSanitizer a read of the slot
// table while it is being moved can also show as a use after free.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Object.h"

namespace {

struct Thing : eng::Object {};
struct View : Thing {};

TEST(HandleThreads, ConvertingOffTheMainThreadLeavesTheRegistryAlone) {
    auto view = std::make_unique<View>();
    const eng::Ref<View> handle(view.get());
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};

    std::thread sdk([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            eng::Ref<Thing> asThing = handle;
            eng::Ref<eng::Object> asObject = asThing;
            eng::MainThreadQueue::Get().Post(asObject, [] {});
            posted.fetch_add(1, std::memory_order_relaxed);
        }
    });

    // The main thread grows the slot table (each growth moves it) until the thread has converted
    // many times over, then frees everything again.
    std::vector<std::unique_ptr<Thing>> made;
    while (posted.load(std::memory_order_relaxed) < 2000 || made.size() < 20000) {
        if (made.size() < 200000)
            made.push_back(std::make_unique<Thing>());
        else
            std::this_thread::yield();  // a slow thread to start: wait for it, without growing on
    }
    stop = true;
    sdk.join();
    made.clear();

    // Every post is bound to the live view, so every one runs.
    EXPECT_EQ(eng::MainThreadQueue::Get().Drain(), posted.load());

    // A post bound to a view that died before the drain is dropped: the copied generation is checked
    // on the main thread.
    eng::Ref<eng::Object> stale = eng::Ref<Thing>(handle);
    view.reset();
    bool ran = false;
    std::thread([&] { eng::MainThreadQueue::Get().Post(stale, [&ran] { ran = true; }); }).join();
    EXPECT_EQ(eng::MainThreadQueue::Get().Drain(), 0);
    EXPECT_FALSE(ran);
    EXPECT_FALSE(stale);
}

}  // namespace
