/*
 * Collects weighted members and computes the world box around them on each request, with no
 * caching. Weight only decides whether a member counts; it does not scale its share of the box.
 */
#include "engine/render/TargetGroup.h"

namespace engine {

void Bounds::Encapsulate(Vec3 p) {
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void TargetGroup::AddMember(Ref<GameObject> transform, float weight, float radius) {
    members.push_back({std::move(transform), weight, radius});
}

std::optional<Bounds> TargetGroup::BoundingBox() const {
    std::optional<Bounds> box;
    for (auto& m : members) {
        if (!Present(m.transform) || m.weight <= 0) continue;
        Vec3 p = m.transform->position();
        Vec3 r{m.radius, m.radius, m.radius};
        // Seeded from a real corner, because a default box sits at the origin and would stretch
        // the result to include it. A lone member at x = 5 with radius 1 spans 4 to 6.
        if (!box) box = Bounds(p - r);
        box->Encapsulate(p - r);
        box->Encapsulate(p + r);
    }
    return box;
}

void TargetGroup::Member::Reflect(RecordBuilder<Member>& r) {
    r.field("transform", &Member::transform).field("weight", &Member::weight).field("radius", &Member::radius);
}

void TargetGroup::Reflect(TypeBuilder<TargetGroup>& t) { t.field("members", &TargetGroup::members); }

}  // namespace engine
