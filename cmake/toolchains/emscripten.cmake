# The web build: Debian's emscripten, with the libraries scripts/web builds from Debian's source
# packages into the user's cache (one prefix per package and version, listed in prefixes.txt).
# Programs the build runs (test discovery, the tests) run under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

if(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
  set(BAR_WEB_CACHE "$ENV{XDG_CACHE_HOME}/cocktailbar-web")
else()
  set(BAR_WEB_CACHE "$ENV{HOME}/.cache/cocktailbar-web")
endif()
if(NOT EXISTS "${BAR_WEB_CACHE}/prefixes.txt")
  message(FATAL_ERROR "${BAR_WEB_CACHE}/prefixes.txt is missing: run scripts/web deps first")
endif()
file(STRINGS "${BAR_WEB_CACHE}/prefixes.txt" BAR_WEB_PREFIXES)
list(APPEND CMAKE_FIND_ROOT_PATH ${BAR_WEB_PREFIXES})
# emscripten's own SDL2 package would fetch its port; the one built from Debian's source is used.
foreach(p IN LISTS BAR_WEB_PREFIXES)
  if(EXISTS "${p}/lib/cmake/SDL2/SDL2Config.cmake")
    set(SDL2_DIR "${p}/lib/cmake/SDL2" CACHE PATH "" FORCE)
  endif()
endforeach()
list(APPEND CMAKE_PREFIX_PATH ${BAR_WEB_PREFIXES})
# pkg-config files come from the same prefixes only, never from the machine's; every library is
# static, so what a library links privately (libsndfile's codecs) is linked too.
set(PKG_CONFIG_ARGN --static)
set(ENV{PKG_CONFIG_LIBDIR} "")
foreach(p IN LISTS BAR_WEB_PREFIXES)
  set(ENV{PKG_CONFIG_LIBDIR} "$ENV{PKG_CONFIG_LIBDIR}:${p}/lib/pkgconfig:${p}/share/pkgconfig")
endforeach()

# This node's fetch() breaks the loader of this emscripten; node's own modules are Debian's.
set(CMAKE_CROSSCOMPILING_EMULATOR "/usr/bin/node;--no-experimental-fetch" CACHE FILEPATH "" FORCE)
set(ENV{NODE_PATH} "/usr/share/nodejs")

# The standard <coroutine>, which the bundled C++ library lacks.
set(BAR_WEB_COMPAT_INCLUDE "${CMAKE_CURRENT_LIST_DIR}/../web/include")
