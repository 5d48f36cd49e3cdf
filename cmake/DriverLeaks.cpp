// Linked into every program of a sanitizer build (the tests and the game itself): Mesa's GL driver
// (llvmpipe under the offscreen video driver) keeps a few allocations for the life of the process,
// some in modules unloaded before the leak check runs. Only those are forgiven; a leak of ours
// still fails the run.
#include <dlfcn.h>
#include <link.h>

#include <cstring>

// The leak checker's stop-the-world tracer walks the dynamic TLS blocks it saw handed out through
// __tls_get_addr. With this toolchain and glibc that record goes stale once the driver's threads
// come and go (a range like 0x200f-0x1800003111), and the tracer dies on it with SIGSEGV in about
// one run in twelve, failing a test that passed. Our own thread_local data is static TLS, which is
// still scanned, so only the driver's dynamic TLS goes unwatched; its leaks are forgiven below anyway.
extern "C" const char* __asan_default_options() {
    return "intercept_tls_get_addr=0";
}

extern "C" const char* __lsan_default_suppressions() {
    return "leak:libEGL_mesa\nleak:libgallium\nleak:swrast_dri\nleak:libLLVM\nleak:libglapi\nleak:libdrm\n";
}

// Keeps the driver's libraries mapped until exit, so what they keep is reported under their own
// names (matched above) instead of as frames of an unloaded module. Called once a GL context exists.
extern "C" void bar_pin_driver_libraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            const char* name = info->dlpi_name;
            if (name && *name &&
                (std::strstr(name, "mesa") || std::strstr(name, "dri") || std::strstr(name, "gallium") ||
                 std::strstr(name, "LLVM") || std::strstr(name, "glapi") || std::strstr(name, "EGL")))
                dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
