// The main scene is first drawn with its board built: the frame in which it goes live
// after the splash is not drawn, so no empty, unpaletted frame reaches the screen.
#include "GameFixture.h"

#include <algorithm>
#include <vector>

namespace lamplight::testing {
namespace {

TEST_F(GameTest, TheMainScenesFirstDrawnFrameHoldsItsBoard) {
    WriteLevel(1, "P.o\n..o\n");
    app::AppOptions o;
    o.headless = true;
    o.scene = "splash";
    o.seed = 7;
    o.dataDir = root_ + "/data";
    o.levelsDir = root_ + "/levels";
    o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
    session_ = std::make_unique<app::Session>(o);
    std::string err;
    ASSERT_TRUE(session_->Boot(&err)) << err;
    engine::Log::SetSink(nullptr);

    struct Drawn {
        bool main = false;
        size_t blocks = 0;
    };
    std::vector<Drawn> drawn;
    world().render = [&drawn](engine::World& w) {
        Drawn d;
        d.main = engine::Present(GameManager::Instance);
        if (d.main) d.blocks = w.FindObjectsOfType<Block>().size();
        drawn.push_back(d);
        return true;
    };
    int presented = 0;
    for (int i = 0; i < int(4.0 / kDt); ++i) {
        session_->Frame(kDt);
        presented += world().framePresented();
    }
    EXPECT_EQ(size_t(presented), drawn.size());
    auto first = std::find_if(drawn.begin(), drawn.end(), [](const Drawn& d) { return d.main; });
    ASSERT_NE(first, drawn.end()) << "the main scene never showed";
    EXPECT_NE(first, drawn.begin()) << "the splash was drawn first";
    EXPECT_GT(first->blocks, 0u) << "the main scene was drawn before its board was built";
    EXPECT_EQ(first->blocks, drawn.back().blocks) << "the first drawn frame of the main scene holds the whole board";
    EXPECT_LT(presented, int(4.0 / kDt)) << "the frame the scene went live in is not presented";
}

}  // namespace
}  // namespace lamplight::testing
