// Every shipped level, played through the real scenes with the solver's moves as swipes.
#include "GameFixture.h"

#include "engine/platform/Resources.h"

namespace lamplight::testing {
namespace {

TEST_F(GameTest, EveryShippedLevelPlaysToCompletionAndLoadsTheNext) {
    Boot(/*useShippedLevels=*/true);
    int last = 0;
    while (engine::Resources::Exists("Levels/Level" + std::to_string(last + 1))) ++last;
    ASSERT_GE(last, 320);
    PlayThrough(1, last);
    EXPECT_TRUE(gm().moreLevelsComingSoonScreen->activeSelf()) << "past the last level";
}

}  // namespace
}  // namespace lamplight::testing
