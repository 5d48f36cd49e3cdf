// Linked into every test program: tests run headless whichever way they are started (ctest, by
// hand, under a debugger). Mesa's own leaks at exit are forgiven by cmake/DriverLeaks.cpp, which
// sanitizer builds link into the game as well.
#include <cstdlib>

namespace {
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
} const headlessEnvironment;
}  // namespace
