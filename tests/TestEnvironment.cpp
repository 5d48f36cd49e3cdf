// Linked into every test program: tests run headless whichever way they are started (ctest, by
// hand, under a debugger), and Mesa's own leaks at exit do not fail a sanitizer run.
#include <cstdlib>

namespace {
struct HeadlessEnvironment {
    HeadlessEnvironment() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
} const headlessEnvironment;
}  // namespace

// Mesa's GL driver (llvmpipe under the offscreen video driver) keeps a few allocations for the
// life of the process, some in modules unloaded before the leak check runs.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libdrm\n";
}
