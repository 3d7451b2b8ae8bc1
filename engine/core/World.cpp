/*
 * Keeps the live object tree, runs component callbacks and routines frame by frame, and swaps
 * scenes. A component joins through registerComponent or goLive, which list it and may wake and
 * enable it; enableComponent queues it for runStarts, and only started components are updated.
 * Destruction marks components and detaches objects at once, but the component lists are swept
 * only in compact, at the end of Frame, so loops by index stay valid while callbacks create and
 * destroy. Scene loads build their objects aside and hand them to goLiveScene once the old roots
 * are gone.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"

namespace engine {
namespace {
World* gCurrent = nullptr;

}  // namespace

World::World() { gCurrent = this; }

// quitting_ is set first so that callbacks run by the teardown can see it. The processDestroys
// call takes the requests those callbacks make. Destroying components ends the routines they own,
// so the last loop is for routines with no owner.
World::~World() {
    quitting_ = true;
    DestroyAll(false);
    processDestroys();
    if (scene_) ReleaseScene(*scene_);
    scene_.reset();
    if (pendingLoad_ && pendingLoad_->staged) ReleaseScene(*pendingLoad_->staged);
    for (auto& s : routines_) s->destroyFrame();
    routines_.clear();
    if (gCurrent == this) gCurrent = nullptr;
}

World* World::Current() { return gCurrent; }

// The object is live from the start and has no components yet, so there is nothing for goLive to
// do. Either the parent's child list or roots_ holds it from here on.
Ref<GameObject> World::CreateObject(std::string name, GameObject* parent) {
    auto go = std::make_shared<GameObject>(std::move(name));
    go->world_ = this;
    go->live_ = true;
    if (parent) {
        go->setParentLink(parent);
        parent->attachChild(go);
    } else {
        roots_.push_back(go);
    }
    return go;
}

namespace {
// Builds the copy aside: world_ and live_ are left for goLive to set, and fields are not copied
// yet. Each source and its copy are noted in map, which the caller needs to redirect references.
Ref<GameObject> CloneTree(const GameObject& src, World* world, RefMap& map) {
    auto go = std::make_shared<GameObject>(src.name);
    go->id = src.id;
    go->SetLocalPosition(src.localPosition());
    go->SetLocalRotation(src.localRotation());
    go->SetLocalScale(src.localScale());
    map.objects.emplace_back(&src, go);
    for (auto& c : src.components()) {
        // Without type info there is no way to create a copy, so the component is left out and the
        // rest of the tree is still cloned.
        if (!c->typeInfo()) {
            Log::Error("Cannot copy an unregistered component on " + src.name);
            continue;
        }
        auto copy = c->typeInfo()->Create();
        copy->SetEnabled(c->enabled());
        go->AddComponent(copy);
        map.components.emplace_back(c.get(), copy);
    }
    for (auto& ch : src.children()) {
        auto cc = CloneTree(*ch, world, map);
        cc->SetActive(ch->activeSelf());
        cc->SetParent(go.get(), false);
    }
    return go;
}
}  // namespace

Ref<GameObject> World::Instantiate(const Ref<GameObject>& original, GameObject* parent) {
    if (!original) return nullptr;
    RefMap map;
    map.objects.reserve(8);  // templates are small trees: no regrowth for the usual ones
    map.components.reserve(8);
    auto copy = CloneTree(*original, this, map);
    copy->SetActive(original->activeSelf());
    // Fields wait until the whole tree is cloned, because a component on the root may refer to the
    // last child, whose copy must already be in map.
    for (auto& [src, dst] : map.components) src->typeInfo()->CopyFields(*src, *dst, map);
    // The copy is linked into the tree before goLive, so its Awake callbacks already see their
    // parent.
    copy->setParentLink(parent);
    if (parent) parent->attachChild(copy);
    else roots_.push_back(copy);
    goLive(*copy, parent ? parent->activeInHierarchy() : true);
    return copy;
}

// Registers and wakes a tree, parent before children. On an active object each component gets
// Awake and then OnEnable before the next one is visited; a disabled one gets Awake alone. On an
// inactive object components are only listed, and activate wakes them later.
void World::goLive(GameObject& go, bool parentActive) {
    go.world_ = this;
    go.live_ = true;
    // An object with activeSelf_ true under an inactive parent is inactive too, and so is
    // everything below it.
    bool active = parentActive && go.activeSelf_;
    for (auto& c : go.components_) {
        components_.push_back(c);
        if (!c->noUpdate_) updaters_.push_back(c);
        if (!c->noLateUpdate_) lateUpdaters_.push_back(c);
        ++componentsVersion_;
        if (active) {
            if (!c->awoken_) {
                c->awoken_ = true;
                c->Awake();
            }
            // Tested after Awake, which may itself have disabled or destroyed the component.
            if (c->enabled_ && !c->destroyed_) enableComponent(*c);
        }
    }
    // Copy: callbacks above may change the child list.
    if (go.children_.empty()) return;
    auto children = go.children_;
    for (auto& ch : children) goLive(*ch, active);
}

// The counterpart of goLive for a single component on an object that already belongs to the world.
void World::registerComponent(const Ref<Component>& c) {
    components_.push_back(c);
    if (!c->noUpdate_) updaters_.push_back(c);
    if (!c->noLateUpdate_) lateUpdaters_.push_back(c);
    ++componentsVersion_;
    if (c->object_->activeInHierarchy()) {
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        if (c->enabled_ && !c->destroyed_) enableComponent(*c);
    }
}

// Can be called repeatedly: awoken_ and enabledCalled_ are set before their callbacks, so a nested
// call does not run them twice.
void World::enableComponent(Component& c) {
    if (!c.awoken_) {
        c.awoken_ = true;
        c.Awake();
    }
    if (c.enabledCalled_ || c.destroyed_) return;
    c.enabledCalled_ = true;
    c.OnEnable();
    // A component enabled, disabled and enabled again before its first Start is queued twice;
    // runStarts starts it once and drops the second entry because started_ is set.
    if (!c.started_) pendingStart_.push_back(c.shared_from_this());
}

void World::disableComponent(Component& c) {
    // Keeps the callbacks paired: OnDisable runs only after an OnEnable that has not been answered
    // yet.
    if (!c.enabledCalled_) return;
    c.enabledCalled_ = false;
    c.OnDisable();
}

// Looks at the object's own switch, not at its parents, so the caller must know that those are
// active. A child switched off itself keeps its whole branch off.
void World::activate(GameObject& go) {
    if (!go.activeSelf_) return;
    for (auto& c : go.components_)
        if (c->enabled_ && !c->destroyed_) enableComponent(*c);
    auto children = go.children_;
    for (auto& ch : children) activate(*ch);
}

void World::deactivate(GameObject& go) {
    for (auto& c : go.components_) disableComponent(*c);
    auto children = go.children_;
    for (auto& ch : children) deactivate(*ch);
}

// The object stays fully usable until processDestroys runs. The flag makes repeated requests
// harmless, and the queue holds a reference until then.
void World::RequestDestroy(GameObject* go) {
    if (!go || go->destroyed_ || go->destroyRequested_) return;
    go->destroyRequested_ = true;
    pendingDestroy_.push_back(go->shared_from_this());
}

void World::destroyNow(GameObject& go) {
    if (go.destroyed_) return;
    // Detaching below may drop the last other reference to the object, which is still used
    // afterwards.
    Ref<GameObject> keep = go.shared_from_this();
    if (go.activeInHierarchy()) deactivate(go);
    // Callbacks and routines end first, parent before children; then references are released.
    std::vector<GameObject*> tree;
    std::vector<GameObject*> stack{&go};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        tree.push_back(g);
        // Children are pushed in reverse so that they are popped in order: a root with children A
        // (holding A1) and B gives root, A, A1, B.
        for (auto it = g->children_.rbegin(); it != g->children_.rend(); ++it) stack.push_back(it->get());
    }
    for (GameObject* g : tree) {
        for (auto& c : g->components_) {
            if (c->destroyed_) continue;
            // A component that was never woken gets no OnDestroy, since it had no Awake to undo.
            if (c->awoken_) c->OnDestroy();
            StopRoutinesOf(c.get());
            c->destroyed_ = true;
        }
        g->destroyed_ = true;
    }
    if (go.parent_) go.parent_->detachChild(&go);
    else roots_.erase(std::remove(roots_.begin(), roots_.end(), keep), roots_.end());
    // persistent_ holds plain pointers, so the entry must go before the object is freed.
    persistent_.erase(std::remove(persistent_.begin(), persistent_.end(), &go), persistent_.end());
    // A separate pass after every OnDestroy in the tree, so those callbacks can still follow
    // references to one another.
    for (GameObject* g : tree) {
        for (auto& c : g->components_)
            if (c->type_) c->type_->DropReferences(*c);
    }
    // Goes from the leaves up, because tree holds plain pointers: clearing a parent's children
    // first could free objects this loop has yet to visit.
    for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
        GameObject* g = *it;
        g->live_ = false;
        g->components_.clear();
        g->children_.clear();
        g->setParentLink(nullptr);
    }
    dirtyComponents_ = true;
}

void World::DontDestroyOnLoad(GameObject* go) {
    if (!go) return;
    // DestroyAll compares roots only, so the top of the tree is what must be recorded, whichever
    // object was passed.
    GameObject* root = go;
    while (root->parent_) root = root->parent_;
    if (std::find(persistent_.begin(), persistent_.end(), root) == persistent_.end()) persistent_.push_back(root);
}

void World::DestroyAll(bool keepPersistent) {
    // Works on a copy because destroyNow removes entries from roots_. Roots created by callbacks
    // meanwhile are not in the copy and survive this call.
    auto roots = roots_;
    for (auto& r : roots) {
        if (keepPersistent && std::find(persistent_.begin(), persistent_.end(), r.get()) != persistent_.end()) continue;
        destroyNow(*r);
    }
}

GameObject* World::FindObject(std::string_view name) const {
    for (auto& r : roots_) {
        if (r->name == name) return r.get();
        if (auto* g = r->Find(name)) return g;
    }
    return nullptr;
}

Camera* World::mainCamera() const {
    for (auto& c : components_) {
        // Destroyed components stay listed until compact. Of several matching cameras, the one
        // created first wins.
        if (c->destroyed()) continue;
        if (auto* cam = ComponentCast<Camera>(c.get()); cam && cam->isMain && cam->isActiveAndEnabled()) return cam;
    }
    return nullptr;
}

// ---- routines -----------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component* owner, Routine r) {
    auto h = r.release();
    if (!h) return {};
    auto s = std::make_shared<detail::RoutineState>();
    // Lets StopRoutinesOf skip its search for components that never started a routine.
    if (owner) owner->startedRoutines_ = true;
    s->handle = h;
    s->owner = owner;
    s->world = this;
    h.promise().state = s.get();
    routines_.push_back(s);
    // The routine runs at once, inside this call, up to its first wait. A coroutine frame must not
    // be destroyed while it executes, so a stop requested from within is completed after resume
    // returns.
    s->running = true;
    h.resume();
    s->running = false;
    if (s->handle && (s->handle.done() || s->stopped)) s->destroyFrame();
    return RoutineHandle(s);
}

void World::StopRoutinesOf(Component* owner) {
    if (owner && !owner->startedRoutines_) return;
    // Stopped routines stay in the list until compact removes them. A null owner selects the
    // routines that belong to no component.
    for (size_t i = 0; i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->owner == owner && !s->finished) RoutineHandle(s).Stop();
    }
}

void World::resumeRoutines(bool endOfFrame) {
    // Routines started during this pass are appended beyond n and left for a later one; they have
    // already run up to their first wait.
    const size_t n = routines_.size();
    const long frame = time.frameCount;
    for (size_t i = 0; i < n && i < routines_.size(); ++i) {
        auto s = routines_[i];
        if (s->finished || s->stopped || !s->handle) continue;
        bool due = false;
        switch (s->wait) {
            case WaitKind::EndOfFrame:
                // Frame raises tick_ just before the end-of-frame pass, so a wait from an earlier
                // phase is due in the same frame, while one begun during this pass has an equal
                // tick and holds until the next frame.
                due = endOfFrame && s->waitTick < tick_;
                break;
            case WaitKind::NextFrame:
                due = !endOfFrame && s->waitFrame < frame;
                break;
            case WaitKind::GameSeconds:
                // The frame test applies even to a wait of zero seconds: with waitFrame 5 it
                // resumes in frame 6 at the earliest. Game time stands still at scale 0, and so
                // does this wait.
                due = !endOfFrame && s->waitFrame < frame && time.time >= s->until;
                break;
            case WaitKind::RealSeconds:
                due = !endOfFrame && s->waitFrame < frame && time.realtime >= s->until;
                break;
            case WaitKind::Until:
                due = !endOfFrame && s->waitFrame < frame && s->condition && s->condition();
                break;
            case WaitKind::None:
                due = !endOfFrame;
                break;
        }
        // Checked again because evaluating the condition may have stopped the routine.
        if (!due || s->stopped || s->finished) continue;
        // Cleared before resuming, since the routine sets its next wait while it runs.
        s->wait = WaitKind::None;
        s->running = true;
        s->handle.resume();
        s->running = false;
        if (s->handle && (s->handle.done() || s->stopped)) s->destroyFrame();
    }
}

// The operation is looked up by name only when due, and the weak reference does not keep the owner
// alive. A delay of 0 asked for in frame 5 runs in frame 6 at the earliest.
void World::Invoke(Component* owner, std::string op, double seconds) {
    invokes_.push_back({owner->weak_from_this(), std::move(op), time.time + seconds, time.frameCount});
}

// Due calls are taken out of the list before any is made, so an operation may call Invoke again.
// They run in the order they were queued, not by due time.
void World::runInvokes() {
    const size_t n = invokes_.size();
    std::vector<PendingInvoke> due;
    size_t kept = 0;
    for (size_t i = 0; i < invokes_.size(); ++i) {
        auto& inv = invokes_[i];
        if (i < n && inv.frame < time.frameCount && time.time >= inv.due) due.push_back(std::move(inv));
        else if (kept++ != i) invokes_[kept - 1] = std::move(inv);
    }
    invokes_.resize(kept);
    for (auto& inv : due) {
        auto owner = inv.owner.lock();
        if (!owner || owner->destroyed()) continue;
        const TypeInfo* t = owner->typeInfo();
        const OpInfo* op = t ? t->FindOp(inv.op) : nullptr;
        if (!op) {
            Log::Error("Invoke: no operation " + inv.op);
            continue;
        }
        op->call(*owner, Value{});
    }
}

// ---- frame --------------------------------------------------------------------------

void World::runStarts() {
    // The size is read again on each turn, so components queued by a Start are started in this
    // same pass.
    for (size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i].get();
        if (!c || c->started_ || c->destroyed_) {
            pendingStart_[i].reset();
            continue;
        }
        if (!c->isActiveAndEnabled()) continue;  // starts once it becomes active
        c->started_ = true;
        // Moving the entry out keeps the component alive during Start, even if the queue regrows,
        // and leaves an empty slot for the sweep below. Inactive components keep their place.
        Ref<Component> keep = std::move(pendingStart_[i]);
        c->Start();
    }
    pendingStart_.erase(std::remove(pendingStart_.begin(), pendingStart_.end(), nullptr), pendingStart_.end());
}

void World::runPresses() {
    std::vector<GameObject*> targets;
    // Presses made by the handlers below land in the emptied list and wait for the next frame.
    targets.swap(pressTargets_);
    if (input.pointerDown) {
        if (Camera* cam = mainCamera()) {
            Vec3 origin, dir;
            cam->ScreenPointToRay(input.pointer, origin, dir);
            float best = 1e30f;
            GameObject* hit = nullptr;
            for (auto& c : components_) {
                auto* box = ComponentCast<BoxCollider>(c.get());
                if (!box || !box->isActiveAndEnabled()) continue;
                float d = box->Raycast(origin, dir);
                // A negative distance is no hit. The nearest box wins, and at equal distance the
                // one created earlier.
                if (d >= 0 && d < best) {
                    best = d;
                    hit = &box->gameObject();
                }
            }
            if (hit) targets.push_back(hit);
        }
    }
    for (GameObject* g : targets) {
        if (!g || g->destroyed() || !g->activeInHierarchy()) continue;
        // A copy, so that a handler may add or remove components.
        auto comps = g->components();
        for (auto& c : comps)
            if (c->isActiveAndEnabled()) c->OnMouseDown();
    }
}

void World::processDestroys() {
    // Repeats because OnDestroy callbacks may request further destructions, which then take effect
    // in the same call.
    while (!pendingDestroy_.empty()) {
        auto batch = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& g : batch) destroyNow(*g);
    }
}

// Must not run inside a loop over these lists, as it shifts their entries.
void World::compact() {
    // Finished routines leave their list every frame; that is not a change of components.
    routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const auto& s) { return s->finished; }),
                    routines_.end());
    if (!dirtyComponents_) return;
    dirtyComponents_ = false;
    const size_t before = components_.size();
    auto gone = [](const Ref<Component>& c) { return c->destroyed(); };
    components_.erase(std::remove_if(components_.begin(), components_.end(), gone), components_.end());
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), gone), updaters_.end());
    lateUpdaters_.erase(std::remove_if(lateUpdaters_.begin(), lateUpdaters_.end(), gone), lateUpdaters_.end());
    if (components_.size() != before) ++componentsVersion_;
}

void World::Frame(double dt) {
    gCurrent = this;
    time.unscaledDeltaTime = float(dt);
    time.deltaTime = float(dt * time.timeScale);
    // Adds the rounded float that components see, so their own sums of deltaTime follow the clock.
    // With dt 0.02 and scale 0.5, game time gains about 0.01 and real time 0.02.
    time.time += double(time.deltaTime);
    time.realtime += dt;
    ++time.frameCount;
    inputQueue.sample(rawInput);
    // The game gets its own copy, so suspending input below leaves rawInput intact for the UI
    // layer.
    input = rawInput;
    if (inputSuspended) {
        input.pointerDown = input.pointerUp = input.pointerHeld = false;
        input.keysDown.fill(false);
    }

    ++tick_;
    runStarts();
    ++tick_;
    runPresses();
    ++tick_;
    // The count is fixed beforehand, so components added by an Update are not visited in this
    // loop. Indexing is needed because additions may move the vector's storage.
    for (size_t i = 0, n = updaters_.size(); i < n; ++i) {
        Component* c = updaters_[i].get();
        if (c->started_ && c->isActiveAndEnabled()) c->Update();
    }
    ++tick_;
    resumeRoutines(false);
    runInvokes();
    ++tick_;
    for (size_t i = 0, n = lateUpdaters_.size(); i < n; ++i) {
        Component* c = lateUpdaters_[i].get();
        if (c->started_ && c->isActiveAndEnabled()) c->LateUpdate();
    }
    ++tick_;
    processDestroys();
    const bool activated = processSceneLoad();
    // Takes the requests made by callbacks while the old scene was torn down and the new one woke.
    processDestroys();
    ++tick_;
    // A scene that went live this frame has not started: nothing of it is built yet (its
    // board, its colours), so it is first drawn in the next frame, after its Start.
    framePresented_ = render && !activated && render(*this);
    if (framePresented_) ++presentedFrames_;
    ++tick_;
    resumeRoutines(true);
    // Finished routines are swept every frame; destroyed components when there were any.
    compact();
}

void World::Quit() { quitting_ = true; }

// ---- scenes -------------------------------------------------------------------------

void World::SetBuildList(std::vector<std::string> names) { buildList_ = std::move(names); }

// The index is not checked here; a bad one is logged when processSceneLoad reaches it. The delay
// counts real time, so a load goes on while the game is paused at scale 0.
std::shared_ptr<AsyncOperation> World::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    PendingLoad p{buildIndex, op, time.realtime + simulatedLoadSeconds, nullptr, nullptr, long(time.frameCount)};
    pendingLoad_ = std::move(p);
    return op;
}

namespace {
std::shared_ptr<Scene> ReadScene(World& w, const std::string& resourceName, std::string* error) {
    auto text = Resources::LoadText(resourceName);
    if (!text) {
        *error = "Scene not found: " + resourceName;
        return nullptr;
    }
    return ParseScene(*text, resourceName, w, error);
}
}  // namespace

// Moves a pending load through reading, staged and live, and returns true only in the frame it
// goes live. The open scene is untouched until then.
bool World::processSceneLoad() {
    if (!pendingLoad_) return false;
    auto& p = *pendingLoad_;
    if (!p.staged) {
        // The scene is read a step a frame (its text, each part, its objects, their fields),
        // so that no frame of the screen on show stalls for the whole read.
        // The read starts in the frame after the load was asked for, which has work of
        // its own (the asking scene's first frame).
        if (!p.reader && long(time.frameCount) == p.askedInFrame) return false;
        std::string err;
        if (!p.reader) {
            if (p.buildIndex < 0 || size_t(p.buildIndex) >= buildList_.size()) {
                err = "No scene with build index " + std::to_string(p.buildIndex);
            } else {
                const std::string& name = buildList_[size_t(p.buildIndex)];
                if (auto text = Resources::LoadText(name))
                    p.reader = std::make_shared<SceneReader>(std::move(*text), name, *this);
                else err = "Scene not found: " + name;
            }
        }
        if (p.reader) {
            // Step returning true means the reader has finished, with or without success; a null
            // scene tells the failure.
            if (!p.reader->Step()) return false;
            p.staged = p.reader->TakeScene();
            if (!p.staged) err = p.reader->error();
            p.reader.reset();
        }
        if (!p.staged) {
            Log::Error(err);
            // A failed load is also reported as done, so that code waiting on isDone does not wait
            // forever.
            p.op->isDone = true;
            pendingLoad_.reset();
            return false;
        }
        p.staged->buildIndex = p.buildIndex;
        p.op->progress = 0.9f;
    }
    // The small margin absorbs rounding in the summed clock: ten frames of 0.1 add up to just
    // under 1, yet must satisfy a readyAt of 1. With activation disallowed, the staged scene waits
    // here at progress 0.9.
    if (time.realtime + 1e-9 < p.readyAt || !p.op->allowSceneActivation) return false;
    // p refers into pendingLoad_, so what is needed is taken out before the reset. Resetting
    // before any callback runs lets Awake or OnDestroy ask for another load without losing it.
    auto staged = p.staged;
    auto op = p.op;
    pendingLoad_.reset();
    DestroyAll(true);
    if (scene_) ReleaseScene(*scene_);
    scene_ = staged;
    goLiveScene();
    op->progress = 1;
    op->isDone = true;
    return true;
}

void World::goLiveScene() {
    // Set before any object wakes, so timeSinceLevelLoad is already 0 in Awake.
    time.sceneLoadTime = time.time;
    auto roots = std::move(scene_->roots);
    scene_->roots.clear();
    for (auto& r : roots) {
        // Roots join one at a time: during the Awake of the first, FindObject does not yet reach
        // the later ones.
        roots_.push_back(r);
        goLive(*r, true);
    }
}

std::optional<std::string> World::LoadSceneFile(const std::string& resourceName) {
    std::string err;
    // The scene is read in full before anything is destroyed, so on an error the open scene
    // carries on unchanged.
    auto staged = ReadScene(*this, resourceName, &err);
    if (!staged) return err;
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == resourceName) staged->buildIndex = int(i);
    DestroyAll(true);
    // Unlike the staged load, this may be called outside Frame, so requests left by the old scene
    // are settled here before the new objects go live.
    processDestroys();
    if (scene_) ReleaseScene(*scene_);
    scene_ = staged;
    goLiveScene();
    return std::nullopt;
}

std::optional<std::string> World::LoadScene(int buildIndex) {
    if (buildIndex < 0 || size_t(buildIndex) >= buildList_.size())
        return "No scene with build index " + std::to_string(buildIndex);
    return LoadSceneFile(buildList_[size_t(buildIndex)]);
}

}  // namespace engine
