// Idle motion of decor: floaters bob and rock around their rest pose, Rotate turns per
// frame about local z, RotateR turns per second about world y.
#include <nlohmann/json.hpp>

#include "PresentationFixture.h"
#include "engine/core/Random.h"
#include "engine/core/Registry.h"
#include "presentation/Floater.h"
#include "presentation/Rotate.h"
#include "presentation/RotateR.h"

using namespace engine;

namespace lamplight::testing {
namespace {

// A floater as a scene sets it up: the limits are private, set through the registered fields.
class AmbientMotionTest : public PresentationTest {
protected:
    // The pose goes in before the floater is attached, because a floater takes its rest from the
    // pose it has when it is enabled. The fields are loaded between creating the component and
    // attaching it, so it starts with its limits in place.
    Ref<GameObject> Place(Vec3 position, Vec3 rotation, const Json& fields) {
        auto go = world.CreateObject("Decor");
        go->SetLocalPosition(position);
        go->SetLocalEulerAngles(rotation);
        auto f = std::make_shared<Floater>();
        const TypeInfo* type = Registry::Get().Find("Floater");
        LoadContext ctx;
        for (auto& [name, value] : fields.items()) {
            const FieldInfo* field = type->FindField(name);
            // Not a fatal assertion: those need a void function, and this one returns the object.
            // An unknown field name is therefore reported here and then stepped over by the check
            // below, which keeps a null field from being used.
            EXPECT_TRUE(field) << name;
            if (field) field->load(f.get(), value, ctx);
        }
        go->AddComponent(f);
        return go;
    }
    Ref<GameObject> PlaceStill() { return Place({1, 2, 3}, {10, 20, 30}, Json::object()); }
    // Bobs up to 0.2 along y and rocks up to 10 degrees about z. The yaw of 45 makes the rest
    // rotation differ from identity, so a floater that rocked around identity instead of its rest
    // would be caught.
    Ref<GameObject> PlaceBob() {
        return Place({1, 2, 3}, {0, 45, 0}, {{"positionLimits", {0, 0.2, 0}}, {"rotationLimit", {0, 0, 10}}});
    }

    World world;
};

TEST_F(AmbientMotionTest, FloaterWithoutLimitsStaysAtRest) {
    auto go = PlaceStill();
    const Vec3 pos = go->position();
    const Quat rot = go->rotation();
    // 200 frames of 0.05 s make 10 s, more than a full period, so a displacement could not hide at
    // a zero crossing of the sine.
    for (int i = 0; i < 200; ++i) {
        world.Frame(0.05);
        ASSERT_EQ(go->position(), pos) << "frame " << i;
        ASSERT_LT(Angle(go->rotation(), rot), 1e-2f) << "frame " << i;
    }
}

TEST_F(AmbientMotionTest, FloaterBobsWithinItsLimitsOnGameTimeSinceTheSceneLoaded) {
    // The scene was loaded at 7.3 s of game time; the phase counts from there.
    world.time.time = world.time.sceneLoadTime = 7.3;
    auto go = PlaceBob();
    auto f = go->GetComponent<Floater>();
    const Vec3 rest{1, 2, 3};
    const Quat restRot = Quat::Euler(0, 45, 0);
    float lo = 0, hi = 0, maxTilt = 0;
    for (int i = 0; i < 420; ++i) {  // 7 s, more than one period of 2 pi seconds
        world.Frame(kDt);
        const Vec3 p = go->position();
        const float dy = p.y - rest.y;
        ASSERT_EQ(p.x, rest.x);
        ASSERT_EQ(p.z, rest.z);
        ASSERT_LE(std::fabs(dy), 0.2f + 1e-5f);
        // The offset rand is in radians and shifts each floater along the same sine. With rand 0,
        // a quarter period (about 1.57 s) after loading gives the full 0.2. The time is read after
        // the frame, so it is the time the pose was worked out for.
        const double phase = world.time.timeSinceLevelLoad() + double(f->rand);
        ASSERT_NEAR(dy, 0.2 * std::sin(phase), 1e-5) << "at a multiple of pi it is at rest";
        const float tilt = Angle(go->rotation(), restRot);
        ASSERT_LE(tilt, 10.0f + 1e-2f);
        lo = std::min(lo, dy);
        hi = std::max(hi, dy);
        maxTilt = std::max(maxTilt, tilt);
    }
    // A sample falls at most half a frame, 1/120 s, from the peak, where the sine is still above
    // 0.9999. The highest dy seen is thus about 0.2, and 0.199 leaves room for rounding only.
    EXPECT_GT(hi, 0.199f);
    EXPECT_LT(lo, -0.199f);
    EXPECT_GT(maxTilt, 9.9f) << "it rocks in step with the bobbing";
}

TEST_F(AmbientMotionTest, FloaterPhaseIsAWholeNumberFrom0To99) {
    // A fixed seed makes the draws repeatable. With 100 equally likely values, 2000 draws would
    // miss a given one about twice in a thousand million runs, so both ends of the range can be
    // demanded exactly.
    Random::Seed(20240601);
    auto go = PlaceStill();
    auto f = go->GetComponent<Floater>();
    // Both start outside the range 0 to 99, on the wrong side, so the first draw replaces them
    // both.
    float lo = 100, hi = -1;
    for (int i = 0; i < 2000; ++i) {
        f->Init();
        ASSERT_EQ(f->rand, std::floor(f->rand));
        lo = std::min(lo, f->rand);
        hi = std::max(hi, f->rand);
    }
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, 99.0f);
}

TEST_F(AmbientMotionTest, ReenablingAFloaterTakesTheDisplacedPoseAsItsRest) {
    auto go = PlaceBob();
    auto f = go->GetComponent<Floater>();
    // With phase 0, one second gives 0.2 * sin(1), about 0.168, which clears the 0.1 demanded
    // below. A drawn phase could spoil this: rand 2 would give 0.2 * sin(3), about 0.028.
    f->rand = 0;  // s = sin(T): well away from rest after a second
    for (int i = 0; i < 60; ++i) world.Frame(kDt);
    const Vec3 displaced = go->position();
    ASSERT_GT(std::fabs(displaced.y - 2.0f), 0.1f);
    f->SetEnabled(false);
    f->SetEnabled(true);
    EXPECT_EQ(f->startingPos, displaced);
}

TEST_F(AmbientMotionTest, RotateTurns15DegreesAboutLocalZIn10FramesOfAnyLength) {
    auto go = world.CreateObject("Fan");
    go->SetLocalEulerAngles({30, 40, 0});
    go->AddComponent<Rotate>();
    // Taken before the first frame, so the ten steps are measured from the untouched pose.
    const Quat start = go->rotation();
    const Vec3 axis = go->forward();
    // The lengths add up to about 1.97 s and differ up to a thousandfold. Only a fixed 1.5 degrees
    // per frame gives 15 degrees here; a turn scaled by time would not.
    const double frames[] = {0.001, 0.5, 0.016, 0.1, 0.033, 1.0, 0.002, 0.25, 0.05, 0.016};
    for (double dt : frames) world.Frame(dt);
    // Multiplying on the right applies the turn in the object's own axes. On the left it would
    // turn about world z, which the tilt of (30, 40, 0) makes a different axis.
    EXPECT_LT(Angle(go->rotation(), start * Quat::AngleAxis(15, {0, 0, 1})), 1e-2f);
    EXPECT_LT((go->forward() - axis).length(), 1e-5f) << "the forward axis is the turning axis";
}

struct SpinCase {
    float timeScale;
    int frames;
    double dt;
};

TEST_F(AmbientMotionTest, RotateRTurns50DegreesInHalfASecondOfGameTime) {
    // Each row comes to 0.5 s of game time: 30/60, 5 * 0.1, and 60/60 at half speed. At 100
    // degrees per second that is 50 degrees, taking the yaw from 20 to 70 while the pitch stays
    // 10.
    const SpinCase cases[] = {{1, 30, 1.0 / 60}, {1, 5, 0.1}, {0.5f, 60, 1.0 / 60}};
    for (const auto& c : cases) {
        World w;
        w.time.timeScale = c.timeScale;
        auto go = w.CreateObject("Spinner");
        go->SetLocalEulerAngles({10, 20, 0});
        go->AddComponent<RotateR>();
        for (int i = 0; i < c.frames; ++i) w.Frame(c.dt);
        EXPECT_LT(Angle(go->rotation(), Quat::Euler(10, 70, 0)), 1e-2f)
            << "scale " << c.timeScale << ", " << c.frames << " frames of " << c.dt;
    }
}

TEST_F(AmbientMotionTest, RotateROverwritesTurnsFromElsewhere) {
    auto go = world.CreateObject("Spinner");
    go->SetLocalEulerAngles({10, 0, 0});
    go->AddComponent<RotateR>();
    world.Frame(0.1);
    go->SetLocalEulerAngles({80, 0, 45});
    world.Frame(0.1);
    // The component keeps its own angles and writes them whole: 0.1 s brings the yaw to 10, the
    // next 0.1 s to 20. The pitch of 80 and roll of 45 set in between leave no trace.
    EXPECT_LT(Angle(go->rotation(), Quat::Euler(10, 20, 0)), 1e-2f);
}

}  // namespace
}  // namespace lamplight::testing
