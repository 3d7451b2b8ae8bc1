#pragma once
// Scene objects and components.
//
// Presence: a requested destruction takes effect at the end of the frame. Afterwards the
// object is absent: references to it (Ref<T>) keep its memory alive, so its plain fields
// stay readable, and Present(ref) is false. Destroying an object destroys its children.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Routine.h"

namespace engine {

class World;
class GameObject;
class Component;
struct TypeInfo;

template <class T>
using Ref = std::shared_ptr<T>;

namespace detail {
// Remembered answers of casts from one registered component type, by target type:
// 0 not asked yet, 1 the cast succeeds, -1 it fails. Casts of components to their kinds
// run in every search and every frame; the answer depends on the types alone.
struct CastAnswers {
    std::vector<signed char> bySlot;
};
size_t NewCastSlot();
template <class T>
size_t CastSlot() {
    static const size_t slot = NewCastSlot();
    return slot;
}
}  // namespace detail

class Component;
// dynamic_cast<T*>(c), answered from the component type's remembered answers when it is
// a registered type.
template <class T>
T* ComponentCast(Component* c);

// Not nothing and not destroyed.
template <class T>
bool Present(const Ref<T>& r) {
    return r && !r->destroyed();
}
template <class T>
bool Present(const T* r) {
    return r && !r->destroyed();
}

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name = "GameObject") : name(std::move(name)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;
    ~GameObject();

    std::string name;
    std::string id;  // scene-file id used by references; may be empty

    World* world() const { return world_; }
    bool destroyed() const { return destroyed_; }
    // Live objects take part in frames; template objects and staged scene objects do not.
    bool live() const { return live_; }

    // Hierarchy.
    GameObject* parent() const { return parent_; }
    const std::vector<Ref<GameObject>>& children() const { return children_; }
    // Re-parents; with worldPositionStays the world pose is kept. nullptr means the scene root.
    void SetParent(GameObject* parent, bool worldPositionStays = true);
    GameObject* Find(std::string_view childName) const;  // direct or deeper child by name

    // Active state. Whether the object and all its ancestors are active is remembered until
    // any object anywhere is activated, deactivated or re-parented: frames ask it of every
    // updated component, and the hierarchy rarely changes between frames.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const {
        const uint64_t now = HierarchyVersion();
        if (activeEpoch_ != now) {
            activeCached_ = true;
            for (const GameObject* g = this; g; g = g->parent_)
                if (!g->activeSelf_) {
                    activeCached_ = false;
                    break;
                }
            activeEpoch_ = now;
        }
        return activeCached_;
    }
    void SetActive(bool active);
    // Changes whenever any object's active flag or parent changes: what was found active
    // in the hierarchy stays so while it holds.
    static uint64_t HierarchyVersion() { return hierarchyEpoch_.load(std::memory_order_relaxed); }

    // Transform (local values are relative to the parent).
    Vec3 localPosition() const { return localPosition_; }
    Quat localRotation() const { return localRotation_; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void SetLocalEulerAngles(Vec3 e) { localRotation_ = Quat::Euler(e); }

    Vec3 position() const { return parent_ ? chainPosition() : localPosition_; }
    Quat rotation() const { return parent_ ? chainRotation() : localRotation_; }
    Vec3 lossyScale() const;
    void SetPosition(Vec3 p);
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void SetEulerAngles(Vec3 e) { SetRotation(Quat::Euler(e)); }
    // Turns about one of the object's own axes.
    void RotateLocal(Vec3 axis, float degrees) { localRotation_ = localRotation_ * Quat::AngleAxis(degrees, axis); }
    void LookAt(Vec3 worldPoint, Vec3 up = {0, 1, 0});
    Vec3 TransformPoint(Vec3 local) const;
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }

    // Components.
    const std::vector<Ref<Component>>& components() const { return components_; }
    template <class T, class... A>
    Ref<T> AddComponent(A&&... args);
    Ref<Component> AddComponent(Ref<Component> c);
    template <class T>
    Ref<T> GetComponent() const;
    // GetComponent without a reference to hold, for the lookups every frame makes: valid
    // while the component stays on the object.
    template <class T>
    T* FindComponent() const;
    // On this object or below it, depth first; inactive objects only with includeInactive.
    template <class T>
    Ref<T> GetComponentInChildren(bool includeInactive = false) const;
    // On this object or its ancestors.
    template <class T>
    Ref<T> GetComponentInParent() const;
    template <class T>
    void GetComponentsInChildren(std::vector<Ref<T>>& out, bool includeInactive = false) const;

    Ref<GameObject> ref() { return shared_from_this(); }
    // For trees that never went live (templates, staged scenes): releases the references
    // its components hold and the links between objects and components, so nothing keeps
    // a cycle alive once the last outside reference goes.
    void ReleaseTree();

private:
    friend class World;
    friend class Component;
    World* world_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<Ref<GameObject>> children_;
    std::vector<Ref<Component>> components_;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    bool activeSelf_ = true;
    bool live_ = false;
    bool destroyed_ = false;
    bool destroyRequested_ = false;
    // The remembered activeInHierarchy and the hierarchy epoch it was taken in (0: never).
    mutable uint64_t activeEpoch_ = 0;
    mutable bool activeCached_ = false;
    // Advanced by every change of an object's active flag or parent, so every remembered
    // answer goes stale at once. Atomic so that worlds on separate threads stay apart.
    static inline std::atomic<uint64_t> hierarchyEpoch_{1};
    static void HierarchyChanged() { hierarchyEpoch_.fetch_add(1, std::memory_order_relaxed); }
    // Every write of parent_ goes through here.
    void setParentLink(GameObject* parent) {
        parent_ = parent;
        HierarchyChanged();
    }
    void attachChild(Ref<GameObject> child);
    void detachChild(GameObject* child);
    // The world pose of an object below the root, from its parent chain.
    Vec3 chainPosition() const;
    Quat chainRotation() const;
};

class Component : public std::enable_shared_from_this<Component> {
public:
    Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    // Callbacks, called by the world; see World::Frame for the order.
    virtual void Awake() {}     // at creation (when the object is first active)
    virtual void OnEnable() {}  // when enabled (after Awake, and on every re-enable)
    virtual void Start() {}     // once, before the first frame's update
    // Each frame. A type that keeps these empty defaults is never called for them (NoteDefaults).
    virtual void Update() {}
    virtual void LateUpdate() {}   // each frame, after all per-frame updates
    virtual void OnDisable() {}    // when disabled or its object deactivated
    virtual void OnDestroy() {}    // when the destruction takes effect
    virtual void OnMouseDown() {}  // a press of the primary pointer on this object's collider

    GameObject& gameObject() const { return *object_; }
    Ref<GameObject> gameObjectRef() const { return object_; }
    World& world() const;
    bool destroyed() const { return destroyed_; }
    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    // Enabled, started-able and on an active object.
    bool isActiveAndEnabled() const;

    template <class T>
    Ref<T> GetComponent() const {
        return object_->GetComponent<T>();
    }
    template <class T>
    Ref<T> ref() {
        return std::static_pointer_cast<T>(shared_from_this());
    }

    // Routines owned by this component.
    RoutineHandle StartRoutine(Routine r);
    void StopAllRoutines();
    // Calls the registered operation `name` after `seconds` of game time.
    void Invoke(std::string_view op, double seconds);
    // The registered type of the component (set by the registry's factory).
    const TypeInfo* typeInfo() const { return type_; }
    // Marks a new component of type T whose Update or LateUpdate is the empty default, so the
    // world leaves it out of those passes from the start, even while its object is inactive.
    template <class T>
    static void NoteDefaults(Component& c) {
        c.noUpdate_ = std::is_same_v<decltype(&T::Update), void (Component::*)()>;
        c.noLateUpdate_ = std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    }

private:
    friend class World;
    friend class GameObject;
    friend struct TypeInfo;
    Ref<GameObject> object_;
    const TypeInfo* type_ = nullptr;
    detail::CastAnswers* casts_ = nullptr;  // the registered type's, when type_ is set
    template <class T>
    friend T* ComponentCast(Component* c);
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable ran without a matching OnDisable
    bool destroyed_ = false;
    bool startedRoutines_ = false;  // lets destruction skip the routine scan
    bool noUpdate_ = false;         // Update is the empty default
    bool noLateUpdate_ = false;     // LateUpdate is the empty default
};

// Requests destruction at the end of the frame (no effect on nothing or absent objects).
void Destroy(const Ref<GameObject>& go);
void Destroy(GameObject* go);

template <class T, class... A>
Ref<T> GameObject::AddComponent(A&&... args) {
    auto c = std::make_shared<T>(std::forward<A>(args)...);
    Component::NoteDefaults<T>(*c);
    AddComponent(c);
    return c;
}

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        if (c && c->casts_) {
            auto& answers = c->casts_->bySlot;
            const size_t slot = detail::CastSlot<T>();
            if (slot < answers.size() && answers[slot] != 0) return answers[slot] > 0 ? static_cast<T*>(c) : nullptr;
            T* t = dynamic_cast<T*>(c);
            if (slot >= answers.size()) answers.resize(slot + 1, 0);
            answers[slot] = t ? 1 : -1;
            return t;
        }
    }
    return dynamic_cast<T*>(c);
}

template <class T>
Ref<T> GameObject::GetComponent() const {
    for (auto& c : components_)
        if (T* t = ComponentCast<T>(c.get())) return Ref<T>(c, t);
    return nullptr;
}

template <class T>
T* GameObject::FindComponent() const {
    for (auto& c : components_)
        if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
}

template <class T>
Ref<T> GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return nullptr;
    if (auto t = GetComponent<T>()) return t;
    for (auto& ch : children_) {
        if (!includeInactive && !ch->activeSelf_) continue;
        if (auto t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
void GameObject::GetComponentsInChildren(std::vector<Ref<T>>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy()) return;
    for (auto& c : components_)
        if (T* t = ComponentCast<T>(c.get())) out.push_back(Ref<T>(c, t));
    for (auto& ch : children_)
        if (includeInactive || ch->activeSelf_) ch->GetComponentsInChildren<T>(out, includeInactive);
}

template <class T>
Ref<T> GameObject::GetComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent_)
        if (auto t = g->GetComponent<T>()) return t;
    return nullptr;
}

}  // namespace engine
