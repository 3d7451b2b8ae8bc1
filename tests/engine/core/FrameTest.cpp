// The frame contract, routine waits, destruction and presence, and template copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/render/EngineTypes.h"

using namespace engine;

namespace {

// Points at the running test's list, since components and routines have no way to reach the
// fixture. While it is null, Note does nothing.
std::vector<std::string>* gEvents = nullptr;
void Note(const std::string& e) {
    if (gEvents) gEvents->push_back(e);
}

// Records every callback and drives one routine per kind of wait.
class Recorder : public Component {
public:
    // Awake and OnEnable run inside AddComponent, before Make can set a tag, so they report this
    // default.
    std::string tag = "r";
    // One reference to an object and one to a component, so a scene test can give both the same id
    // and check that each resolves to its own kind.
    Ref<GameObject> partner;
    Ref<Recorder> peer;
    int counter = 0;
    void Awake() override { Note(tag + ".Awake"); }
    void OnEnable() override { Note(tag + ".OnEnable"); }
    void Start() override { Note(tag + ".Start"); }
    void Update() override { Note(tag + ".Update"); }
    void LateUpdate() override { Note(tag + ".LateUpdate"); }
    void OnDisable() override { Note(tag + ".OnDisable"); }
    void OnDestroy() override { Note(tag + ".OnDestroy"); }
    void OnMouseDown() override { Note(tag + ".Press"); }
    void Bump() {
        ++counter;
        Note(tag + ".Bump");
    }
    // The names given here are the ones the tests' JSON scenes, Invoke and Binding look up, so
    // renaming one means changing those strings too.
    static void Reflect(TypeBuilder<Recorder>& t) {
        t.field("tag", &Recorder::tag)
            .field("partner", &Recorder::partner)
            .field("peer", &Recorder::peer)
            .field("counter", &Recorder::counter);
        t.op("Bump", &Recorder::Bump);
    }
};

// The tag is taken by value because the routine outlives the call that starts it. A reference to
// the temporary string made from "co" would dangle after the first wait.
Routine NextFrameThenEnd(std::string tag) {
    Note(tag + ".step0");
    co_await WaitNextFrame();
    Note(tag + ".afterNextFrame");
    co_await WaitEndOfFrame();
    Note(tag + ".afterEndOfFrame");
}

// Coroutine lambdas must not capture (the lambda dies before the routine); these take
// what they touch as parameters, which live in the routine's frame.
Routine DestroyThenWatch(Ref<GameObject> victim, bool& presentAtEnd, int& resumes) {
    // Runs inside the StartRoutine call, so the victim is already marked when the next frame
    // begins. Each pass of the loop then records what an end-of-frame routine sees.
    Destroy(victim);
    for (int i = 0; i < 3; ++i) {
        co_await WaitEndOfFrame();
        presentAtEnd = Present(victim);
        ++resumes;
    }
}
// Waits on game time but records the real clock, so a test can see how long the wait was held up
// while game time stood still.
Routine AfterGameSeconds(World& w, double s, double& doneAt) {
    co_await WaitSeconds(s);
    doneAt = w.time.realtime;
}
Routine AfterRealSeconds(World& w, double s, double& doneAt) {
    co_await WaitRealSeconds(s);
    doneAt = w.time.realtime;
}
Routine AfterFlag(bool& flag, int& after) {
    // The predicate keeps a reference to the caller's flag, which therefore has to outlive the
    // routine.
    co_await WaitUntil([&flag] { return flag; });
    ++after;
}
// Counts once in the start call and once per frame after that, so n frames leave n + 1. It has no
// end of its own: it runs until it is stopped or its owner is destroyed.
Routine CountForever(int& steps) {
    for (;;) {
        ++steps;
        co_await WaitNextFrame();
    }
}
// Takes the handle by reference because the caller can assign it only once StartRoutine has
// returned. The opening wait makes sure it is not read before then.
Routine StopSelf(RoutineHandle& self, int& afterStop) {
    co_await WaitNextFrame();
    self.Stop();
    ++afterStop;  // the rest of the step still runs
    co_await WaitNextFrame();
    ++afterStop;
}

// Registers the component types and directs the notes to a fresh list before each test. Worlds are
// local to the test bodies, so a test can hold several or make one per case.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        Registry::Get().Register<Recorder>("Recorder");
        gEvents = &events;
        Log::SetSink(nullptr);
        Log::ClearCapture();
    }
    void TearDown() override { gEvents = nullptr; }
    // Returns with Awake and OnEnable already noted under the default tag, so tests that compare
    // whole event lists clear the list first.
    Ref<Recorder> Make(World& w, const std::string& tag, GameObject* parent = nullptr) {
        auto go = w.CreateObject(tag, parent);
        auto r = go->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }
    std::vector<std::string> events;
    static constexpr double kDt = 1.0 / 60.0;
};

TEST_F(EngineTest, FrameRunsCallbacksInContractOrder) {
    World w;
    auto a = Make(w, "a");
    // Awake and OnEnable run at creation (with the constructor's tag, before it was set).
    events.clear();
    w.Frame(kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Start", "a.Update", "a.LateUpdate"}));
    events.clear();
    a->StartRoutine(NextFrameThenEnd("co"));
    EXPECT_EQ(events, (std::vector<std::string>{"co.step0"})) << "the first step runs inside the start call";
    events.clear();
    // Only marks the object, which still gets its Update and LateUpdate in the next frame. The
    // routine's second wait does not come back, because its owner is gone before the end-of-frame
    // phase: "co.afterEndOfFrame" is absent from the list.
    Destroy(a->gameObjectRef());
    w.Frame(kDt);
    // Routine of a destroyed owner: the destruction takes effect after the routine phase.
    EXPECT_EQ(
        events,
        (std::vector<std::string>{"a.Update", "co.afterNextFrame", "a.LateUpdate", "a.OnDisable", "a.OnDestroy"}));
}

// A frame's passes visit only components with per-frame work, worked out from the type when
// the component is made: an override inherited from a base class counts, and a component
// on an object that is inactive at first still gets its passes once the object is shown.
class UpdatesInBase : public Component {
public:
    void Update() override { Note("base.Update"); }
};
// Declares nothing itself, so a look at the class's own members alone would miss the Update it has
// to receive.
class InheritsUpdate : public UpdatesInBase {};
class LateOnly : public Component {
public:
    void LateUpdate() override { Note("late.LateUpdate"); }
};
// Has no callbacks and notes nothing; it puts a component without per-frame work between the ones
// that have some.
class Quiet : public Component {};

TEST_F(EngineTest, FramePassesReachEveryOverrideWhenItsObjectShows) {
    World w;
    auto hidden = w.CreateObject("hidden");
    hidden->SetActive(false);
    hidden->AddComponent<InheritsUpdate>();
    hidden->AddComponent<LateOnly>();
    hidden->AddComponent<Quiet>();
    // Active in itself but placed under the hidden object, so it shows that the whole chain
    // decides and not the object's own flag.
    auto shown = Make(w, "shown", hidden.get());
    events.clear();
    w.Frame(kDt);
    EXPECT_EQ(events, std::vector<std::string>{}) << "nothing under an inactive object runs";
    hidden->SetActive(true);
    // Cleared after the activation, so an OnEnable noted by it stays out of the comparison.
    events.clear();
    w.Frame(kDt);
    w.Frame(kDt);
    // Two frames in one list: Start appears only in the first. Within a frame all Updates come
    // before the first LateUpdate, and each pass keeps creation order.
    EXPECT_EQ(
        events,
        (std::vector<std::string>{"shown.Start", "base.Update", "shown.Update", "late.LateUpdate", "shown.LateUpdate",
                                  "base.Update", "shown.Update", "late.LateUpdate", "shown.LateUpdate"}));
    // A copy made through the registry keeps the same passes as the original.
    events.clear();
    auto copy = w.Instantiate(shown->gameObjectRef());
    w.Frame(kDt);
    // The copy carries the tag "shown" as well, so two equal notes in one frame mean the original
    // and its copy both ran.
    EXPECT_EQ(std::count(events.begin(), events.end(), "shown.Update"), 2) << "the copy updates too";
}

// Rendering comes after destructions and the scene load and before end-of-frame routines,
// so a frame draws what survived it and a routine waiting for the frame's end sees it drawn.
TEST_F(EngineTest, RenderingRunsAfterDestructionsAndBeforeEndOfFrameRoutines) {
    World w;
    w.render = [](World&) {
        Note("render");
        return true;
    };
    auto a = Make(w, "a");
    auto b = Make(w, "b");
    // Gets both Starts out of the way, so the list below holds a plain frame.
    w.Frame(kDt);
    a->StartRoutine(NextFrameThenEnd("co"));
    Destroy(b->gameObjectRef());
    events.clear();
    w.Frame(kDt);
    // b was destroyed before the frame began, yet it keeps both its passes and leaves just ahead
    // of the render. The routine's two notes fall on either side of the render, which shows that
    // its two waits end in different phases of one frame.
    EXPECT_EQ(events,
              (std::vector<std::string>{"a.Update", "b.Update", "co.afterNextFrame", "a.LateUpdate", "b.LateUpdate",
                                        "b.OnDisable", "b.OnDestroy", "render", "co.afterEndOfFrame"}));
}

// A cache of found components is searched again only when the list of components changed:
// routines starting and finishing (more than 64 of them too) change nothing.
TEST_F(EngineTest, ComponentsVersionChangesOnlyWithTheComponentList) {
    World w;
    auto a = Make(w, "a");
    w.Frame(kDt);
    // Sized once and not grown afterwards: each routine keeps a reference to its element, and a
    // reallocation would leave those references dangling.
    std::vector<int> steps(100, 0);
    for (int& s : steps) a->StartRoutine(CountForever(s));
    int afterFlag = 0;
    bool flag = false;
    for (int i = 0; i < 70; ++i) a->StartRoutine(AfterFlag(flag, afterFlag));
    // From here to the comparison, ten frames run with 100 routines that go on and 70 that finish,
    // while no component joins or leaves.
    const long start = w.componentsVersion();
    for (int i = 0; i < 5; ++i) w.Frame(kDt);
    flag = true;  // 70 routines finish
    for (int i = 0; i < 5; ++i) w.Frame(kDt);
    EXPECT_EQ(afterFlag, 70);
    // One step in the start call and one in each of the ten frames.
    EXPECT_EQ(steps.front(), 11);
    EXPECT_EQ(w.componentsVersion(), start) << "routines are not components";

    auto b = Make(w, "b");
    const long joined = w.componentsVersion();
    EXPECT_NE(joined, start) << "a component joined";
    w.Frame(kDt);
    // Running a new component's Start and passes does not count as a change; only the joining
    // itself did.
    EXPECT_EQ(w.componentsVersion(), joined);
    Destroy(b->gameObjectRef());
    w.Frame(kDt);
    const long left = w.componentsVersion();
    EXPECT_NE(left, joined) << "a destroyed component left the list";
    w.Frame(kDt);
    // The removal is counted once. If each later frame counted it again, caches would be searched
    // anew every frame.
    EXPECT_EQ(w.componentsVersion(), left);
}

TEST_F(EngineTest, EndOfFrameResumesAfterDestructionsOncePerFrame) {
    World w;
    auto a = Make(w, "a");
    w.Frame(kDt);
    auto victim = w.CreateObject("victim");
    // Starts as true, so the false expected below can only have been written by the routine.
    bool presentAtEnd = true;
    int resumes = 0;
    a->StartRoutine(DestroyThenWatch(victim, presentAtEnd, resumes));
    w.Frame(kDt);
    EXPECT_FALSE(presentAtEnd) << "destructions take effect before end-of-frame routines";
    // The wait began between two frames, so it ends with the first frame run after it.
    EXPECT_EQ(resumes, 1);
    w.Frame(kDt);
    EXPECT_EQ(resumes, 2);
}

TEST_F(EngineTest, WaitsInGameTimeStopAtTimeScaleZeroRealTimeGoesOn) {
    World w;
    auto a = Make(w, "a");
    // A negative value means not finished yet, since the real clock does not go below zero.
    double gameDone = -1, realDone = -1;
    a->StartRoutine(AfterGameSeconds(w, 0.5, gameDone));
    a->StartRoutine(AfterRealSeconds(w, 0.5, realDone));
    // Set before the first frame, so no game time has passed when the clock is halted.
    w.time.timeScale = 0;
    for (int i = 0; i < 60; ++i) w.Frame(kDt);
    EXPECT_LT(gameDone, 0) << "game time stands still at scale 0";
    // A wait can end only when a frame runs, so it may be up to one step late; the small extra
    // term covers rounding.
    EXPECT_NEAR(realDone, 0.5, kDt + 1e-9);
    w.time.timeScale = 1;
    for (int i = 0; i < 40; ++i) w.Frame(kDt);
    // The 60 halted frames took one real second and none of the game wait. The full half second is
    // then still to come, which puts the end at 1.5 on the real clock. Forty frames are about 0.67
    // seconds, enough to reach it.
    EXPECT_NEAR(gameDone, 1.0 + 0.5, kDt + 1e-9);
}

TEST_F(EngineTest, WaitUntilAndNextFrame) {
    World w;
    auto a = Make(w, "a");
    bool flag = false;
    int after = 0;
    a->StartRoutine(AfterFlag(flag, after));
    w.Frame(kDt);
    w.Frame(kDt);
    EXPECT_EQ(after, 0);
    // Set between frames; the routine notices when the next frame tests its predicate, not at the
    // moment of the change.
    flag = true;
    w.Frame(kDt);
    EXPECT_EQ(after, 1);
}

TEST_F(EngineTest, StoppedRoutineNeverResumesAndSelfStopEndsAtNextWait) {
    World w;
    auto a = Make(w, "a");
    int steps = 0;
    auto h = a->StartRoutine(CountForever(steps));
    w.Frame(kDt);
    // One step in the start call, one in the frame.
    EXPECT_EQ(steps, 2);
    h.Stop();
    EXPECT_FALSE(h.running());
    w.Frame(kDt);
    EXPECT_EQ(steps, 2);

    RoutineHandle self;
    int afterStop = 0;
    self = a->StartRoutine(StopSelf(self, afterStop));
    w.Frame(kDt);
    w.Frame(kDt);
    // The first frame resumes the routine, which stops itself and still counts once. The second
    // frame finds it stopped, so the count after its second wait is not reached.
    EXPECT_EQ(afterStop, 1);
}

TEST_F(EngineTest, RoutinesDieWithTheirComponent) {
    World w;
    auto a = Make(w, "a");
    int steps = 0;
    auto h = a->StartRoutine(CountForever(steps));
    Destroy(a->gameObjectRef());
    w.Frame(kDt);
    // Read after the frame and not fixed to a number, because routines run before destructions and
    // the frame may still have resumed this one once.
    int seen = steps;
    w.Frame(kDt);
    EXPECT_EQ(steps, seen);
    EXPECT_FALSE(h.running());
}

TEST_F(EngineTest, DestructionTakesEffectAtEndOfFrameAndKeepsFieldsReadable) {
    // The parent is destroyed while the child is only reached through it, so this covers the
    // subtree as well as the object named in the call.
    World w;
    auto parent = Make(w, "p");
    auto child = Make(w, "c", &parent->gameObject());
    child->counter = 7;
    w.Frame(kDt);
    Destroy(parent->gameObjectRef());
    EXPECT_TRUE(Present(child)) << "until the end of the frame the object exists";
    EXPECT_TRUE(Present(parent->gameObjectRef()));
    w.Frame(kDt);
    EXPECT_FALSE(Present(child)) << "children go with their parent";
    EXPECT_FALSE(Present(parent->gameObjectRef()));
    // A Ref can still be read through after the object has gone, so a successful read does not
    // prove that the object exists. Present is the question to ask.
    EXPECT_EQ(child->counter, 7) << "plain fields stay readable";
    EXPECT_TRUE(w.roots().empty());
}

TEST_F(EngineTest, DelayedCallByNameAfterGameSeconds) {
    World w;
    auto a = Make(w, "a");
    w.Frame(kDt);
    a->Invoke("Bump", 0.5);
    // 29 frames make about 0.483 seconds and 31 about 0.517. The thirtieth falls on 0.5 itself,
    // where rounding could go either way, so the test checks on both sides of it and not there.
    for (int i = 0; i < 29; ++i) w.Frame(kDt);
    EXPECT_EQ(a->counter, 0);
    for (int i = 0; i < 2; ++i) w.Frame(kDt);
    EXPECT_EQ(a->counter, 1);
}

TEST_F(EngineTest, InactiveObjectsGetNoUpdateAndStartWhenActivated) {
    World w;
    auto a = Make(w, "a");
    a->gameObject().SetActive(false);
    // Drops the notes made at creation and by the deactivation.
    events.clear();
    w.Frame(kDt);
    EXPECT_TRUE(events.empty()) << "an inactive object neither starts nor updates";
    events.clear();
    a->gameObject().SetActive(true);
    w.Frame(kDt);
    // Start was still owed from the time the object was inactive and comes before its first
    // Update. Awake is not repeated, since it ran when the component was added.
    EXPECT_EQ(events, (std::vector<std::string>{"a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
}

TEST_F(EngineTest, ReparentingKeepsWorldPose) {
    World w;
    auto p = w.CreateObject("p");
    p->SetLocalPosition({2, 0, 1});
    p->SetLocalEulerAngles({0, 90, 0});
    auto c = w.CreateObject("c");
    c->SetPosition({3, 1, 1});
    // The flag asks for the world pose to be kept, so the local pose has to be recomputed from the
    // parent's position and rotation.
    c->SetParent(p.get(), true);
    EXPECT_NEAR(c->position().x, 3, 1e-5);
    EXPECT_NEAR(c->position().y, 1, 1e-5);
    EXPECT_NEAR(c->position().z, 1, 1e-5);
    // +90 about y turns +z toward +x: the local offset (1,1,0) in world is (0,1,-1) rotated back.
    EXPECT_NEAR(c->localPosition().x, 0, 1e-5);
    // One unit along the parent's own +z lands on world +x, which makes up the distance from the
    // parent's x of 2 to the child's 3.
    EXPECT_NEAR(c->localPosition().z, 1, 1e-5);
    c->SetParent(nullptr, true);
    // Without a parent, local and world positions are the same thing, so the old world x comes
    // back as the local one.
    EXPECT_NEAR(c->localPosition().x, 3, 1e-5);
}

// Every object is asked before each step, so a remembered answer that a step fails to
// make stale shows as a wrong one after it.
TEST_F(EngineTest, ActiveInHierarchyFollowsEveryChangeOfTheChain) {
    World w;
    auto a = w.CreateObject("a"), d = w.CreateObject("d");
    auto b = w.CreateObject("b", a.get());
    auto c = w.CreateObject("c", b.get());
    Ref<GameObject> copy;  // a copy of b's tree, made on the way
    // Yields null while there is no copy yet or it has no children, which the state string then
    // shows as a dash.
    auto child = [](const Ref<GameObject>& g) { return g && !g->children().empty() ? g->children()[0] : nullptr; };
    struct Step {
        const char* what;
        std::function<void()> change;
        const char* expected;  // a b c d copy copy's child: 1 active, 0 not, - absent
    };
    // The steps build on each other: each starts from the tree the one before it left, so moving
    // or dropping one changes what the later ones expect. The tree begins as a over b over c, with
    // d as a second root.
    const Step steps[] = {
        {"as built", [] {}, "1111--"},
        {"the root deactivated", [&] { a->SetActive(false); }, "0001--"},
        {"the root activated again", [&] { a->SetActive(true); }, "1111--"},
        {"a leaf moved under an inactive root",
         [&] {
             d->SetActive(false);
             // c keeps its own active flag but now hangs under the inactive d, so both read 0
             // while a and b stay 1.
             c->SetParent(d.get());
         },
         "1100--"},
        {"its new root activated", [&] { d->SetActive(true); }, "1111--"},
        {"the middle deactivated", [&] { b->SetActive(false); }, "1011--"},
        {"a root with a child moved under it", [&] { d->SetParent(b.get()); }, "1000--"},
        {"moved back to the top", [&] { d->SetParent(nullptr); }, "1011--"},
        {"the leaf moved under the inactive middle", [&] { c->SetParent(b.get(), false); }, "1001--"},
        {"the middle activated again", [&] { b->SetActive(true); }, "1111--"},
        {"the middle copied under an inactive root",
         [&] {
             d->SetActive(false);
             // The copy becomes a child of the inactive d: d, the copy and the copy's child read
             // 0, while the originals a, b and c stay 1.
             copy = w.Instantiate(b, d.get());
         },
         "111000"},
        {"that root activated", [&] { d->SetActive(true); }, "111111"},
        {"the copy's child deactivated", [&] { child(copy)->SetActive(false); }, "111110"},
        {"the copy moved under the leaf", [&] { copy->SetParent(c.get()); }, "111110"},
        {"the leaf deactivated", [&] { c->SetActive(false); }, "110100"},
        {"the copy's child activated under it", [&] { child(copy)->SetActive(true); }, "110100"},
        {"the leaf activated again", [&] { c->SetActive(true); }, "111111"},
    };
    auto states = [&] {
        std::string s;
        // The list is built anew on each call, so it picks up the copy once a step has made it.
        // The order of the list is the order of the digits in the expected strings.
        for (const auto& g : {a, b, c, d, copy, child(copy)}) s += g ? (g->activeInHierarchy() ? '1' : '0') : '-';
        return s;
    };
    for (const Step& step : steps) {
        states();  // every answer remembered before the change
        step.change();
        EXPECT_EQ(states(), step.expected) << step.what;
    }
}

TEST_F(EngineTest, TemplateCopiesRemapInnerReferencesAndCarryCurrentValues) {
    World w;
    const char* text = R"({
      "templates": { "T": { "name": "Root", "id": "root",
          "components": [ { "type": "Recorder", "fields": { "tag": "t", "partner": "#inner", "peer": "#inner" } } ],
          "children": [ { "name": "Inner", "id": "inner", "components": [ { "type": "Recorder", "fields": { "tag": "i" } } ] } ] } },
      "objects": [ { "name": "Outside", "id": "out", "components": [ { "type": "Recorder", "fields": { "tag": "o" } } ] } ]
    })";
    std::string err;
    auto scene = ParseScene(text, "inline.json", w, &err);
    ASSERT_TRUE(scene) << err;
    // A template's root is a full object that can be searched and changed, but it is not live.
    auto tmpl = scene->templates.at("T").root;
    tmpl->GetComponent<Recorder>()->counter = 42;  // changed after load: copies carry it
    auto copy = w.Instantiate(tmpl);
    auto rc = copy->GetComponent<Recorder>();
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->counter, 42);
    // The same id "#inner" fills both fields: the object itself for partner, its Recorder for
    // peer.
    ASSERT_TRUE(rc->partner);
    EXPECT_NE(rc->partner.get(), tmpl->Find("Inner")) << "inner references point into the copy";
    // Checked in both directions: not the template's inner object, and exactly the one inside the
    // copy.
    EXPECT_EQ(rc->partner.get(), copy->Find("Inner"));
    EXPECT_EQ(rc->peer.get(), copy->Find("Inner")->GetComponent<Recorder>().get());
    EXPECT_TRUE(copy->live());
    EXPECT_FALSE(tmpl->live());
    // The scene handed out by ParseScene is given back by the caller, here after the last use of
    // the template.
    ReleaseScene(*scene);
}

struct BadScene {
    const char* json;
    // A part of the message that must appear somewhere in it; the wording around it is left open.
    const char* mentions;
};

TEST_F(EngineTest, BadSceneFilesFailWholeAndNameTheItem) {
    // Each case breaks one thing: a component type, a field name, a reference, an operation on a
    // target that does exist, a value's type, a key, and the JSON itself. For the cut-off text
    // only the file name is expected in the message.
    const BadScene cases[] = {
        {R"({"objects":[{"name":"A","components":[{"type":"NoSuchThing"}]}]})", "unknown component \"NoSuchThing\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Recorder","fields":{"nope":1}}]}]})",
         "unknown field \"nope\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Recorder","fields":{"partner":"#ghost"}}]}]})",
         "unknown reference \"#ghost\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Button","fields":{"onClick":[{"target":"#b","op":"Fly"}]}}]},
                        {"name":"B","id":"b","components":[{"type":"Recorder"}]}]})",
         "unknown operation \"Fly\""},
        {R"({"objects":[{"name":"A","components":[{"type":"Recorder","fields":{"counter":"x"}}]}]})", "counter"},
        {R"({"objects":[{"name":"A","colour":1}]})", "unknown key \"colour\""},
        {R"({"objects":[ )", "bad.json"},
    };
    for (auto& c : cases) {
        // A fresh world per case, so a root found afterwards can only come from this failed read.
        World w;
        std::string err;
        auto scene = ParseScene(c.json, "bad.json", w, &err);
        EXPECT_FALSE(scene) << c.json;
        EXPECT_NE(err.find(c.mentions), std::string::npos) << err;
        EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
        // A scene that fails on a late item must leave no objects from the earlier ones, or a
        // failed load would leave strays in the running world.
        EXPECT_TRUE(w.roots().empty()) << "nothing is half-built";
    }
}

TEST_F(EngineTest, BindingsCallOperationsByName) {
    World w;
    auto a = Make(w, "a");
    // The binding names an object and an operation; the operation is found on the Recorder through
    // the name given in Reflect. The braces at the end leave the arguments empty.
    Binding b{a->gameObjectRef(), "Bump", {}};
    EXPECT_TRUE(b.Invoke());
    EXPECT_EQ(a->counter, 1);
    Binding missing{a->gameObjectRef(), "Nope", {}};
    // An unknown name is reported by the return value, so the caller can go on.
    EXPECT_FALSE(missing.Invoke());
}

TEST_F(EngineTest, PressOnObjectRunsBeforeUpdates) {
    World w;
    auto a = Make(w, "a");
    // Takes Start out of the way, so the press is compared with the two passes alone.
    w.Frame(kDt);
    events.clear();
    w.PressObject(&a->gameObject());
    w.Frame(kDt);
    EXPECT_EQ(events, (std::vector<std::string>{"a.Press", "a.Update", "a.LateUpdate"}));
}

}  // namespace

namespace {
TEST_F(EngineTest, SceneIncludesAddPartsAndRefuseDoubleDefinitions) {
    // mkdtemp writes the chosen name over the X characters, so this has to be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/lamplight-scene-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/Scenes");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the scene is parsed.
    std::ofstream(dir + "/Scenes/Part.json") << R"({"templates":{"P":{"name":"FromPart"}},
        "objects":[{"name":"PartObject","components":[{"type":"Recorder","fields":{"partner":"#main"}}]}]})";
    Resources::SetRoot(dir);
    World w;
    std::string err;
    auto scene =
        ParseScene(R"({"include":["Scenes/Part"],"objects":[{"name":"Main","id":"main"}]})", "main.json", w, &err);
    ASSERT_TRUE(scene) << err;
    EXPECT_EQ(scene->templates.count("P"), 1u);
    ASSERT_EQ(scene->roots.size(), 2u);
    // The including scene's objects come first and the part's after them: index 0 is Main and
    // index 1 is PartObject.
    EXPECT_EQ(scene->roots[1]->GetComponent<Recorder>()->partner.get(), scene->roots[0].get())
        << "parts refer to the including scene's objects";
    ReleaseScene(*scene);
    // The part already defines template P, so a second P in the including scene is refused instead
    // of one silently replacing the other.
    EXPECT_FALSE(ParseScene(R"({"include":["Scenes/Part"],"templates":{"P":{}}})", "main.json", w, &err));
    EXPECT_NE(err.find("defined twice"), std::string::npos) << err;
    EXPECT_FALSE(ParseScene(R"({"include":["Scenes/Missing"]})", "main.json", w, &err));
    // The message names the include as it was written in the scene, without an extension.
    EXPECT_NE(err.find("Scenes/Missing"), std::string::npos) << err;
    std::filesystem::remove_all(dir);
}

// A background load reads its scene a step a frame; whatever the file, the outcome is that of
// reading it at once, and a read given up half-way releases what it built (the sanitizer
// build's leak check sees it otherwise).
TEST_F(EngineTest, ASceneReadInStepsComesOutAsReadAtOnce) {
    char tmpl[] = "/tmp/lamplight-scene-XXXXXX";
    std::string dir = mkdtemp(tmpl);
    std::filesystem::create_directories(dir + "/Scenes");
    std::ofstream(dir + "/Scenes/A.json") << R"({"objects":[{"name":"FromA","components":[{"type":"Recorder",
        "fields":{"partner":"#main"}}]}]})";
    std::ofstream(dir + "/Scenes/B.json") << R"({"templates":{"T":{"name":"FromB"}}})";
    std::ofstream(dir + "/Scenes/Bad.json") << R"({"objects":[{"name":"X","components":[{"type":"Nope"}]}]})";
    Resources::SetRoot(dir);
    struct Case {
        const char* what;
        const char* text;
        // One step parses the text, one more goes to each part, one builds the objects and one
        // fills their fields. Two parts give 1 + 2 + 1 + 1 = 5. A failure ends the count early: a
        // missing second part is met in step 3, and a broken text in step 1.
        int steps;  // steps of a read to its end
    };
    const Case cases[] = {
        {"no parts", R"({"objects":[{"name":"Main","id":"main"}]})", 3},
        {"two parts", R"({"include":["Scenes/A","Scenes/B"],"objects":[{"name":"Main","id":"main"}]})", 5},
        {"a part missing", R"({"include":["Scenes/A","Scenes/Missing"],"objects":[{"name":"Main"}]})", 3},
        {"a part with an unknown component", R"({"include":["Scenes/Bad"],"objects":[{"name":"Main"}]})", 3},
        {"a broken text", R"({"objects":[)", 1},
        {"a reference to no object", R"({"objects":[{"name":"M","components":[{"type":"Recorder",
            "fields":{"partner":"#nobody"}}]}]})",
         3},
    };
    World w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string atOnceError;
        auto atOnce = ParseScene(c.text, "main.json", w, &atOnceError);
        SceneReader reader(c.text, "main.json", w);
        // Starts at one because the call that returns true ends the loop without being counted.
        // Step returns true on failure too, so the loop also ends for the broken cases.
        int steps = 1;
        while (!reader.Step()) ++steps;
        EXPECT_EQ(steps, c.steps);
        auto stepped = reader.TakeScene();
        EXPECT_EQ(bool(stepped), bool(atOnce));
        // Compared for successful cases as well, where both texts have to be the same.
        EXPECT_EQ(reader.error(), atOnceError);
        EXPECT_FALSE(reader.TakeScene()) << "the scene is handed over once";
        if (atOnce && stepped) {
            std::vector<std::string> a, b;
            // Each scene's own roots are compared and not the world's, because both scenes stand
            // in the same world at this point.
            for (auto& r : atOnce->roots) a.push_back(r->name);
            for (auto& r : stepped->roots) b.push_back(r->name);
            EXPECT_EQ(a, b);
            EXPECT_EQ(atOnce->templates.size(), stepped->templates.size());
            ReleaseScene(*stepped);
        }
        if (atOnce) ReleaseScene(*atOnce);
        // Given up after its objects were built, before their fields.
        SceneReader dropped(c.text, "main.json", w);
        // Takes one step fewer than a full read needs: four of five for the scene with two parts,
        // none for the broken text. The reader then leaves scope with its scene not taken, so its
        // destructor has to release what was built.
        for (int i = 0; i + 1 < c.steps && !dropped.Step(); ++i) {}
    }
    std::filesystem::remove_all(dir);
}

// Kinds for the search test: a registered base, a registered derived kind whose record
// names no base, and a derived kind that was never registered.
class Shape : public Component {
public:
    static void Reflect(TypeBuilder<Shape>&) {}
};
// Derives from Shape in C++ while its registration says nothing about it, so a search relying on
// the registry's record alone would miss it.
class Square : public Shape {
public:
    static void Reflect(TypeBuilder<Square>&) {}
};
// Its type is unknown to the registry, and a search for Shape has to find it all the same.
class Circle : public Shape {};
class Other : public Component {
public:
    static void Reflect(TypeBuilder<Other>&) {}
};

// Searches answer as real casts do, on every call (their answers are remembered per type).
TEST_F(EngineTest, ComponentSearchesFindDerivedKindsWhetherRegisteredOrNot) {
    Registry::Get().Register<Shape>("Shape");
    Registry::Get().Register<Square>("Square");  // no base named
    Registry::Get().Register<Other>("Other");
    World w;
    auto a = w.CreateObject("a");
    // Added ahead of the Square, so a search for Shape has to pass over a component that does not
    // match.
    a->AddComponent<Other>();
    auto square = a->AddComponent<Square>();
    auto b = w.CreateObject("b", a.get());
    auto circle = b->AddComponent<Circle>();
    auto c = w.CreateObject("c");
    auto other = c->AddComponent<Other>();
    // The second round repeats the same questions, so a remembered answer that differs from the
    // first shows up, whether it was a find or a null.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "first asked" : "answered again");
        EXPECT_EQ(a->GetComponent<Shape>(), square);
        EXPECT_EQ(a->GetComponent<Square>(), square);
        EXPECT_EQ(b->GetComponent<Shape>(), circle);
        EXPECT_EQ(b->GetComponent<Square>(), nullptr);
        EXPECT_EQ(c->GetComponent<Shape>(), nullptr);
        EXPECT_EQ(c->GetComponent<Other>(), other);
        // b carries only a Circle, which is no Square, so the search goes on up to a.
        EXPECT_EQ(b->GetComponentInParent<Square>(), square);
        std::vector<Ref<Shape>> below;
        a->GetComponentsInChildren(below);
        // The search includes the object it starts from: the square sits on a itself and the
        // circle on its child.
        EXPECT_EQ(below, (std::vector<Ref<Shape>>{square, circle}));
        EXPECT_EQ(w.FindObjectsOfType<Shape>(), (std::vector<Ref<Shape>>{square, circle}));
        EXPECT_EQ(w.FindObjectsOfType<Other>().size(), 2u);
    }
    // Changes the object's state only, not its components, so the two kinds of search now give
    // different answers.
    b->SetActive(false);
    EXPECT_EQ(w.FindObjectsOfType<Shape>(), (std::vector<Ref<Shape>>{square})) << "inactive objects are not searched";
    int all = 0;
    w.ForEachComponentOfType<Shape>([&](Shape&) { ++all; });
    // Visits the circle on the inactive b too, so a caller that wants active ones only has to
    // check for itself.
    EXPECT_EQ(all, 2) << "the full list keeps inactive ones";
}
}  // namespace
