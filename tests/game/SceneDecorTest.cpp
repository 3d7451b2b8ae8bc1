// The main scene's decor moves: every turning piece really turns once the scene runs,
// whatever else sits on the same object (a bobbing motion must not undo the turn).
#include "GameFixture.h"

#include "presentation/Floater.h"
#include "presentation/Rotate.h"
#include "presentation/RotateR.h"

namespace lamplight::testing {
namespace {

TEST_F(GameTest, MainSceneDecorTurnsAndBobs) {
    WriteLevel(1, "P.o\n");
    Boot();
    Frames(2);
    struct Seen {
        engine::GameObject* go;
        engine::Quat rotation;
        engine::Vec3 position;
    };
    std::vector<Seen> turning, bobbing;
    for (auto& r : world().FindObjectsOfType<RotateR>())
        turning.push_back({&r->gameObject(), r->gameObject().rotation(), {}});
    for (auto& r : world().FindObjectsOfType<Rotate>())
        turning.push_back({&r->gameObject(), r->gameObject().rotation(), {}});
    for (auto& f : world().FindObjectsOfType<Floater>())
        bobbing.push_back({&f->gameObject(), {}, f->gameObject().position()});
    ASSERT_FALSE(turning.empty()) << "the main scene has turning decor";
    Frames(20);
    for (const auto& s : turning)
        EXPECT_GT(engine::Angle(s.go->rotation(), s.rotation), 5.0f) << s.go->name << " did not turn";
    for (const auto& s : bobbing)
        EXPECT_GT((s.go->position() - s.position).length(), 1e-4f) << s.go->name << " did not move";
}

}  // namespace
}  // namespace lamplight::testing
