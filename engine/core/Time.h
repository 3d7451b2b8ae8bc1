#pragma once
// Frame time. Game time is scaled by timeScale (nothing on game time moves at scale 0);
// real time is not. The world advances both once per frame, before any callback runs.
namespace engine {

struct Time {
    float deltaTime = 0;          // game seconds of this frame (scaled)
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    double time = 0;           // game seconds since start-up
    double realtime = 0;       // real seconds since start-up
    double sceneLoadTime = 0;  // game time at which the active scene was loaded
    long frameCount = 0;
    int targetFrameRate = -1;
    double timeSinceLevelLoad() const { return time - sceneLoadTime; }
};

}  // namespace engine
