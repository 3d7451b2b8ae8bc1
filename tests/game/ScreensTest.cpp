// The 2D screens laid out by the real main scene: texts that state counts, control sizes,
// modal panels.
#include "GameFixture.h"

#include <filesystem>

#include "engine/ui/UILayout.h"

namespace lamplight::testing {
namespace {

std::string BannerText(engine::World& w) {
    std::string found;
    engine::UIWalker walker;  // what is on screen
    walker.Walk(w, 0, true, [&](const engine::UIVisit& v) {
        if (auto t = v.go->GetComponent<engine::Text>(); t && t->text.find("levels to light") != std::string::npos)
            found = t->text;
    });
    return found;
}

TEST_F(GameTest, TheBannerStatesTheNumberOfLevelsThatShip) {
    int shipped = 0;
    for (auto& e : std::filesystem::directory_iterator(std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels"))
        shipped += e.path().extension() == ".txt";
    ASSERT_GT(shipped, 0);
    Boot(true);
    Seconds(2.5);  // the house banner comes up
    EXPECT_EQ(BannerText(world()), "Lamplight · house advert · " + std::to_string(shipped) + " levels to light");
}

TEST_F(GameTest, TheBannerCountFollowsTheLevelSetItIsGiven) {
    for (int n = 1; n <= 7; ++n) WriteLevel(n, "P.o\n");
    WriteLevel(9, "P.o\n");  // after a gap: not reachable, not counted
    Boot();
    Seconds(2.5);
    EXPECT_EQ(BannerText(world()), "Lamplight · house advert · 7 levels to light");
}

}  // namespace
}  // namespace lamplight::testing
