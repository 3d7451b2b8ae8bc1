#pragma once
// The set of glowing objects, created on first use and kept across scene changes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class SelectiveBloom;

// The registry's change event: raised after every add and every remove.
using OnGlowObjectsChanged = std::function<void()>;

class BloomRegistry : public engine::Component {
public:
    BloomRegistry();
    // The registry in use, created on first use; nullptr once shutting down.
    static BloomRegistry* Instance();

    // Both raise GlowObjectsChanged, also when the set did not change.
    void Add(SelectiveBloom* glow);
    void Remove(SelectiveBloom* glow);
    // The current members, in insertion order.
    std::vector<engine::Ref<SelectiveBloom>> Objects() const;

    // Handlers are told apart by their owner (one handler per owner).
    void Subscribe(const void* owner, OnGlowObjectsChanged handler);
    void Unsubscribe(const void* owner);

    void OnDestroy() override;
    static void OnApplicationQuit();
    static bool shuttingDown() { return _shuttingDown; }
    // Starts a new run: forgets the registry and the shut-down state (tests run many worlds).
    static void ResetForNewRun();
    static void Reflect(engine::TypeBuilder<BloomRegistry>&) {}

private:
    struct Handler {
        const void* owner;
        OnGlowObjectsChanged fn;
    };
    using HandlerList = std::shared_ptr<const std::vector<Handler>>;
    void Raise();
    void UpdateHandlers(const std::function<void(std::vector<Handler>&)>& edit);

    const std::unique_ptr<std::vector<std::weak_ptr<SelectiveBloom>>> _glowObjects;
    std::atomic<HandlerList> _handlers;

    static std::weak_ptr<BloomRegistry> _instance;
    static std::mutex& _lock();
    static std::atomic<bool> _shuttingDown;
};

}  // namespace lamplight
