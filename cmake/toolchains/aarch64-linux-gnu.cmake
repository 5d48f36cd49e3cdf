# Cross-build for 64-bit ARM Linux, the processor phones have, on an x86-64 Debian machine with the
# arm64 multiarch packages (scripts/arm64 installs them): Debian's cross compiler, the :arm64
# libraries in /usr/lib/aarch64-linux-gnu, and qemu-user to run what the build produces (the sound
# generator, test discovery, the tests).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# Multiarch keeps both architectures under /usr, so there is no sysroot: CMake's search for
# libraries and packages already prefers /usr/lib/aarch64-linux-gnu once the architecture is
# known, and pkg-config is pointed at the arm64 .pc files only.
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")

# No -L: with it qemu takes the loader from /usr/aarch64-linux-gnu, which does not match the
# multiarch libc the programs link and hangs at the first thread join. Without it the programs use
# /lib/ld-linux-aarch64.so.1, the multiarch loader.
find_program(BAR_QEMU_AARCH64 qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${BAR_QEMU_AARCH64}")
