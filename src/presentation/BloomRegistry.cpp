/*
 * Holds weak references to the glow objects and calls the subscribers after each add or remove.
 * Instance finds or creates the registry under a lock and returns null once shutdown has begun, a
 * state only ResetForNewRun ends. The handler list is never edited in place: a changed copy
 * replaces it atomically, so Raise can walk its snapshot while subscriptions change.
 */
#include "presentation/BloomRegistry.h"

#include <algorithm>

#include "engine/core/World.h"
#include "presentation/SelectiveBloom.h"

namespace lamplight {

std::weak_ptr<BloomRegistry> BloomRegistry::_instance;
std::atomic<bool> BloomRegistry::_shuttingDown{false};

// A local static is built on first use, so the lock is ready even for calls made during static
// initialization.
std::mutex& BloomRegistry::_lock() {
    static std::mutex m;
    return m;
}

BloomRegistry::BloomRegistry()
    : _glowObjects(std::make_unique<std::vector<std::weak_ptr<SelectiveBloom>>>()),
      _handlers(std::make_shared<const std::vector<Handler>>()) {}

BloomRegistry* BloomRegistry::Instance() {
    // The flag latches, so Instance keeps returning null after the quitting world is gone.
    if (engine::World* w = engine::World::Current(); w && w->quitting()) _shuttingDown = true;
    if (_shuttingDown) return nullptr;
    std::lock_guard guard(_lock());
    auto current = _instance.lock();
    // A destroyed registry can still be held by a reference, so an unexpired pointer alone is not
    // enough.
    if (!current || current->destroyed()) {
        current = nullptr;
        engine::World* world = engine::World::Current();
        if (!world) return nullptr;
        // A registry already in the world is adopted before a new one is made, which avoids a
        // second one with its own set.
        current = world->FindObjectOfType<BloomRegistry>();
        if (!current) {
            auto go = world->CreateObject("BloomRegistry (Singleton)");
            current = go->AddComponent<BloomRegistry>();
            world->DontDestroyOnLoad(go.get());
        }
        _instance = current;
    }
    return current.get();
}

void BloomRegistry::Add(SelectiveBloom* glow) {
    if (glow) {
        auto& set = *_glowObjects;
        // Expired entries yield null and so never match.
        bool present = std::any_of(set.begin(), set.end(), [&](auto& w) { return w.lock().get() == glow; });
        if (!present) set.push_back(glow->ref<SelectiveBloom>());
    }
    Raise();
}

void BloomRegistry::Remove(SelectiveBloom* glow) {
    // Also sweeps out entries whose object has died, whichever object is being removed.
    std::erase_if(*_glowObjects, [&](auto& w) {
        auto p = w.lock();
        return !p || p.get() == glow;
    });
    Raise();
}

std::vector<engine::Ref<SelectiveBloom>> BloomRegistry::Objects() const {
    // The returned references keep the objects alive while the caller works through them.
    std::vector<engine::Ref<SelectiveBloom>> out;
    out.reserve(_glowObjects->size());
    for (auto& w : *_glowObjects)
        if (auto p = w.lock()) out.push_back(std::move(p));
    return out;
}

void BloomRegistry::UpdateHandlers(const std::function<void(std::vector<Handler>&)>& edit) {
    HandlerList old = _handlers.load();
    for (;;) {
        auto next = std::make_shared<std::vector<Handler>>(*old);
        edit(*next);
        HandlerList frozen = std::move(next);
        // On failure old receives the current list and the edit runs again on a fresh copy, so an
        // edit must be repeatable. That is why Subscribe copies its handler into the list and does
        // not move it.
        if (_handlers.compare_exchange_weak(old, frozen)) return;
    }
}

void BloomRegistry::Subscribe(const void* owner, OnGlowObjectsChanged handler) {
    UpdateHandlers([&](std::vector<Handler>& list) { list.push_back({owner, handler}); });
}

void BloomRegistry::Unsubscribe(const void* owner) {
    UpdateHandlers([&](std::vector<Handler>& list) {
        // Removes the last subscription of that owner, as removing a delegate does.
        for (size_t i = list.size(); i-- > 0;)
            if (list[i].owner == owner) {
                list.erase(list.begin() + long(i));
                return;
            }
    });
}

void BloomRegistry::Raise() {
    // A handler that subscribes during these calls is first called at the next change; one removed
    // during them may still be called this time.
    HandlerList snapshot = _handlers.load();
    for (auto& h : *snapshot)
        if (h.fn) h.fn();
}

// Keeps late calls, such as a Remove during teardown, from creating a new registry.
void BloomRegistry::OnDestroy() { _shuttingDown = true; }

void BloomRegistry::OnApplicationQuit() { _shuttingDown = true; }

void BloomRegistry::ResetForNewRun() {
    std::lock_guard guard(_lock());
    _instance.reset();
    _shuttingDown = false;
}

}  // namespace lamplight
