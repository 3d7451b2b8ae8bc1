#pragma once
// The OpenGL ES 3.0 / WebGL 2 API, for the renderer's sources only.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GLES3/gl3.h>
#endif
