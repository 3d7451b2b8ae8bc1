/*
 * Keeps the playing state of particle systems and gives each trail its own material on demand.
 * Play stamps the world time, and Update compares against it to end a run that does not loop.
 */
#include "engine/render/Effects.h"

#include "engine/core/World.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    ++playCount_;
    lastPlay_ = world().time.time;
}

void ParticleSystem::Awake() {
    if (playOnAwake) Play();
}

void ParticleSystem::Update() {
    // Waits for the last particles too: with duration 1.0 and lifetime 0.8, playing ends after 1.8
    // seconds. Another Play restarts the wait.
    if (playing_ && !loop && world().time.time - lastPlay_ > double(duration + lifetime)) playing_ = false;
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.field("startColor", &ParticleSystem::startColor)
        .field("duration", &ParticleSystem::duration)
        .field("burst", &ParticleSystem::burst)
        .field("startSpeed", &ParticleSystem::startSpeed)
        .field("startSize", &ParticleSystem::startSize)
        .field("lifetime", &ParticleSystem::lifetime)
        .field("gravity", &ParticleSystem::gravity)
        .field("loop", &ParticleSystem::loop)
        .field("playOnAwake", &ParticleSystem::playOnAwake)
        .field("colors", &ParticleSystem::colors)
        .field("overUI", &ParticleSystem::overUI);
}

Material& TrailRenderer::material() {
    // Copied on first access so that edits leave the shared material alone; later changes to
    // sharedMaterial no longer reach this trail.
    if (!instance_) instance_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
    return *instance_;
}

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.field("material", &TrailRenderer::sharedMaterial)
        .field("time", &TrailRenderer::time)
        .field("width", &TrailRenderer::width);
}

}  // namespace engine
