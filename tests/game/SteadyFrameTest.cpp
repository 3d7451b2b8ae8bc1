// A steady frame of the main scene allocates nothing, with sound and with reduced motion.
#include <atomic>
#include <cstdlib>
#include <new>

#include "GameFixture.h"
#include "engine/audio/Mixer.h"
#include "engine/ui/Widgets.h"
#include "presentation/SoundBoard.h"

namespace {
std::atomic<long> gAllocations{0};
}  // namespace

void* operator new(std::size_t n) {
    ++gAllocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace lamplight::testing {
namespace {

TEST_F(GameTest, ASteadyFrameAllocatesNothingAndNeitherDoesPlayingASound) {
    for (bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduced motion" : "full motion");
        Boot(true);
        if (reduce) world().FindObject("ReduceMotionToggle")->GetComponent<engine::Toggle>()->Click();
        Seconds(3);  // past the start-up's timed work
        const long before = gAllocations.load();
        for (int i = 0; i < 120; ++i) {
            if (i % 10 == 0) SoundBoard::Play(SoundBoard::kTap);
            Frames(1);
        }
        EXPECT_EQ(gAllocations.load() - before, 0);
        EXPECT_GE(engine::Mixer::History().size(), 12u);
        TearDown();
        SetUp();
    }
}

}  // namespace
}  // namespace lamplight::testing
