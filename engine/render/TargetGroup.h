#pragma once
// A weighted group of scene objects that a virtual camera keeps in view; the group stands
// for the axis-aligned box around its members.
#include <optional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

// An axis-aligned box; a box made from one point has zero size.
struct Bounds {
    Vec3 min{}, max{};
    Bounds() = default;
    explicit Bounds(Vec3 p) : min(p), max(p) {}
    void Encapsulate(Vec3 p);
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
};

class TargetGroup : public Component {
public:
    struct Member {
        Ref<GameObject> transform;
        float weight = 1;
        float radius = 0;  // the member counts as a sphere of this radius around its position
        static void Reflect(RecordBuilder<Member>& r);
    };
    std::vector<Member> members;

    void ClearMembers() { members.clear(); }
    // Appends a member (members keep the order they were added in).
    void AddMember(Ref<GameObject> transform, float weight, float radius);
    // The box around the present members of positive weight; nothing when there are none.
    std::optional<Bounds> BoundingBox() const;

    static void Reflect(TypeBuilder<TargetGroup>& t);
};

}  // namespace engine
