#include "engine/app/HeapStats.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <utility>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BAR_MALLOC_REPLACED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define BAR_MALLOC_REPLACED 1
#endif
#endif

namespace eng {

std::optional<size_t> LiveHeapBytes() {
#if defined(BAR_MALLOC_REPLACED)
    // The sanitizer's allocator answers mallinfo with zeros, which would read as a flat heap.
    return std::nullopt;
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    // In use by the program: the chunks handed out in every arena plus the large blocks mapped on
    // their own.
    struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return std::nullopt;
#endif
}

void SceneHeapSampler::SceneLoaded(std::string name, long long frame) {
    scene_ = std::move(name);
    loadedAt_ = frame;
}

std::optional<std::string> SceneHeapSampler::Due(long long frame) {
    if (loadedAt_ < 0 || frame < loadedAt_ + kSettleFrames) return std::nullopt;
    loadedAt_ = -1;
    return scene_;
}

}  // namespace eng
