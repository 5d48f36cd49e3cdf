#pragma once
// What a test needs from the machine or the build (a GL context, the generated assets): where it
// is missing the test fails, so a run never passes by skipping what it was meant to check. A
// developer without them sets BAR_ALLOW_SKIP=1 to skip such tests instead.
//
//   BAR_NEED(gl.Ok()) << SDL_GetError();
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace testutil {
inline bool SkipAllowed() {
    const char* v = std::getenv("BAR_ALLOW_SKIP");
    return v != nullptr && std::string_view(v) == "1";
}
}  // namespace testutil

// One message, reported as a skip or as a fatal failure; a streamed text is appended to it.
#define BAR_NEED(condition)                                                                    \
    if (condition) {                                                                           \
    } else                                                                                     \
        return GTEST_MESSAGE_AT_(__FILE__, __LINE__,                                           \
                                 ::testutil::SkipAllowed() ? "missing (" #condition "): "      \
                                                           : "missing (" #condition            \
                                                             "; BAR_ALLOW_SKIP=1 skips it): ", \
                                 ::testutil::SkipAllowed() ? ::testing::TestPartResult::kSkip  \
                                                           : ::testing::TestPartResult::kFatalFailure)
