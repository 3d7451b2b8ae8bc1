#pragma once
// GLSL ES 3.00 sources of the built-in shaders.
#include <string>

namespace engine::gl::shaders {

// The source with "#define NAME" put after its version line.
std::string WithDefine(const char* source, const char* name);

extern const char* const kLitVertex;    // instanced meshes: model, colour, emission per instance
extern const char* const kLitFragment;  // one directional light, soft ambient, emission
extern const char* const kGlowVertex;   // "Custom/Emission": one renderer into the glow map
extern const char* const kGlowFragment;
extern const char* const kFxVertex;  // sprites, particles, trails (world-space vertices)
extern const char* const kFxFragment;
extern const char* const kBlitVertex;         // full-screen triangle
extern const char* const kCopyFragment;       // plain copy; "Custom/Bloom" pass 2
extern const char* const kBloomDownFragment;  // pass 0: glow map to a quarter
extern const char* const kBloomBlurFragment;  // pass 1: soft blur at a quarter
extern const char* const kBloomAddFragment;   // pass 3: halo over the frame
extern const char* const kUIVertex;           // user interface in pixels
extern const char* const kUIFragment;         // rounded rects, circles, brush strokes, SDF text

}  // namespace engine::gl::shaders
