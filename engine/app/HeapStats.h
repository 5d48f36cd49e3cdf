#pragma once
// The process's live heap, for the soak's leak check: the bytes malloc has handed out and not yet
// had back. Only the C library's own allocator knows this cheaply; under a sanitizer (which
// replaces malloc) or on a C library without the figure there is none.
#include <cstddef>
#include <optional>
#include <string>

namespace eng {

std::optional<size_t> LiveHeapBytes();

// When to sample the heap at the same point of every scene's life: a few frames after the scene
// was loaded on its own (replacing the others). The screens differ by tens of megabytes (the
// play screen's render targets and art against the start page's), so samples taken every few
// seconds mostly tell which screen was up; samples from the same point of the same scene differ
// only by what outlived the scenes in between, which is what a leak is.
class SceneHeapSampler {
public:
    // By then the frames in flight drew only this scene, so the driver holds nothing of the last.
    static constexpr long long kSettleFrames = 3;
    // A scene `name` was loaded during frame `frame`; a sample still due for an earlier one is
    // dropped (that scene is gone).
    void SceneLoaded(std::string name, long long frame);
    // The scene whose sample is due now that frame `frame` is presented, once; none otherwise.
    std::optional<std::string> Due(long long frame);

private:
    std::string scene_;
    long long loadedAt_ = -1;  // -1: no sample due
};

}  // namespace eng
