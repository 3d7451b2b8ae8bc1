/*
 * Runs CheckLevelSet over whole folders: the real level set must come back without faults, a
 * folder of deliberately broken files must give exactly the listed ones, and a folder that does
 * not exist must be reported as a fault itself.
 */
#include <gtest/gtest.h>

#include <numeric>

#include "rules/Generator.h"

namespace lamplight {
namespace {

TEST(LevelSet, ShippedLevelsPassTheCheck) {
    const LevelSetReport r = CheckLevelSet(LAMPLIGHT_SOURCE_DIR "/assets/levels");
    // Each fault becomes a failure of its own, so one run shows them all.
    for (const std::string& f : r.faults) ADD_FAILURE() << f;
    EXPECT_GE(r.levelCount, 320);
    // The histogram maps a solution length to the number of levels with it. A sum equal to
    // levelCount means that no level was left out of it.
    const int counted =
        std::accumulate(r.histogram.begin(), r.histogram.end(), 0, [](int n, auto& kv) { return n + kv.second; });
    EXPECT_EQ(counted, r.levelCount);
    EXPECT_GE(r.histogram.rbegin()->first, 15) << "the late levels reach 15 swipes and more";
}

TEST(LevelSet, EachFaultIsReportedAgainstItsFile) {
    const LevelSetReport r = CheckLevelSet(LAMPLIGHT_SOURCE_DIR "/tests/rules/fixtures/faulty");
    EXPECT_EQ(r.levelCount, 9);
    // File name and a word of the message, one fault per faulty file.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Level05.txt", "not a level file name"},
        {"Level11.txt", "Level10.txt is missing"},
        {"Level2.txt", "records moves 3, the shortest solution has 2"},
        {"Level3.txt", "the same board as Level1.txt"},
        {"Level4.txt", "2 Player cells"},
        {"Level5.txt", "no unlit lamp"},
        {"Level6.txt", "no solution"},
        {"Level7.txt", "row has 2 cells"},
        {"Level8.txt", "no 'moves' line"},
        {"Level9.txt", "records level 12"},
    };
    // Together with the search below, the equal count rules out extra faults as well as missing
    // ones.
    ASSERT_EQ(r.faults.size(), expected.size());
    for (const auto& [file, words] : expected) {
        // Looks for the file name and the words in the same message, in any order of faults.
        const bool found = std::any_of(r.faults.begin(), r.faults.end(), [&](const std::string& f) {
            return f.find(file) != std::string::npos && f.find(words) != std::string::npos;
        });
        EXPECT_TRUE(found) << file << ": " << words;
    }
    // A fault need not keep a level out of the histogram: level 3 repeats a board and level 8
    // lacks its moves line, yet both are counted.
    EXPECT_EQ(r.histogram.at(1), 3) << "levels 1, 3 and 8 solve in one swipe";
}

TEST(LevelSet, MissingFolderIsAFault) {
    const LevelSetReport r = CheckLevelSet(LAMPLIGHT_SOURCE_DIR "/tests/rules/fixtures/no-such-folder");
    ASSERT_EQ(r.faults.size(), 1u);
    EXPECT_NE(r.faults[0].find("cannot list"), std::string::npos);
}

}  // namespace
}  // namespace lamplight
