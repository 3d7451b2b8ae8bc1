/*
 * Checks the level generator through its results: canonical keys that see turned, mirrored or
 * padded boards as one, generated levels that are repeatable, distinct and solvable, and a
 * difficulty curve that climbs with dips. Levels from two runs are compared as written text, and
 * generated ones are modelled and solved again here instead of trusting their recorded move count.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <set>

#include "BoardFixtures.h"
#include "rules/BoardRules.h"
#include "rules/Generator.h"
#include "rules/LevelText.h"
#include "rules/Solver.h"

namespace lamplight {
namespace {

using test::Board;

// Everything except the seed is fixed, so when two runs differ the seed is the only cause.
GeneratorOptions SmallRun(uint64_t seed) {
    GeneratorOptions g;
    g.seed = seed;
    g.first = 11;
    g.count = 30;
    g.curveTo = 100;
    g.attempts = 150;
    return g;
}

// The move count is written too, so equal texts mean equal boards, level numbers and solution
// lengths.
std::vector<std::string> Texts(const std::vector<GeneratedLevel>& levels) {
    std::vector<std::string> out;
    for (const auto& l : levels) out.push_back(WriteLevelText(l.level, l.moves));
    return out;
}

TEST(Canonical, AllEightSymmetriesShareTheKey) {
    const LevelData level = Board(
        "P.o_\n"
        ".#*.\n"
        "o...\n");
    const std::string key = CanonicalKey(level);
    std::set<std::pair<int, int>> extents;
    for (int s = 0; s < 8; ++s) {
        const LevelData t = TransformLevel(level, s);
        // The board is 4 x 3, so both extents turn up only if some of the eight symmetries really
        // swap the axes.
        extents.insert({t.levelLayout->width(), t.levelLayout->height()});
        EXPECT_EQ(CanonicalKey(t), key) << "symmetry " << s;
    }
    EXPECT_EQ(extents, (std::set<std::pair<int, int>>{{4, 3}, {3, 4}})) << "a quarter turn swaps W and H";
    EXPECT_EQ(TransformLevel(level, 4).levelLayout->at(2, 0)->myType, CellType::Player)
        << "the swap moves (0,2) to (2,0)";
}

TEST(Canonical, DifferentBoardsDiffer) {
    const std::string key = CanonicalKey(Board("P.o\n...\n"));
    // Both boards have the same tiles, player and lamp places; only the state of the first lamp
    // differs.
    EXPECT_NE(CanonicalKey(Board("P.*o\n....\n")), CanonicalKey(Board("P.oo\n....\n"))) << "lamp state counts";
    EXPECT_NE(CanonicalKey(Board("Po.\n...\n")), key);
    EXPECT_NE(CanonicalKey(Board("P.o\n..#\n")), key);
}

TEST(Canonical, CellsWithoutTilesAndEmptyBordersAreAlike) {
    const std::string key = CanonicalKey(Board("P#o\n...\n"));
    EXPECT_EQ(CanonicalKey(Board("P_o\n...\n")), key);
    // The left column and the bottom row hold no tile at all, so trimming them leaves the board
    // the key was made from.
    EXPECT_EQ(CanonicalKey(Board("xP_o\n_...\n____\n")), key);
}

TEST(Generator, SameSeedSameLevelsOtherSeedOtherLevels) {
    const auto a = Texts(GenerateLevels(SmallRun(5)));
    EXPECT_EQ(a, Texts(GenerateLevels(SmallRun(5))));
    EXPECT_NE(a, Texts(GenerateLevels(SmallRun(6))));
}

TEST(Generator, LevelsAreWellFormedFitAPhoneAndNeverRepeat) {
    GeneratorOptions g = SmallRun(3);
    // This run has the same seed as g, so its first level is one g would be expected to make
    // again. It is handed over in another symmetry, which means that only a comparison by
    // canonical key can recognise it.
    const LevelData avoided = GenerateLevels(SmallRun(3)).at(0).level;
    g.avoid = {TransformLevel(avoided, 5)};
    const auto levels = GenerateLevels(g);
    ASSERT_EQ(levels.size(), 30u);
    // Starting the set with the avoided key lets the one insert below catch both a repeat within
    // the run and a return of the avoided board.
    std::set<std::string> keys{CanonicalKey(avoided)};
    for (const GeneratedLevel& l : levels) {
        SCOPED_TRACE(WriteLevelText(l.level, l.moves));
        const CellGrid& grid = *l.level.levelLayout;
        EXPECT_LE(grid.width(), 7);
        EXPECT_LE(grid.height(), 10);
        const BoardModel m = FromLevel(l.level);
        EXPECT_EQ(m.playerCells, 1);
        // Equal masks would mean that the level starts out solved.
        EXPECT_NE(m.initialLit, m.allLamps);
        const Solution s = Solve(m);
        ASSERT_EQ(s.status, SolveStatus::Solved);
        EXPECT_EQ(int(s.moves.size()), l.moves);
        EXPECT_TRUE(keys.insert(CanonicalKey(l.level)).second) << "repeats an earlier or avoided level";
    }
}

TEST(Generator, DifficultyRisesWithBreathers) {
    std::vector<int> t;
    for (int n = 11; n <= 330; ++n) t.push_back(TargetMoves(n, 11, 330));
    EXPECT_LE(t.front(), 5);
    EXPECT_GE(*std::max_element(t.end() - 30, t.end()), 17);
    int drops = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        EXPECT_GE(t[i], 2);
        // Counts a breather only when the target falls by at least 3: 9 then 6 counts, 9 then 7
        // does not.
        drops += t[i] + 3 <= t[i - 1];
    }
    EXPECT_GE(drops, 30) << "easier levels between the hard ones";
    // Averages 40 targets in a row, wide enough to smooth out the breathers.
    const auto mean = [&](size_t from) {
        return std::accumulate(t.begin() + long(from), t.begin() + long(from) + 40, 0) / 40.0;
    };
    // The 320 targets make 8 blocks of 40, and each block must be harder on average than the one
    // before.
    for (size_t i = 40; i + 40 <= t.size(); i += 40) EXPECT_GT(mean(i), mean(i - 40));
}

}  // namespace
}  // namespace lamplight
