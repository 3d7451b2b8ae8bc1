#pragma once
// The order of one rendered frame, shared by the GL renderer and the dummy one:
//   1. the main camera's command lists (before-lighting point) run into their own targets
//   2. the scene is drawn into the camera's target (an off-screen one when image effects
//      follow or the render scale is below 1, else the screen; at full scale, still the
//      screen when the backend's screen takes the scene, then "copied" onto itself)
//   3. image effects on the camera's object run in component order, the last onto the screen
//      (in place when the scene is already there)
//   4. the user interface is drawn over the screen
#include <array>

#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"

namespace engine {

class World;

struct FrameSettings {
    bool imageEffects = true;  // command lists and image passes
    float renderScale = 1.0f;  // of the 3D scene, the UI is always at full size
};

// Lowest of several quality levels: no glow, scene at 3/4 size. A world with a single
// quality level renders at full quality.
FrameSettings SettingsForQuality(const World& w);

class FrameRenderer {
public:
    void Render(World& w, RenderBackend& backend, const FrameSettings& s);

private:
    CommandTargets targets_;
    RenderTexture screenView_;  // the screen as an effect's source
};

}  // namespace engine
