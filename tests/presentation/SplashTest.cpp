// The splash scene holds the switch to the main scene until it has shown for 2 seconds.
#include <optional>

#include "PresentationFixture.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"
#include "game/SplashSceneLoader.h"

using namespace engine;

namespace lamplight::testing {
namespace {

// The shipped splash scene, and a small main scene from the fixtures at build index 1.
class SplashTest : public PresentationTest {
protected:
    // Paths beginning with Shipped/ come from the real resource directory and the rest from the
    // test fixtures, so the shipped splash runs against a small main scene. The build list puts
    // the splash at index 0 and the main scene at index 1.
    void SetUp() override {
        PresentationTest::SetUp();
        savedRoot = Resources::Root();
        Resources::SetRoot(LAMPLIGHT_SOURCE_DIR "/tests/presentation/fixtures");
        Resources::SetOverride("Shipped/", LAMPLIGHT_RESOURCE_DIR);
        world.SetBuildList({"Shipped/Scenes/Splash", "Scenes/Main"});
        auto err = world.LoadScene(0);
        ASSERT_FALSE(err) << *err;
    }
    // The resource root and overrides are static, so they are put back for the tests that follow.
    void TearDown() override {
        Resources::ClearOverrides();
        Resources::SetRoot(savedRoot);
    }
    bool OnMainScene() const { return world.FindObject("MainMarker") != nullptr; }

    World world;
    std::string savedRoot;
};

TEST_F(SplashTest, SplashSceneShowsTheTitleAndHoldsTheLoader) {
    auto* title = world.FindObject("Title");
    ASSERT_TRUE(title);
    auto text = title->GetComponent<Text>();
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text, "Lamplight");
    EXPECT_TRUE(title->GetComponentInParent<Canvas>());
    EXPECT_TRUE(world.FindObjectOfType<Camera>());
    EXPECT_TRUE(world.FindObjectOfType<SplashSceneLoader>());
}

// The expected switch is the later of the end of the load and the release, which is the activation
// time if given and 2 s otherwise. A load of 1.0 with activation at 0.5 gives 1.0; a load of 3
// without activation gives 3.
struct SplashCase {
    const char* what;
    double loadSeconds;
    std::optional<double> activateAt;  // a control calls ActivateScene at this time
    double switchAt;
};

TEST_F(SplashTest, MainSceneReplacesTheSplashNoEarlierThanTwoSecondsUnlessActivated) {
    const SplashCase cases[] = {
        {"a fast load waits for 2 s", 0, std::nullopt, 2.0},
        {"a slow load switches as soon as it is done", 3, std::nullopt, 3.0},
        {"an early activation switches at once when loaded", 0, 0.5, 0.5},
        {"an early activation waits for the load", 1.0, 0.5, 1.0},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // SetUp has already loaded the splash for the first case. Later ones start on the main
        // scene with the clocks run on, so the log, the clocks and the scene are all reset, or the
        // 2 s hold would be measured from a stale time.
        if (!first) {
            Log::ClearCapture();
            world.time.time = world.time.sceneLoadTime = 0;
            world.time.realtime = 0;
            ASSERT_FALSE(world.LoadScene(0));
        }
        first = false;
        world.simulatedLoadSeconds = c.loadSeconds;
        std::optional<double> switchedAt;
        bool activated = false;
        // The 6 s limit is twice the latest expected switch, so a switch that never comes ends in
        // a failure and not an endless loop.
        while (!switchedAt && world.time.time < 6) {
            if (c.activateAt && !activated && world.time.time >= *c.activateAt) {
                auto* loader = world.FindObject("SplashSceneLoader");
                ASSERT_TRUE(loader);
                EXPECT_TRUE((Binding{loader->ref(), "ActivateScene", {}}.Invoke())) << "bound by name from a control";
                activated = true;
            }
            world.Frame(kDt);
            if (OnMainScene()) switchedAt = world.time.time;
        }
        ASSERT_TRUE(switchedAt) << "the main scene never replaced the splash";
        EXPECT_GE(*switchedAt, c.switchAt - 1e-6);
        // Allows two frames of lateness, since the switch can show only at a frame's end: for 2.0
        // s the window is 2.0 to about 2.033. The 1e-6 absorbs rounding from adding up 1/60 steps.
        EXPECT_LE(*switchedAt, c.switchAt + 2 * kDt + 1e-6);
        EXPECT_FALSE(world.FindObject("Title")) << "the splash scene is gone";
        EXPECT_FALSE(world.FindObjectOfType<SplashSceneLoader>());
        size_t warnings = 0;
        // The captured log was emptied before this case, so the count covers one run of the
        // splash.
        for (auto& line : Log::Captured()) warnings += line.level == LogLevel::Warning;
        EXPECT_EQ(warnings, 1u) << "one warning when the background load starts";
    }
}

}  // namespace
}  // namespace lamplight::testing
