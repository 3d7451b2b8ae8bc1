#pragma once
#include <vector>
// Particle systems and trails. Headless they keep their state; the renderer draws them.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

class ParticleSystem : public Component {
public:
    Color startColor{1, 1, 1, 1};
    float duration = 1.0f;
    int burst = 20;  // particles emitted by Play()
    float startSpeed = 2.0f;
    float startSize = 0.15f;
    float lifetime = 0.8f;
    float gravity = 0.0f;
    bool loop = false;
    bool playOnAwake = false;
    std::vector<Color> colors;  // when given, each particle takes one of them (alpha from startColor)
    bool overUI = false;        // drawn over the user interface, e.g. a celebration over a dimmed screen

    void Play();
    void Stop() { playing_ = false; }
    void Clear() {
        clearCount_++;
        playing_ = false;
    }
    bool isPlaying() const { return playing_; }
    int playCount() const { return playCount_; }
    int clearCount() const { return clearCount_; }
    double lastPlayTime() const { return lastPlay_; }
    void Awake() override;
    void Update() override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

private:
    bool playing_ = false;
    int playCount_ = 0, clearCount_ = 0;
    double lastPlay_ = -1;
};

class TrailRenderer : public Component {
public:
    Ref<Material> sharedMaterial;
    float time = 0.4f;  // seconds a point of the trail lives
    float width = 0.3f;
    Material& material();
    const Material* drawMaterial() const { return instance_ ? instance_.get() : sharedMaterial.get(); }
    static void Reflect(TypeBuilder<TrailRenderer>& t);

private:
    Ref<Material> instance_;
};

}  // namespace engine
