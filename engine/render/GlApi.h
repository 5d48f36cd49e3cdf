#pragma once
// The OpenGL ES 3.0 entry points. The desktop and phone builds load them through libepoxy; the
// browser's WebGL 2 is the same API, declared by emscripten's own GLES 3 header.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
