/*
 * Edits the object tree, converts poses between local and world space, and tells the World when an
 * edit changes what is active. Tree edits compare activeInHierarchy() before and after the change
 * and call activate or deactivate only on a difference. World poses are not stored: they are
 * worked out from the parent chain on request, and the setters convert back to local values.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Registry.h"
#include "engine/core/World.h"

namespace engine {

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    bool wasActive = activeInHierarchy();
    activeSelf_ = active;
    // Advances the epoch so that the second activeInHierarchy() below does not return the answer
    // cached above.
    HierarchyChanged();
    if (!live_ || !world_ || destroyed_) return;
    bool nowActive = activeInHierarchy();
    // Switching on a child of an inactive parent leaves both answers false, so only its flag
    // changes.
    if (!wasActive && nowActive) world_->activate(*this);
    if (wasActive && !nowActive) world_->deactivate(*this);
}

void GameObject::attachChild(Ref<GameObject> child) { children_.push_back(std::move(child)); }

void GameObject::detachChild(GameObject* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const Ref<GameObject>& c) { return c.get() == child; });
    if (it != children_.end()) children_.erase(it);
}

void GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    if (parent == this || parent == parent_ || destroyed_) return;
    for (GameObject* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // The world pose is only needed when it is to stay.
    Vec3 wp, ws;
    Quat wr;
    if (worldPositionStays) {
        wp = position();
        wr = rotation();
        ws = lossyScale();
    }
    bool wasActive = activeInHierarchy();
    // Keeps the object alive while its old parent or the root list drops what may be the last
    // reference.
    Ref<GameObject> self = shared_from_this();
    if (parent_) parent_->detachChild(this);
    else if (world_ && live_) {
        auto& r = world_->roots_;
        r.erase(std::remove(r.begin(), r.end(), self), r.end());
    }
    // The new link must be in place before the pose is restored, since the setters convert against
    // parent_.
    setParentLink(parent);
    if (parent_) parent_->attachChild(self);
    else if (world_ && live_) world_->roots_.push_back(self);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // A world scale of 6 under a parent scale of 3 becomes 2; a zero parent axis cannot be
        // divided out, so the world value is stored as it is.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
    }
    if (world_ && live_) {
        bool nowActive = activeInHierarchy();
        if (!wasActive && nowActive) world_->activate(*this);
        if (wasActive && !nowActive) world_->deactivate(*this);
    }
}

// Searches each child's whole subtree before the next sibling, so a deep match can win over a
// later direct child.
GameObject* GameObject::Find(std::string_view childName) const {
    for (auto& c : children_) {
        if (c->name == childName) return c.get();
        if (auto* g = c->Find(childName)) return g;
    }
    return nullptr;
}

Vec3 GameObject::chainPosition() const {
    Vec3 p = localPosition_;
    // Each level scales, turns, then shifts: local x 1 under an unrotated parent at x 5 with scale
    // 2 ends at 7.
    for (const GameObject* g = parent_; g; g = g->parent_)
        p = g->localPosition_ + g->localRotation_ * Scale(g->localScale_, p);
    return p;
}

Quat GameObject::chainRotation() const {
    Quat q = localRotation_;
    for (const GameObject* g = parent_; g; g = g->parent_) q = g->localRotation_ * q;
    return q;
}

Vec3 GameObject::lossyScale() const {
    Vec3 s = localScale_;
    for (const GameObject* g = parent_; g; g = g->parent_) s = Scale(s, g->localScale_);
    return s;
}

void GameObject::SetPosition(Vec3 p) {
    if (!parent_) {
        localPosition_ = p;
        return;
    }
    // Undoes the parent's shift, turn and scale in that order: world x 7 under an unrotated parent
    // at 5 with scale 2 gives 1. An axis scaled to zero gets 0.
    Vec3 rel = parent_->rotation().inverse() * (p - parent_->position());
    Vec3 s = parent_->lossyScale();
    localPosition_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

void GameObject::SetRotation(Quat q) {
    localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q;
}

void GameObject::LookAt(Vec3 target, Vec3 up) {
    Vec3 f = (target - position()).normalized();
    if (f.length() < 1e-6f) return;
    Vec3 r = Cross(up, f).normalized();
    if (r.length() < 1e-6f) r = {1, 0, 0};
    Vec3 u = Cross(f, r);
    // Rotation whose columns are r, u, f (x, y, z axes), as a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x, m10 = r.y, m11 = u.y, m12 = f.y, m20 = r.z, m21 = u.z, m22 = f.z;
    float tr = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times a quaternion component that is well away from zero.
    // Looking along +z with the default up gives tr 3, s 4 and w 1.
    if (tr > 0) {
        float s = std::sqrt(tr + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    SetRotation(q.normalized());
}

Vec3 GameObject::TransformPoint(Vec3 local) const { return position() + rotation() * Scale(lossyScale(), local); }

Ref<Component> GameObject::AddComponent(Ref<Component> c) {
    c->object_ = shared_from_this();
    // Components from TypeInfo::Create() already carry their type; others are looked up by dynamic
    // type. An unregistered one keeps casts_ null, and ComponentCast then falls back to
    // dynamic_cast.
    if (!c->type_) {
        const Component& comp = *c;
        c->type_ = Registry::Get().Find(typeid(comp));
    }
    if (c->type_) c->casts_ = &c->type_->casts;
    components_.push_back(c);
    if (live_ && world_) world_->registerComponent(c);
    return c;
}

void GameObject::ReleaseTree() {
    // Each child clears only its own lists and parent link, so the list walked here stays intact.
    for (auto& ch : children_) ch->ReleaseTree();
    for (auto& c : components_)
        if (c->typeInfo()) c->typeInfo()->DropReferences(*c);
    components_.clear();
    children_.clear();
    setParentLink(nullptr);
}

World& Component::world() const { return *object_->world(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->live() && object_->activeInHierarchy();
}

void Component::SetEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // The flag is kept even when the world is not told, and isActiveAndEnabled() reads it once the
    // object is active.
    if (!object_ || !object_->live() || destroyed_ || !object_->activeInHierarchy()) return;
    if (e) object_->world()->enableComponent(*this);
    else object_->world()->disableComponent(*this);
}

RoutineHandle Component::StartRoutine(Routine r) { return world().StartRoutine(this, std::move(r)); }
void Component::StopAllRoutines() { world().StopRoutinesOf(this); }
void Component::Invoke(std::string_view op, double seconds) { world().Invoke(this, std::string(op), seconds); }

void Destroy(const Ref<GameObject>& go) { Destroy(go.get()); }
void Destroy(GameObject* go) {
    if (!go || go->destroyed() || !go->world()) return;
    go->world()->RequestDestroy(go);
}

}  // namespace engine
