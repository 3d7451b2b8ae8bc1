// The level-complete confetti: in the chosen palette's colours, drawn over the interface
// (so over the dimmed screen), on every palette.
#include "GameFixture.h"

#include "engine/render/Effects.h"

namespace lamplight::testing {
namespace {

TEST_F(GameTest, ConfettiTakesThePalettesColoursAndIsDrawnOverTheInterface) {
    WriteLevel(1, "P.o\n");
    Boot();
    Frames(2);
    ASSERT_FALSE(gm().levelCompleteParticles.empty());
    ASSERT_GE(gm().colorPalette.size(), 2u);
    for (size_t i = 0; i < gm().colorPalette.size(); ++i) {
        ASSERT_TRUE(gm().UsePalette(int(i)));
        const ColorPalette& pal = gm().colorPalette[i];
        for (auto& ps : gm().levelCompleteParticles) {
            ASSERT_TRUE(ps);
            EXPECT_TRUE(ps->overUI) << ps->gameObject().name;
            EXPECT_EQ(
                ps->colors,
                (std::vector<engine::Color>{pal.mainColor, pal.colorBall, pal.basePushableColor, pal.uiOutlineGlow}))
                << "palette " << i;
        }
    }
}

}  // namespace
}  // namespace lamplight::testing
