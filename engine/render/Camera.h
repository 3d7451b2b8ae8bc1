#pragma once
// A perspective camera looking along its forward (+z) axis.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

class CommandBuffer;
// Points of a camera's frame at which attached command lists run.
enum class CameraEvent { BeforeLighting };

// How a camera maps world points to pixels at one moment: WorldToScreenPoint without taking
// the camera's pose and lens again for every point. Valid while the camera, its object's
// world pose and the screen size stay as they were when it was taken.
struct ScreenProjection {
    Vec3 eye;
    Quat toView;    // world to the camera's axes
    float tanHalf;  // tangent of half the vertical field of view
    float aspect;
    float width, height;  // the screen in pixels
    Vec3 Project(Vec3 world) const;
};

class Camera : public Component {
public:
    float fieldOfView = 40.0f;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 200.0f;
    Color clearColor{0.1f, 0.1f, 0.15f, 1};
    bool isMain = true;

    // Pixels (origin bottom left) to viewport units (0..1 across the screen).
    Vec2 ScreenToViewportPoint(Vec2 pixels) const;
    // World point to pixels; z of the result is the distance along the view axis.
    Vec3 WorldToScreenPoint(Vec3 world) const { return Projection().Project(world); }
    ScreenProjection Projection() const;
    // A ray from the camera through a pixel: origin and unit direction.
    void ScreenPointToRay(Vec2 pixels, Vec3& origin, Vec3& dir) const;
    float aspect() const;
    // Command lists replayed every frame at the given point, in the order attached.
    void AddCommandBuffer(CameraEvent evt, const Ref<CommandBuffer>& buf);
    void RemoveCommandBuffer(CameraEvent evt, const Ref<CommandBuffer>& buf);
    const std::vector<Ref<CommandBuffer>>& commandBuffers(CameraEvent) const { return beforeLighting_; }
    static void Reflect(TypeBuilder<Camera>& t);

private:
    std::vector<Ref<CommandBuffer>> beforeLighting_;
    // tan of half the field of view, remembered for the field of view it was taken at.
    float tanHalf() const;
    mutable float tanFov_ = 0, tanHalf_ = 0;
};

// A box collider for presses, centred on the object in its local frame.
class BoxCollider : public Component {
public:
    Vec3 center{0, 0, 0};
    Vec3 size{1, 1, 1};
    // Distance along the ray to the box, or a negative value if the ray misses it.
    float Raycast(Vec3 origin, Vec3 dir) const;
    static void Reflect(TypeBuilder<BoxCollider>& t);
};

}  // namespace engine
