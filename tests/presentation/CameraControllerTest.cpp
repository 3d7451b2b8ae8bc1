// The follow-and-zoom camera: spring-smoothed follow, zoom with the spread, grid points.
#include "PresentationFixture.h"
#include "engine/render/Camera.h"
#include "presentation/CameraController.h"

using namespace engine;

namespace lamplight::testing {
namespace {

// Both components sit on one object, so the pose that the controller moves is read through the
// camera's gameObject().
struct ZoomRig {
    Ref<Camera> cam;
    Ref<CameraController> ctrl;
};

ZoomRig MakeZoomRig(World& w) {
    auto go = w.CreateObject("Camera");
    ZoomRig r;
    r.cam = go->AddComponent<Camera>();
    r.ctrl = go->AddComponent<CameraController>();
    return r;
}

using CameraControllerTest = PresentationTest;

TEST_F(CameraControllerTest, EmptyTargetsNeitherMoveNorZoom) {
    World w;
    auto r = MakeZoomRig(w);
    r.cam->gameObject().SetPosition({1, 2, 3});
    // An arbitrary value away from both zoom ends, 10 and 40, so that easing toward either of them
    // would show.
    r.cam->fieldOfView = 33;
    for (int i = 0; i < 30; ++i) w.Frame(kDt);
    EXPECT_EQ(r.cam->gameObject().position(), (Vec3{1, 2, 3}));
    EXPECT_EQ(r.cam->fieldOfView, 33.0f);
}

// A critically damped spring with smoothing time 0.5 (omega = 4), starting at rest:
// x(t) = goal + (x0 - goal)(1 + 4t) e^(-4t).
TEST_F(CameraControllerTest, SinglePointIsFollowedLikeACriticallyDampedSpring) {
    World w;
    auto r = MakeZoomRig(w);
    r.ctrl->targets = {{3, 0, 4}};
    r.ctrl->offset = {0, 10, -5};
    // The goal is the target's centre plus this offset: (3, 0, 4) + (0, 10, -5) = (3, 10, -1).
    const Vec3 goal{3, 10, -1};
    const Vec3 start{0, 0, 0};
    const float dist = (goal - start).length();
    float lastGap = dist;
    for (int frame = 1; frame <= 120; ++frame) {
        w.Frame(kDt);
        const Vec3 p = r.cam->gameObject().position();
        const float gap = (goal - p).length();
        EXPECT_LE(gap, lastGap + 1e-5f) << "never overshoots or turns back, frame " << frame;
        lastGap = gap;
        // Checked every quarter second. At t = 0.5 the formula leaves 3 * e^(-2), about 0.406 of
        // the distance of 10.49, so a gap of about 4.26. The tolerance of one percent of the
        // distance allows for stepping the spring frame by frame.
        if (frame % 15 == 0) {
            const double t = frame * kDt;
            const double expectedGap = dist * (1 + 4 * t) * std::exp(-4 * t);
            EXPECT_NEAR(gap, expectedGap, 0.01 * dist) << "t=" << t;
        }
    }
    EXPECT_GT(r.ctrl->velocity.length(), 0.0f) << "the velocity is carried between frames";
    for (int i = 0; i < 300; ++i) w.Frame(kDt);
    EXPECT_NEAR((goal - r.cam->gameObject().position()).length(), 0.0f, 1e-3f);
    // No spread: from 40 the view eases toward maxZoom (10) by dt of the gap each frame.
    EXPECT_NEAR(r.cam->fieldOfView, 10 + 30 * std::pow(1 - kDt, 420), 1e-3) << "a single point has no spread";
}

TEST_F(CameraControllerTest, ZoomEasesByTheFrameTime) {
    World w;
    auto r = MakeZoomRig(w);
    r.ctrl->targets = {{0, 0, 0}};
    r.cam->fieldOfView = 40;
    w.Frame(0.25);
    EXPECT_NEAR(r.cam->fieldOfView, 40 + (10 - 40) * 0.25f, 1e-4f);
    // The view stands at 32.5 here. Three times the remaining gap of -22.5 would carry it to -35
    // if the step were not limited.
    w.Frame(3.0);  // the step is clamped to the whole way
    EXPECT_EQ(r.cam->fieldOfView, 10.0f);
}

struct SpreadCase {
    const char* what;
    std::vector<Vec3> points;
    float widthModifier, heightModifier;
    float fov;
};

TEST_F(CameraControllerTest, GoalFieldOfViewFollowsTheWeightedSpread) {
    // Each goal is 10 + 30 * min(1, spread / 500), where the spread is the box's x size times the
    // width weight plus its y size times the height weight. For 100 along x and 150 along y the
    // spread is 250, half the limit, so 10 + 15 = 25.
    const SpreadCase cases[] = {
        {"250 along x", {{0, 0, 0}, {250, 0, 0}}, 1, 1, 25},
        {"500 along x", {{-250, 0, 0}, {250, 0, 0}}, 1, 1, 40},
        {"beyond the limiter", {{0, 0, 0}, {2000, 0, 0}}, 1, 1, 40},
        {"250 along y", {{0, 0, 0}, {0, 250, 0}}, 1, 1, 25},
        {"z is not used", {{0, 0, 0}, {0, 0, 1000}}, 1, 1, 10},
        {"x and y add", {{0, 0, 0}, {100, 150, 0}, {50, 50, 50}}, 1, 1, 25},
        {"width weight", {{0, 0, 0}, {125, 0, 0}}, 2, 1, 25},
        {"height weight", {{0, 0, 0}, {0, 500, 0}}, 1, 0.5f, 25},
    };
    for (const auto& c : cases) {
        World w;
        auto r = MakeZoomRig(w);
        r.ctrl->targets = c.points;
        r.ctrl->screenWidthModifier = c.widthModifier;
        r.ctrl->screenHeightModifier = c.heightModifier;
        w.Frame(1.0);  // a whole second reaches the goal in one step
        EXPECT_NEAR(r.cam->fieldOfView, c.fov, 1e-4f) << c.what;
    }
}

TEST_F(CameraControllerTest, CentreOfSeveralPointsIsTheCentreOfTheirBox) {
    World w;
    auto r = MakeZoomRig(w);
    // The box runs from -2 to 6, 0 to 4 and 0 to 10, so its centre is (2, 2, 5). The average of
    // the points would be (1.25, 1.25, 2.75), so the two cannot be confused. No offset is set, and
    // the camera settles on the centre itself.
    r.ctrl->targets = {{-2, 0, 0}, {6, 4, 0}, {0, 0, 10}, {1, 1, 1}};
    for (int i = 0; i < 600; ++i) w.Frame(kDt);
    const Vec3 p = r.cam->gameObject().position();
    EXPECT_NEAR(p.x, 2, 1e-3f);
    EXPECT_NEAR(p.y, 2, 1e-3f);
    EXPECT_NEAR(p.z, 5, 1e-3f);
}

// The points are listed left, right, lower, upper. An even width gives a pair symmetric about
// zero, while an odd one is shifted: width 3 gives -1 and 2. The parity of the width also shifts
// the other pair: height 3 starts at -3.5 under width 4 but at -3 under width 3.
struct GridPoints {
    int w, h;
    Vec3 points[4];
};

TEST_F(CameraControllerTest, SetupCameraPointsFromTheGrid) {
    // Integer halves truncate toward zero: W = 2 gives (-3) div 2 = -1.
    const GridPoints cases[] = {
        {4, 3, {{-1.5f, 0, 0}, {1.5f, 0, 0}, {0, -3.5f, -3.5f}, {0, 2.5f, 3.5f}}},
        {3, 3, {{-1, 0, 0}, {2, 0, 0}, {0, -3, -3}, {0, 3, 4}}},
        {2, 2, {{-0.5f, 0, 0}, {0.5f, 0, 0}, {0, -2.5f, -2.5f}, {0, 1.5f, 1.5f}}},
        {1, 1, {{0, 0, 0}, {1, 0, 0}, {0, -1, -1}, {0, 1, 1}}},
    };
    for (const auto& c : cases) {
        World w;
        auto r = MakeZoomRig(w);
        // A leftover point: if the setup appended instead of replacing, the list would hold five
        // entries.
        r.ctrl->targets = {{9, 9, 9}};
        r.ctrl->SetupCamera(Grid(c.w, c.h));
        ASSERT_EQ(r.ctrl->targets.size(), 4u) << "the list is replaced";
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.ctrl->targets[size_t(i)], c.points[i]) << c.w << "x" << c.h << " point " << i;
    }
}

}  // namespace
}  // namespace lamplight::testing
