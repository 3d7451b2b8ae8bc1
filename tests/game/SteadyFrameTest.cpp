// A steady frame of the main scene (the board on screen, nothing pressed) allocates
// nothing: per-frame searches, UI walks and routines reuse what they hold. The one
// exception is the frame where the frame-rate watch logs its average and starts again.
#include "AllocationCounter.h"
#include "GameFixture.h"
#include "engine/audio/Mixer.h"
#include "engine/ui/Widgets.h"
#include "presentation/SoundBoard.h"

namespace lamplight::testing {
namespace {

size_t WatchReports() {
    size_t n = 0;
    for (const auto& line : engine::Log::Captured()) n += line.text.rfind("Avarage FPS", 0) == 0;
    return n;
}

TEST_F(GameTest, ASteadyFrameOfTheMainSceneAllocatesNothing) {
    WriteLevel(1, "..o.\nP...\n.o..\n");
    Boot();
    Seconds(5);  // the board's entrance, the first advert load and the intro motions are over
    ASSERT_EQ(gm().currentLevelNum, 1);
    constexpr int kFrames = 1200;  // 20 seconds: two full rounds of the frame-rate watch
    int allocatingFrames = 0, watchFrames = 0;
    for (int i = 0; i < kFrames; ++i) {
        const size_t logged = WatchReports();
        size_t allocations = 0;
        {
            AllocationCounter counter;
            Frames(1);
            allocations = counter.Count();
        }
        const bool watchEnded = WatchReports() > logged;
        watchFrames += watchEnded;
        if (allocations == 0) continue;
        ++allocatingFrames;
        EXPECT_TRUE(watchEnded) << "frame " << i << " allocated " << allocations << " times";
    }
    EXPECT_GE(watchFrames, 2) << "the frame-rate watch reports every 8 seconds";
    EXPECT_LE(allocatingFrames, watchFrames);
}

// Playing sounds and reduced motion keep the frame free of allocations too.
TEST_F(GameTest, PlayingASoundAllocatesNothingWithOrWithoutReducedMotion) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Boot(true);
        if (reduce) world().FindObject("ReduceMotionToggle")->GetComponent<engine::Toggle>()->Click();
        Seconds(3);  // past the start-up's timed work, before the frame-rate watch reports
        size_t allocations = 0;
        {
            AllocationCounter counter;
            for (int i = 0; i < 120; ++i) {
                if (i % 10 == 0) SoundBoard::Play(SoundBoard::kTap);
                Frames(1);
            }
            allocations = counter.Count();
        }
        EXPECT_EQ(allocations, 0u);
        EXPECT_GE(engine::Mixer::History().size(), 12u);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace lamplight::testing
