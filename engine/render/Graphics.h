#pragma once
// Render targets, shaders found by name, blits and the backend that carries them out.
// A backend is current only while a frame renders; outside of that (and headless) a
// do-nothing backend hands out target descriptors so components can still run.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace engine {

class Material;
class MeshRenderer;
class World;
class Camera;

enum class FilterMode { Point, Bilinear };

// An off-screen colour target (with an optional depth buffer). nullptr stands for the screen.
struct RenderTexture {
    int width = 0, height = 0;
    int depth = 0;  // depth bits, 0 for none
    FilterMode filter = FilterMode::Bilinear;
    unsigned handle = 0;  // backend's id (GL framebuffer slot); 0 for the dummy
    bool inUse = false;
    // Stands for the screen itself: the scene was drawn straight onto it, so an image effect
    // given it as its source works in place (its copy of the frame has nothing to do).
    bool isScreen = false;

    // A target from the current backend's pool; give it back with ReleaseTemporary.
    static RenderTexture* GetTemporary(int width, int height, int depth = 0, FilterMode filter = FilterMode::Bilinear);
    static void ReleaseTemporary(RenderTexture* rt);
};

// A shader program known by name: its passes are drawn by the backend.
struct Shader {
    std::string name;
    int passCount = 1;
    // Built-in shaders: "Custom/Lit", "Custom/Unlit", "Custom/Emission", "Custom/Bloom".
    static const Shader* Find(const std::string& name);
    // Stable small integer for a property name ("_GlowMap").
    static int PropertyToID(const std::string& name);
    static const std::string& PropertyName(int id);
};

// What a frame renderer needs from the graphics device.
class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    RenderTexture* AcquireTemporary(int w, int h, int depth, FilterMode filter);
    void ReleaseTemporary(RenderTexture* rt);

    virtual void SetRenderTarget(RenderTexture* rt) = 0;  // nullptr: the screen
    virtual void Clear(bool depth, bool color, Color c) = 0;
    virtual void DrawRenderer(const MeshRenderer& r, const Material& m, int submesh, int pass) = 0;
    virtual void SetGlobalTexture(int nameId, RenderTexture* rt) = 0;
    virtual void Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) = 0;
    // Draws the scene's renderers, sprites and effects as the camera sees them.
    virtual void DrawScene(World& world, const Camera& cam, int targetW, int targetH) = 0;
    // Draws the user interface over the screen.
    virtual void DrawUI(World& world) = 0;
    // True when the scene can be drawn at full scale on the screen (a screen with a depth
    // buffer, or the backend's own multisampled stand-in resolved onto it by the copy that
    // follows): the image effects then work in place, sparing a full-size target and a copy.
    virtual bool ScreenTakesScene() const { return false; }

protected:
    // Gives a new target its device resources; the pool keeps it for reuse.
    virtual void CreateTarget(RenderTexture&) {}
    std::vector<std::unique_ptr<RenderTexture>> pool_;
};

class Graphics {
public:
    // Copies src to dst through a pass of the material (or plainly without one).
    static void Blit(RenderTexture* src, RenderTexture* dst, const Material* mat = nullptr, int pass = -1);
    static RenderBackend& Current();
    // Makes a backend current for the duration of a frame (nullptr: the do-nothing one).
    static void SetCurrent(RenderBackend* b);
};

// A component on a camera's object that post-processes the rendered image.
class ImageEffect {
public:
    virtual ~ImageEffect() = default;
    virtual void OnRenderImage(RenderTexture* src, RenderTexture* dst) = 0;
};

}  // namespace engine
