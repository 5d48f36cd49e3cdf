#pragma once
// The process's live heap, for the soak's leak check: the bytes malloc has handed out and not yet
// had back. Only the C library's own allocator knows this cheaply; under a sanitizer (which
// replaces malloc) or on a C library without the figure there is none.
#include <cstddef>
#include <optional>

namespace eng {

std::optional<size_t> LiveHeapBytes();

}  // namespace eng
