// The selective glow on the dummy renderer: the recorded command list, when it is rebuilt,
// and the image pass's targets.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/DummyRenderer.h"
#include "engine/render/EngineTypes.h"
#include "engine/render/MeshRenderer.h"
#include "presentation/BloomEngine.h"
#include "presentation/BloomRegistry.h"
#include "presentation/GlowTypes.h"
#include "presentation/SelectiveBloom.h"

using namespace engine;
using lamplight::BloomEngine;
using lamplight::BloomRegistry;
using lamplight::SelectiveBloom;
using Op = RecordingBackend::Op;

namespace {

// Holds a world, a dummy renderer over it, and one camera carrying the BloomEngine under test. The
// world is declared before the renderer because members are initialised in that order and the
// renderer is built from the world.
class GlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        lamplight::RegisterPresentationGlow();
        // The registry's state is static and outlives a test. Without this reset, the shut-down
        // state left by the registry-destroying test would make Instance() return null in
        // whichever test ran next.
        BloomRegistry::ResetForNewRun();
        Log::SetSink(nullptr);
        // Neither side divides by four, so the quarter-size check can tell rounding down from
        // rounding to nearest or up.
        world.screenWidth = 102;
        world.screenHeight = 61;
        auto camGo = world.CreateObject("Main Camera");
        camera = camGo->AddComponent<Camera>();
        engine = camGo->AddComponent<BloomEngine>();
    }
    Ref<SelectiveBloom> MakeGlow(const std::string& name, bool withRenderer = true) {
        auto go = world.CreateObject(name);
        if (withRenderer) go->AddComponent<MeshRenderer>()->mesh = "Lamp";
        return go->AddComponent<SelectiveBloom>();
    }
    // The objects drawn by the current command list, by name.
    std::vector<std::string> Drawn() const {
        // Reads the recorded list, not rendered ops, so a rebuild shows up without running a
        // frame. The engine must be enabled, since buffer() is null while it is disabled, and the
        // listed renderers must still exist because their handles are locked and dereferenced.
        std::vector<std::string> names;
        for (auto& c : engine->buffer()->commands())
            if (auto* d = std::get_if<CommandBuffer::DrawRendererCmd>(&c))
                names.push_back(d->renderer.lock()->gameObject().name);
        return names;
    }
    // The ops of the last rendered frame.
    std::vector<Op> LastFrame() const {
        std::vector<Op> out;
        auto& ops = dummy.backend.ops;
        // Walks back from the end to just after the previous frame's UI op. The first step is
        // unconditional, so the UI op closing the last frame does not stop the walk at once. With
        // X, UI, A, B, UI, start goes 5, 4, 3, 2 and stops because ops[1] is UI, giving A, B, UI.
        // With a single frame it runs down to 0.
        size_t start = ops.size();
        while (start > 0 && (start == ops.size() || ops[start - 1].kind != Op::UI)) --start;
        return {ops.begin() + long(start), ops.end()};
    }
    World world;
    DummyRenderer dummy{world};
    Ref<Camera> camera;
    Ref<BloomEngine> engine;
    static constexpr double kDt = 1.0 / 60.0;
};

TEST_F(GlowTest, WithoutGlowObjectsTheMapIsClearedAndTheImagePassRunsEveryFrame) {
    for (int frame = 0; frame < 2; ++frame) {
        world.Frame(kDt);
        auto ops = LastFrame();
        // A fatal check, because the ops below are read by index.
        ASSERT_GE(ops.size(), 9u);
        // The glow map: full camera size with depth, cleared to opaque black, published.
        EXPECT_EQ(ops[0].kind, Op::SetTarget);
        ASSERT_NE(ops[0].dst, nullptr);
        const RenderTexture* map = ops[0].dst;
        EXPECT_EQ(map->width, 102);
        EXPECT_EQ(map->height, 61);
        EXPECT_EQ(map->depth, 24);
        EXPECT_EQ(ops[1].kind, Op::Clear);
        EXPECT_TRUE(ops[1].depth && ops[1].color);
        EXPECT_EQ(ops[1].c, Color(0, 0, 0, 1));
        EXPECT_EQ(ops[2].kind, Op::SetGlobal);
        EXPECT_EQ(ops[2].name, "_GlowMap");
        EXPECT_EQ(ops[2].dst, map);
        std::vector<int> passes;
        for (auto& op : ops) {
            EXPECT_NE(op.kind, Op::Draw) << "nothing glows";
            if (op.kind == Op::Blit) {
                EXPECT_EQ(op.name, "Custom/Bloom");
                passes.push_back(op.pass);
            }
        }
        // The order of use, not of number: 2 copies the frame to the screen, 0 fills the first
        // small target, 1 goes from that to the second, and 3 puts the result on the screen.
        EXPECT_EQ(passes, (std::vector<int>{2, 0, 1, 3}));
    }
    EXPECT_EQ(engine->buildCount(), 1) << "the list is recorded once and replayed";
}

TEST_F(GlowTest, ImagePassTargetsAreAQuarterOfTheFrameRoundedDown) {
    world.Frame(kDt);
    std::vector<Op> blits;
    for (auto& op : LastFrame())
        if (op.kind == Op::Blit) blits.push_back(op);
    ASSERT_EQ(blits.size(), 4u);
    // Here the screen has no depth, so the scene was drawn into an off-screen texture, which is
    // the first blit's source. A null destination means the screen.
    const RenderTexture* frame = blits[0].src;
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->width, 102);
    EXPECT_EQ(frame->height, 61);
    EXPECT_EQ(blits[0].dst, nullptr) << "pass 2 copies the frame onto the screen";
    const RenderTexture* a = blits[1].dst;
    const RenderTexture* b = blits[2].dst;
    ASSERT_TRUE(a && b);
    // Pass 1 reads a and writes b, so the two must be different textures.
    EXPECT_NE(a, b);
    EXPECT_EQ(blits[1].src, frame);
    EXPECT_EQ(blits[2].src, a);
    EXPECT_EQ(blits[3].src, b);
    EXPECT_EQ(blits[3].dst, nullptr);
    for (auto* t : {a, b}) {
        // 102 / 4 = 25.5 becomes 25, and 61 / 4 = 15.25 becomes 15.
        EXPECT_EQ(t->width, 25);
        EXPECT_EQ(t->height, 15);
        EXPECT_EQ(t->depth, 0);
    }
    EXPECT_FALSE(a->inUse || b->inUse) << "released after the pass";
    // Measured after one full frame, when the targets have been created; growth in the next frame
    // would mean that a target was not handed back for reuse.
    size_t pool = dummy.backend.poolSize();
    world.Frame(kDt);
    EXPECT_EQ(dummy.backend.poolSize(), pool) << "a steady frame reuses its targets";
}

TEST_F(GlowTest, OnAScreenWithDepthTheSceneIsDrawnThereAndTheImagePassWorksInPlace) {
    dummy.backend.screenHasDepth = true;
    world.Frame(kDt);
    auto ops = LastFrame();
    auto scene = std::find_if(ops.begin(), ops.end(), [](const Op& op) { return op.kind == Op::Scene; });
    ASSERT_NE(scene, ops.end());
    // The reverse iterator made from scene starts at the op just before it, so this finds the
    // nearest target set ahead of the scene and not the glow map's, which is set earlier in the
    // frame.
    auto target = std::find_if(std::make_reverse_iterator(scene), ops.rend(),
                               [](const Op& op) { return op.kind == Op::SetTarget; });
    ASSERT_NE(target, ops.rend());
    ASSERT_NE(target->dst, nullptr);
    EXPECT_TRUE(target->dst->isScreen) << "the scene goes straight onto the screen";
    std::vector<Op> blits;
    for (auto& op : ops)
        if (op.kind == Op::Blit) blits.push_back(op);
    ASSERT_EQ(blits.size(), 4u);
    EXPECT_EQ(blits[0].src, target->dst) << "pass 2 is given the screen as the frame";
    EXPECT_EQ(blits[0].src->width, 102);
    EXPECT_EQ(blits[0].src->height, 61);
    EXPECT_EQ(blits[3].dst, nullptr);
    // The glow map is 102 wide as well, but has depth 24; depth 16 is what singles out an
    // off-screen frame.
    for (auto& rt : dummy.backend.pool())
        EXPECT_FALSE(rt->width == 102 && rt->depth == 16) << "no off-screen copy of the frame";
    // A lower render scale still needs its own smaller target.
    dummy.settings.renderScale = 0.5f;
    world.Frame(kDt);
    for (auto& op : LastFrame())
        if (op.kind == Op::SetTarget && op.dst && op.dst->isScreen) ADD_FAILURE() << "scaled scene drawn on the screen";
}

TEST_F(GlowTest, OnlyGlowObjectsAreDrawnIntoTheMapWithTheirColourAtBuildTime) {
    auto plain = world.CreateObject("Tile");
    plain->AddComponent<MeshRenderer>()->mesh = "Tile";
    auto lamp = MakeGlow("Lamp");
    lamp->Color = Color(0.2f, 0.9f, 0.4f, 1);
    lamp->Strength = 2.5f;
    MakeGlow("NoRenderer", false);
    world.Frame(kDt);
    // Tile has a renderer but no glow, and NoRenderer has a glow but no renderer; an object needs
    // both to be listed.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"Lamp"})) << "objects without a renderer are skipped";
    for (auto& c : engine->buffer()->commands())
        if (auto* d = std::get_if<CommandBuffer::DrawRendererCmd>(&c)) {
            EXPECT_EQ(d->material->shader, "Custom/Emission");
            EXPECT_EQ(d->material->GetColor("_BloomColor"), lamp->Color);
            EXPECT_FLOAT_EQ(d->material->GetFloat("_Strength"), 2.5f);
            EXPECT_EQ(d->submesh, 0);
        }
    // The frame: the map's target is set and cleared (depth too) before the glow object is drawn.
    auto ops = LastFrame();
    // The draw sits between the clear and the publishing of the map, so SetGlobal moves from index
    // 2, where it is with nothing glowing, to index 3.
    ASSERT_GE(ops.size(), 4u);
    EXPECT_EQ(ops[1].kind, Op::Clear);
    EXPECT_EQ(ops[2].kind, Op::Draw);
    EXPECT_EQ(ops[2].name, "Lamp");
    EXPECT_EQ(ops[3].kind, Op::SetGlobal);
    EXPECT_EQ(camera->commandBuffers(CameraEvent::BeforeLighting).size(), 1u);
    EXPECT_EQ(camera->commandBuffers(CameraEvent::BeforeLighting)[0]->name, "Selective Bloom");
}

TEST_F(GlowTest, AddingTwiceKeepsOneEntryAndRaisesTwoEvents) {
    auto glow = MakeGlow("Lamp");
    // This frame registers the lamp, so the two Add calls below repeat an entry that is already
    // there.
    world.Frame(kDt);
    auto* reg = BloomRegistry::Instance();
    ASSERT_NE(reg, nullptr);
    EXPECT_EQ(world.FindObject("BloomRegistry (Singleton)") != nullptr, true);
    int events = 0;
    // The address of events serves as the key that Unsubscribe needs later. The callback holds a
    // reference to this local, so it must be unsubscribed before the test returns.
    reg->Subscribe(&events, [&events] { ++events; });
    reg->Add(glow.get());
    reg->Add(glow.get());
    EXPECT_EQ(reg->Objects().size(), 1u);
    EXPECT_EQ(events, 2);
    reg->Unsubscribe(&events);
    reg->Remove(glow.get());
    EXPECT_EQ(events, 2) << "unsubscribed";
    EXPECT_TRUE(reg->Objects().empty());
}

TEST_F(GlowTest, StrengthChangesBeyondTheToleranceRebuildTwice) {
    struct Case {
        const char* what;
        float strengthDelta;
        Color color;
        // Builds expected in the frame after the change; a change that counts costs two, not one.
        int rebuilds;
    };
    // Rows expecting 0 rebuilds rely on a new glow starting out as Color(1, 0, 0, 1). The last row
    // differs in alpha alone, which shows that alpha takes part in the comparison.
    const Case cases[] = {
        {"no change", 0.0f, Color(1, 0, 0, 1), 0},
        {"within 0.005", 0.004f, Color(1, 0, 0, 1), 0},
        {"beyond 0.005", 0.006f, Color(1, 0, 0, 1), 2},
        {"colour change", 0.0f, Color(1, 0, 0, 0.9f), 2},
    };
    for (auto& c : cases) {
        auto glow = MakeGlow(c.what);
        world.Frame(kDt);  // first frame: registers (colour starts unlike the last one)
        // Taken after the registering frame, so the builds caused by adding the glow are not
        // counted.
        int before = engine->buildCount();
        glow->Strength += c.strengthDelta;
        glow->Color = c.color;
        world.Frame(kDt);
        EXPECT_EQ(engine->buildCount() - before, c.rebuilds) << c.what;
        // A second frame without changes must add no builds, which shows that the new values were
        // remembered as the ones to compare with.
        world.Frame(kDt);
        EXPECT_EQ(engine->buildCount() - before, c.rebuilds) << c.what << ": settles";
        // The old glow is destroyed and a frame run so that its removal cannot add builds to the
        // next case's count.
        Destroy(glow->gameObjectRef());
        world.Frame(kDt);
    }
}

TEST_F(GlowTest, DisablingAGlowObjectRemovesItFromTheNextList) {
    auto a = MakeGlow("A");
    auto b = MakeGlow("B");
    world.Frame(kDt);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A", "B"}));
    a->SetEnabled(false);
    // No frame runs between the disabling and this check, so the rebuild must happen inside
    // SetEnabled. Deactivating the whole object, as done to B next, has the same effect.
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"B"})) << "rebuilt at once through the change event";
    b->gameObject().SetActive(false);
    EXPECT_TRUE(Drawn().empty());
    a->SetEnabled(true);
    world.Frame(kDt);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A"}));
}

TEST_F(GlowTest, DisablingTheEngineDetachesItsListAndReEnablingRebuildsIt) {
    MakeGlow("A");
    world.Frame(kDt);
    engine->SetEnabled(false);
    EXPECT_EQ(engine->buffer(), nullptr);
    EXPECT_TRUE(camera->commandBuffers(CameraEvent::BeforeLighting).empty());
    // B arrives while the engine is off. It goes into the registry without causing a build, and
    // the list made on re-enabling picks it up from there.
    int builds = engine->buildCount();
    MakeGlow("B");
    world.Frame(kDt);
    EXPECT_EQ(engine->buildCount(), builds) << "a disabled engine does not listen";
    engine->SetEnabled(true);
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"A", "B"}));
    // A count of one shows that the new list replaced the old one and was not attached beside it.
    EXPECT_EQ(camera->commandBuffers(CameraEvent::BeforeLighting).size(), 1u);
}

TEST_F(GlowTest, AfterTheRegistryIsDestroyedGlowingEndsForTheRun) {
    MakeGlow("A");
    world.Frame(kDt);
    ASSERT_NE(BloomRegistry::Instance(), nullptr);
    Destroy(world.FindObject("BloomRegistry (Singleton)"));
    // The shut-down state is checked after this frame, once the destruction has gone through.
    world.Frame(kDt);
    EXPECT_TRUE(BloomRegistry::shuttingDown());
    EXPECT_EQ(BloomRegistry::Instance(), nullptr);
    auto late = MakeGlow("Late");
    world.Frame(kDt);  // its change check re-registers: does nothing now
    EXPECT_EQ(world.FindObject("BloomRegistry (Singleton)"), nullptr) << "not created again";
    // Switching the engine off and on forces a fresh recording while there is no registry to read
    // from.
    engine->SetEnabled(false);
    engine->SetEnabled(true);
    EXPECT_TRUE(Drawn().empty()) << "a list built now draws nothing";
    world.Frame(kDt);
    bool cleared = false;
    // The empty list must still clear the map to opaque black, or glow from earlier frames would
    // stay in it.
    for (auto& op : LastFrame()) cleared |= op.kind == Op::Clear && op.c == Color(0, 0, 0, 1);
    EXPECT_TRUE(cleared);
}

}  // namespace
