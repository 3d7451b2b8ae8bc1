#pragma once
// The world runs the frames of the open scene.
//
// One frame, in this order (every component and routine relies on it):
//   1. time advances (game time by delta x timeScale, real time by delta); input is sampled
//   2. first-frame start-up (Start) of components that have not started yet
//   3. collider press handlers (OnMouseDown) for a press of the primary pointer
//   4. per-frame updates (Update)
//   5. routines waiting for the next frame, for seconds or for a condition resume,
//      in the order they were started; then due delayed calls (Invoke)
//   6. after-update callbacks (LateUpdate)
//   7. requested destructions take effect; a scene load that may activate does so
//   8. rendering (not in the frame a loaded scene went live: it is first drawn after its Start)
//   9. routines waiting for the end of the frame resume
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Input.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Time.h"

namespace engine {

class Camera;
struct Scene;
class SceneReader;

// Handle of an asynchronous scene load.
struct AsyncOperation {
    bool allowSceneActivation = true;
    bool isDone = false;
    float progress = 0;
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // The world whose frame is running (or the last one created); components use their own.
    static World* Current();

    Time time;
    InputState input;     // what the game sees this frame
    InputState rawInput;  // what the devices did this frame (the UI layer reads this)
    InputQueue inputQueue;
    // While set (a full-screen advert covers the game), the game sees no pointer or keys;
    // the UI layer still gets them through rawInput.
    bool inputSuspended = false;
    int screenWidth = 720, screenHeight = 1280;
    // Whether a screen takes the sideways layouts: 16:10 or wider. A screen less wide than
    // that, even turned (a 4:3 tablet), takes the upright ones, which fit it whole.
    static bool Sideways(int w, int h) { return double(w) * 10 >= double(h) * 16; }
    bool sideways() const { return Sideways(screenWidth, screenHeight); }
    // The screen's edges that notches, rounded corners and system bars cover, in pixels
    // (set by the front end; zero where the device reports none).
    struct Insets {
        float left = 0, top = 0, right = 0, bottom = 0;
        bool operator==(const Insets&) const = default;
    } safeArea;
    int qualityLevel = 0;
    // The player asked for less motion: decor holds still, the camera cuts instead of easing,
    // effects that only move things stay off. Timings and game logic do not change.
    bool reduceMotion = false;
    int qualityLevelCount = 1;

    // Runs one frame of dt real seconds.
    void Frame(double dt);

    // Objects.
    Ref<GameObject> CreateObject(std::string name, GameObject* parent = nullptr);
    // Deep-copies a template (or any object tree) with references inside it remapped to
    // the copy; the copy goes live under parent at the template's local pose.
    Ref<GameObject> Instantiate(const Ref<GameObject>& original, GameObject* parent = nullptr);
    void RequestDestroy(GameObject* go);
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }
    GameObject* FindObject(std::string_view name) const;  // first by name, depth first
    // Components of type T on objects active in the hierarchy, in creation order.
    template <class T>
    std::vector<Ref<T>> FindObjectsOfType() const;
    template <class T>
    Ref<T> FindObjectOfType() const;
    // fn(T&) for each component of type T on an object active in the hierarchy, in creation
    // order, without building a list (for per-frame searches).
    template <class T, class F>
    void ForEachObjectOfType(F&& fn) const;
    // The same for every live component of type T, on active objects or not.
    template <class T, class F>
    void ForEachComponentOfType(F&& fn) const;
    // Changes whenever a component joins the world or destroyed ones leave its list, so a
    // cache of components found by a search can tell when to search again.
    long componentsVersion() const { return componentsVersion_; }
    // Objects kept across single-mode scene loads.
    void DontDestroyOnLoad(GameObject* go);

    // Routines and delayed calls (used by Component).
    RoutineHandle StartRoutine(Component* owner, Routine r);
    void StopRoutinesOf(Component* owner);
    void Invoke(Component* owner, std::string op, double seconds);

    // Scenes: the build list holds resource names ("Scenes/Main"); index 1 is the main scene.
    void SetBuildList(std::vector<std::string> sceneNames);
    const std::vector<std::string>& buildList() const { return buildList_; }
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    // Loads a scene at once, replacing every open scene; returns an error text on failure.
    std::optional<std::string> LoadScene(int buildIndex);
    std::optional<std::string> LoadSceneFile(const std::string& resourceName);
    const Scene* activeScene() const { return scene_.get(); }
    Scene* activeScene() { return scene_.get(); }
    // Extra real seconds a scene load takes before it can activate (tests model slow loads).
    double simulatedLoadSeconds = 0;

    // Presses: a press on an object calls OnMouseDown on its components in phase 3.
    void PressObject(GameObject* go) { pressTargets_.push_back(go); }
    Camera* mainCamera() const;
    // Rendering hook for phase 8 (none when headless); returns whether it drew. A renderer
    // may leave a frame undrawn when its picture would equal the last one drawn.
    std::function<bool(World&)> render;
    // Whether the last frame was drawn: a frame in which a loaded scene goes live is not, nor
    // one the renderer found unchanged, so front ends present (swap) only drawn frames and
    // the screen keeps the last picture.
    bool framePresented() const { return framePresented_; }
    // Frames drawn since the world was made.
    long presentedFrames() const { return presentedFrames_; }
    // Called when the app quits (components may observe it).
    void Quit();
    bool quitting() const { return quitting_; }

    long phaseTick() const { return tick_; }
    // Destroys everything at once (scene unload, shutdown).
    void DestroyAll(bool keepPersistent);

private:
    friend class Component;
    friend class GameObject;
    void goLive(GameObject& go, bool parentActive);
    void goLiveScene();  // the objects of the scene just made current go live
    void registerComponent(const Ref<Component>& c);
    void activate(GameObject& go);
    void deactivate(GameObject& go);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void destroyNow(GameObject& go);
    void runStarts();
    void runPresses();
    void resumeRoutines(bool endOfFrame);
    void runInvokes();
    void processDestroys();
    bool framePresented_ = false;
    long presentedFrames_ = 0;
    bool processSceneLoad();  // true when a scene went live
    void compact();

    struct PendingInvoke {
        std::weak_ptr<Component> owner;
        std::string op;
        double due;
        long frame;
    };
    struct PendingLoad {
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
        double readyAt;
        std::shared_ptr<Scene> staged;        // the scene read, once it is
        std::shared_ptr<SceneReader> reader;  // the scene being read, a step a frame
        long askedInFrame = 0;                // time.frameCount when the load was asked for
    };

    std::vector<Ref<GameObject>> roots_;
    std::vector<Ref<Component>> components_;  // live components in creation order
    // The same, less those whose type keeps the empty Update or LateUpdate (noted when the
    // component is made), so a frame visits only components with per-frame work.
    std::vector<Ref<Component>> updaters_, lateUpdaters_;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<GameObject>> pendingDestroy_;
    std::vector<std::shared_ptr<detail::RoutineState>> routines_;
    std::vector<PendingInvoke> invokes_;
    std::vector<GameObject*> pressTargets_;
    std::vector<GameObject*> persistent_;
    std::vector<std::string> buildList_;
    std::optional<PendingLoad> pendingLoad_;
    std::shared_ptr<Scene> scene_;
    long tick_ = 0;
    long componentsVersion_ = 0;
    bool dirtyComponents_ = false;
    bool quitting_ = false;
};

template <class T, class F>
void World::ForEachComponentOfType(F&& fn) const {
    for (auto& c : components_)
        if (!c->destroyed())
            if (T* t = ComponentCast<T>(c.get())) fn(*t);
}

template <class T, class F>
void World::ForEachObjectOfType(F&& fn) const {
    ForEachComponentOfType<T>([&fn](T& t) {
        if (t.gameObject().activeInHierarchy()) fn(t);
    });
}

template <class T>
std::vector<Ref<T>> World::FindObjectsOfType() const {
    std::vector<Ref<T>> out;
    ForEachObjectOfType<T>([&out](T& t) { out.emplace_back(t.shared_from_this(), &t); });
    return out;
}

template <class T>
Ref<T> World::FindObjectOfType() const {
    for (auto& c : components_) {
        if (c->destroyed()) continue;
        if (T* t = ComponentCast<T>(c.get()); t && c->gameObject().activeInHierarchy()) return Ref<T>(c, t);
    }
    return nullptr;
}

}  // namespace engine
