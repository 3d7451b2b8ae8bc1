// Framing points around each board, and the virtual camera that keeps their box in view.
#include <algorithm>
#include <cstring>
#include <functional>

#include "PresentationFixture.h"
#include "engine/render/Camera.h"
#include "engine/render/TargetGroup.h"
#include "engine/render/VirtualCamera.h"
#include "presentation/GroupCameraController.h"
#include "presentation/ScreenLayout.h"

using namespace engine;

namespace lamplight::testing {
namespace {

struct Rig {
    Ref<GameObject> go;
    Ref<TargetGroup> group;
    Ref<GroupCameraController> ctrl;
};

// The controller fills the group that sits on its own object, so both are added to the same one.
// No points exist until Setup is called with a grid.
Rig MakeRig(World& w) {
    Rig r;
    r.go = w.CreateObject("CameraGroup");
    r.group = r.go->AddComponent<TargetGroup>();
    r.ctrl = r.go->AddComponent<GroupCameraController>();
    return r;
}

// Looks at top-level objects only, which is enough for framing points because they have no parent.
int CountRoots(const World& w, const std::string& name) {
    return int(
        std::count_if(w.roots().begin(), w.roots().end(), [&](const Ref<GameObject>& g) { return g->name == name; }));
}

using FramingTest = PresentationTest;

struct FramingCase {
    int w, h;
    Vec3 points[4];
    Vec3 boxMin, boxMax;
};

TEST_F(FramingTest, FourPointsAtTheRootBecomeTheGroupInOrder) {
    // The order is near right, far right, near left, far left. The left pair is one unit apart in
    // x, so the near point sets the box's left side: for 4x3 the box runs from -2.5 to 2.5, one
    // wider than the board, and from 0 to 3 in z.
    const FramingCase cases[] = {
        {4, 3, {{2.5f, 0, 0}, {2.5f, 0, 3}, {-2.5f, 0, 0}, {-1.5f, 0, 3}}, {-2.5f, 0, 0}, {2.5f, 0, 3}},
        {3, 3, {{2.5f, 0, 0}, {2.5f, 0, 3}, {-1.5f, 0, 0}, {-0.5f, 0, 3}}, {-1.5f, 0, 0}, {2.5f, 0, 3}},
        {1, 1, {{1.5f, 0, 0}, {1.5f, 0, 1}, {-0.5f, 0, 0}, {0.5f, 0, 1}}, {-0.5f, 0, 0}, {1.5f, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        World w;
        auto rig = MakeRig(w);
        rig.ctrl->Setup(Grid(c.w, c.h));
        const auto& points = rig.ctrl->framingPoints();
        // Fatal, because the loop below indexes both lists up to 3.
        ASSERT_EQ(points.size(), 4u);
        ASSERT_EQ(rig.group->members.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(points[i]->position(), c.points[i]) << "point " << i;
            EXPECT_EQ(points[i]->parent(), nullptr);
            EXPECT_TRUE(points[i]->components().empty());
            EXPECT_EQ(rig.group->members[i].transform, points[i]);
            EXPECT_EQ(rig.group->members[i].weight, 1.0f);
            EXPECT_EQ(rig.group->members[i].radius, 0.0f);
        }
        auto box = rig.group->BoundingBox();
        ASSERT_TRUE(box);
        EXPECT_EQ(box->min, c.boxMin);
        EXPECT_EQ(box->max, c.boxMax);
    }
}

TEST_F(FramingTest, SecondLoadReplacesThePointsAtTheEndOfItsFrame) {
    World w;
    auto rig = MakeRig(w);
    rig.ctrl->Setup(Grid(4, 3));
    w.Frame(kDt);
    // A copy of the list, not a reference: the second Setup replaces the controller's own list,
    // and the old points must still be reachable for the checks below.
    const auto first = rig.ctrl->framingPoints();

    rig.ctrl->Setup(Grid(6, 5));
    for (auto& p : first) {
        EXPECT_TRUE(Present(p)) << "the old points last until the end of the frame";
        for (auto& m : rig.group->members) EXPECT_NE(m.transform, p) << "but they have left the group";
    }
    EXPECT_EQ(rig.group->members.size(), 4u);
    w.Frame(kDt);
    for (auto& p : first) EXPECT_FALSE(Present(p));
    // Counts in the world and not in the controller's list, so old points that were forgotten but
    // not destroyed would show up as eight.
    EXPECT_EQ(CountRoots(w, "FramingPoint"), 4);
    ASSERT_EQ(rig.group->members.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_EQ(rig.group->members[i].transform, rig.ctrl->framingPoints()[i]);
    EXPECT_EQ(rig.group->BoundingBox()->max.z, 5.0f);
}

TEST_F(FramingTest, WithoutATargetGroupThePointsAreStillManaged) {
    World w;
    auto go = w.CreateObject("Lonely");
    auto ctrl = go->AddComponent<GroupCameraController>();
    ctrl->Setup(Grid(2, 2));
    // The second call has old points to dispose of, which must work with no group to take them out
    // of. After the frame four roots remain, not eight.
    ctrl->Setup(Grid(3, 3));
    w.Frame(kDt);
    EXPECT_EQ(CountRoots(w, "FramingPoint"), 4);
    EXPECT_TRUE(Log::Contains("GroupCameraController: no TargetGroup", true));
}

TEST_F(FramingTest, TargetGroupBoxSkipsAbsentAndWeightlessMembersAndAddsRadius) {
    World w;
    auto group = w.CreateObject("G")->AddComponent<TargetGroup>();
    EXPECT_FALSE(group->BoundingBox()) << "no members, no box";
    auto a = w.CreateObject("a"), b = w.CreateObject("b"), gone = w.CreateObject("gone"),
         light = w.CreateObject("light");
    a->SetPosition({1, 0, 1});
    b->SetPosition({4, 2, 3});
    gone->SetPosition({-50, 0, 0});
    light->SetPosition({50, 0, 0});
    // Only a and b count. The point a gives the minimum (1, 0, 1), while b at (4, 2, 3) is grown
    // by its radius of 0.5 to reach (4.5, 2.5, 3.5). The other two stand at x = -50 and x = 50, so
    // including either would be plain in the box.
    group->AddMember(a, 1, 0);
    group->AddMember(b, 1, 0.5f);
    group->AddMember(gone, 1, 0);
    group->AddMember(light, 0, 0);
    Destroy(gone);
    // Destruction takes effect at the end of the frame, so the member is absent only after this.
    w.Frame(kDt);
    auto box = group->BoundingBox();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->min, (Vec3{1, 0, 1}));
    EXPECT_EQ(box->max, (Vec3{4.5f, 2.5f, 3.5f}));
}

// The rig of the main scene: a target group with the framing component and a virtual camera
// looking down at 55 degrees, and a separate camera object that it places.
struct ViewRig {
    Rig rig;
    Ref<VirtualCamera> vcam;
    Ref<Camera> cam;
};

// The virtual camera sits on the rig and takes its viewing angle from the rig's rotation, then
// places the separate camera object. The rig is turned here, and the group is linked as the one to
// follow, before a frame runs.
ViewRig MakeViewRig(World& w, float margin, float damping) {
    ViewRig v;
    v.cam = w.CreateObject("Main Camera")->AddComponent<Camera>();
    v.rig = MakeRig(w);
    v.rig.go->SetLocalEulerAngles({55, 0, 0});
    v.vcam = v.rig.go->AddComponent<VirtualCamera>();
    v.vcam->follow = v.rig.group;
    v.vcam->camera = v.cam;
    v.vcam->margin = margin;
    v.vcam->damping = damping;
    return v;
}

// Projects the corners of box grown by pad; fills the largest distance from the screen
// centre in half-screens (1 = on the edge) and tells whether every corner is in front.
bool Project(const Camera& cam, const Bounds& box, float pad, float& reach) {
    const World& w = cam.world();
    reach = 0;
    bool inFront = true;
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i pick the corner, a set bit taking the maximum side. For i = 5
        // that is maximum x, minimum y, maximum z. The pad moves each side outward.
        Vec3 c{(i & 1) ? box.max.x + pad : box.min.x - pad, (i & 2) ? box.max.y + pad : box.min.y - pad,
               (i & 4) ? box.max.z + pad : box.min.z - pad};
        Vec3 s = cam.WorldToScreenPoint(c);
        // A point behind the camera can still project to coordinates inside the screen, so reach
        // means something only when this flag stays true. Callers that check the fit assert on
        // both.
        inFront = inFront && s.z > 0;
        // Maps 0 to -1, the middle to 0 and the full width to 1, then drops the sign. On a 720
        // wide screen x = 540 gives 0.5.
        reach = std::max(reach, std::fabs(s.x / float(w.screenWidth) * 2 - 1));
        reach = std::max(reach, std::fabs(s.y / float(w.screenHeight) * 2 - 1));
    }
    return inFront;
}

TEST_F(FramingTest, VirtualCameraFitsEveryBoardInPortraitAndLandscape) {
    // Tall, wide and square screens change which axis limits the fit. Because reach is the larger
    // of the two axes, the same check serves for each of them.
    const int screens[][2] = {{720, 1280}, {1280, 720}, {1080, 1080}};
    const int boards[][2] = {{1, 1}, {4, 3}, {5, 8}, {9, 4}, {12, 12}};
    const float margin = 0.5f;
    for (auto& screen : screens) {
        for (auto& board : boards) {
            SCOPED_TRACE(std::to_string(screen[0]) + "x" + std::to_string(screen[1]) + " screen, board " +
                         std::to_string(board[0]) + "x" + std::to_string(board[1]));
            World w;
            w.screenWidth = screen[0];
            w.screenHeight = screen[1];
            auto v = MakeViewRig(w, margin, 0.4f);
            v.rig.ctrl->Setup(Grid(board[0], board[1]));
            for (int i = 0; i < 180; ++i) w.Frame(kDt);
            auto box = v.rig.group->BoundingBox();
            ASSERT_TRUE(box);
            float reach = 0;
            ASSERT_TRUE(Project(*v.cam, *box, 0, reach));
            EXPECT_LT(reach, 1.0f) << "the whole board box is on screen";
            // Reaching exactly 1 excludes both errors: a camera too close would give more than 1,
            // one too far away less.
            ASSERT_TRUE(Project(*v.cam, *box, margin, reach));
            EXPECT_NEAR(reach, 1.0f, 1e-3f) << "the box with its margin touches the screen's edge";
            EXPECT_LT(Angle(v.cam->gameObject().rotation(), Quat::Euler(55, 0, 0)), 1e-3f);
        }
    }
}

TEST_F(FramingTest, VirtualCameraEasesToTheNextBoard) {
    World w;
    auto v = MakeViewRig(w, 0.5f, 0.4f);
    v.rig.ctrl->Setup(Grid(10, 10));
    // A single frame must already give the full framing, as there is no earlier one to ease from.
    w.Frame(kDt);
    const Vec3 farPos = v.cam->gameObject().position();
    float reach = 0;
    Project(*v.cam, *v.rig.group->BoundingBox(), 0.5f, reach);
    EXPECT_NEAR(reach, 1.0f, 1e-3f) << "the first framing is immediate";

    v.rig.ctrl->Setup(Grid(2, 2));
    w.Frame(kDt);
    const Vec3 stepPos = v.cam->gameObject().position();
    EXPECT_NE(stepPos, farPos) << "it starts moving at once";
    // The camera is still near the distance that suited the 10x10 board, so the small board's box
    // covers only part of the screen.
    Project(*v.cam, *v.rig.group->BoundingBox(), 0.5f, reach);
    EXPECT_LT(reach, 0.9f) << "but one frame is not enough to close in";
    // 240 frames are 4 s, ten times the damping of 0.4, long enough for the easing to die out.
    for (int i = 0; i < 240; ++i) w.Frame(kDt);
    Project(*v.cam, *v.rig.group->BoundingBox(), 0.5f, reach);
    EXPECT_NEAR(reach, 1.0f, 1e-3f);
}

// Setup is never called here, so the group has no box to frame.
TEST_F(FramingTest, VirtualCameraWithoutMembersLeavesTheCameraAlone) {
    World w;
    auto v = MakeViewRig(w, 0.5f, 0.4f);
    v.cam->gameObject().SetPosition({1, 2, 3});
    for (int i = 0; i < 10; ++i) w.Frame(kDt);
    EXPECT_EQ(v.cam->gameObject().position(), (Vec3{1, 2, 3}));
}

// What the framing and the board's place on screen read is remembered between calls; each
// change below must show in the next answer exactly as in one worked out afresh. Every
// answer is asked for before the change, so a stale one would be handed out after it.
struct ParentedRig {
    // The parents let a step change the world pose of the camera or the rig while its local pose
    // stays as it was. A remembered answer that watched only local values would go stale there.
    ViewRig v;
    Ref<GameObject> cameraParent, rigParent;
};
ParentedRig MakeParentedRig(World& w) {
    // Damping 0 makes the camera take up its framing within one frame, so the steps need no
    // settling time.
    ParentedRig p{MakeViewRig(w, 0.5f, 0), w.CreateObject("CameraParent"), w.CreateObject("RigParent")};
    p.v.cam->gameObject().SetParent(p.cameraParent.get());
    p.v.rig.go->SetParent(p.rigParent.get());
    p.v.rig.ctrl->Setup(Grid(6, 5));
    return p;
}
struct FreshnessStep {
    const char* what;
    std::function<void(ParentedRig&)> change;
};
// The steps run in this order on one rig and are not undone, so each builds on those before it.
// The first changes nothing and checks that a repeated question gets the same answer. Each test
// builds its own rig, so nothing carries over between tests.
const FreshnessStep kFreshnessSteps[] = {
    {"nothing", [](ParentedRig&) {}},
    {"the camera's parent moved",
     [](ParentedRig& p) {
         p.cameraParent->SetLocalPosition({0.5f, 2, -1});
     }},
    {"the camera's parent turned", [](ParentedRig& p) { p.cameraParent->SetLocalRotation(Quat::Euler(0, 10, 0)); }},
    {"the camera moved in its parent",
     [](ParentedRig& p) {
         p.v.cam->gameObject().SetLocalPosition({0, 12, -6});
     }},
    {"the field of view", [](ParentedRig& p) { p.v.cam->fieldOfView = 55; }},
    {"the near clip", [](ParentedRig& p) { p.v.cam->nearClip = 3; }},
    {"the screen", [](ParentedRig& p) { p.v.cam->world().screenWidth = 1280; }},
    {"the rig's parent turned", [](ParentedRig& p) { p.rigParent->SetLocalRotation(Quat::Euler(-15, 20, 0)); }},
    {"the rig turned in its parent",
     [](ParentedRig& p) {
         p.v.rig.go->SetLocalEulerAngles({40, 5, 0});
     }},
    {"the view rectangle's bottom",
     [](ParentedRig& p) {
         // The two corners of the view rectangle change in separate steps, so that overlooking
         // either one would be noticed.
         p.v.vcam->viewMin = {0.1f, 0.2f};
     }},
    {"its top",
     [](ParentedRig& p) {
         p.v.vcam->viewMax = {0.9f, 0.7f};
     }},
    {"the margin", [](ParentedRig& p) { p.v.vcam->margin = 1.5f; }},
    {"the raise", [](ParentedRig& p) { p.v.vcam->raise = 2; }},
    {"a framing point moved",
     [](ParentedRig& p) {
         // This is the far right point. Moving it to z = 14 stretches the box from its depth of 5,
         // so the box itself changes and not the lens or a pose.
         p.v.rig.ctrl->framingPoints()[1]->SetPosition({9, 0, 14});
     }},
    {"a framing point dropped", [](ParentedRig& p) { p.v.rig.group->members[0].weight = 0; }},
};

TEST_F(FramingTest, TheFramingFollowsEveryChangeOfWhatItReads) {
    World w;
    auto p = MakeParentedRig(w);
    auto& v = p.v;
    // The framing a rig that never framed before gives for the same inputs.
    auto fresh = [&](const Bounds& box) {
        // A new component for every answer has nothing remembered. Whatever the framing reads from
        // the virtual camera must be copied below: an input left out would make the two answers
        // differ for a reason other than staleness. The box and the camera are passed in, so no
        // group is linked.
        auto other = w.CreateObject("Fresh")->AddComponent<VirtualCamera>();
        // The world rotation is copied because this object stands at the root, without the rig's
        // parent.
        other->gameObject().SetRotation(v.rig.go->rotation());
        other->margin = v.vcam->margin;
        other->raise = v.vcam->raise;
        other->viewMin = v.vcam->viewMin;
        other->viewMax = v.vcam->viewMax;
        const Vec3 at = other->FramingPosition(box, *v.cam);
        Destroy(other->gameObject().ref());
        return at;
    };
    for (const auto& step : kFreshnessSteps) {
        SCOPED_TRACE(step.what);
        v.vcam->FramingPosition(*v.rig.group->BoundingBox(), *v.cam);
        step.change(p);
        // Read after the change, since the last steps alter the box itself.
        const Bounds box = *v.rig.group->BoundingBox();
        const Vec3 got = v.vcam->FramingPosition(box, *v.cam), want = fresh(box);
        // Compares the bits, so even a last-digit rounding difference fails. A remembered value
        // must come out of the same arithmetic as a fresh one, not merely be close to it.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
            << got.x << " " << got.y << " " << got.z << " against " << want.x << " " << want.y << " " << want.z;
        w.Frame(kDt);  // the camera jumps to the framing: the next steps start from there
    }
}

TEST_F(FramingTest, TheBoardOnScreenFollowsEveryChangeOfWhatItReads) {
    World w;
    auto p = MakeParentedRig(w);
    auto& v = p.v;
    // One frame places the camera on the board before the virtual camera is switched off below.
    w.Frame(kDt);
    v.vcam->SetEnabled(false);  // the camera stays where the steps put it
    auto layout = w.CreateObject("Layout")->AddComponent<ScreenLayout>();
    layout->virtualCamera = v.vcam;
    // A negative inset grows the box. In z the near side goes from 0 to -0.5 and the far side from
    // 5 to 4.5, so the depth shifts by half a unit, while x loses half a unit on each side.
    layout->drawnInsetMin = {0.5f, 0, -0.5f};
    layout->drawnInsetMax = {0.5f, 0, 0.5f};
    // The box through the camera corner by corner, the camera's pose and lens taken afresh.
    auto expected = [&](Vec3 insetMin, Vec3 insetMax) {
        const Bounds b = *v.rig.group->BoundingBox();
        const Vec3 lo = b.min + insetMin, hi = b.max - insetMax;
        const GameObject& eye = v.cam->gameObject();
        const float t = std::tan(v.cam->fieldOfView * 0.5f * kDeg2Rad);
        const float W = float(w.screenWidth), H = float(w.screenHeight);
        // Starts inside out, so the first corner sets all four sides.
        UIBox r{1e30f, 1e30f, -1e30f, -1e30f};
        for (int i = 0; i < 8; ++i) {
            // If the insets exceed the box, the upper side is held at the lower one instead of
            // crossing it. The raise is added only to the top: the points lie at y = 0, so a raise
            // of 2 gives a box from 0 to 2.
            const Vec3 p{(i & 1) ? std::max(hi.x, lo.x) : lo.x, (i & 2) ? std::max(hi.y, lo.y) + v.vcam->raise : lo.y,
                         (i & 4) ? std::max(hi.z, lo.z) : lo.z};
            // Into the camera's own axes, where z is the distance straight ahead.
            const Vec3 l = eye.rotation().inverse() * (p - eye.position());
            // A corner at or behind the camera's plane gets a fixed (-1, -1), which avoids
            // dividing by a zero or negative depth. Otherwise l.x = 0 lands on W / 2, and l.x =
            // l.z * t * (W / H) lands on the right edge, W.
            const Vec3 s = l.z <= 1e-6f
                ? Vec3{-1, -1, l.z}
                : Vec3{(l.x / (l.z * t * (W / H)) * 0.5f + 0.5f) * W, (l.y / (l.z * t) * 0.5f + 0.5f) * H, l.z};
            r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
        }
        return r;
    };
    // An empty answer counts as different, and the check for it comes before the box is read.
    auto same = [](const std::optional<UIBox>& a, const UIBox& b) { return a && std::memcmp(&*a, &b, sizeof b) == 0; };
    for (const auto& step : kFreshnessSteps) {
        SCOPED_TRACE(step.what);
        // Both questions are asked before the change because they differ in their insets, and each
        // answer could go stale without the other.
        layout->BoardOnScreen();
        layout->BoardDrawnOnScreen();
        step.change(p);
        EXPECT_TRUE(same(layout->BoardOnScreen(), expected({}, {})));
        EXPECT_TRUE(same(layout->BoardDrawnOnScreen(), expected(layout->drawnInsetMin, layout->drawnInsetMax)));
    }
    const UIBox before = *layout->BoardDrawnOnScreen();
    // Nothing about the camera or the board changes here, only the insets. The right side moves in
    // from 0.5 to 1, so the right edge on screen must move too.
    layout->drawnInsetMax = {1, 0, 1};
    EXPECT_TRUE(same(layout->BoardDrawnOnScreen(), expected(layout->drawnInsetMin, layout->drawnInsetMax)));
    EXPECT_NE(layout->BoardDrawnOnScreen()->x1, before.x1) << "other insets, another box";
}

}  // namespace
}  // namespace lamplight::testing
