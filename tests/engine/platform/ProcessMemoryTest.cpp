// The process's resident memory by mapping, as the window benchmark prints it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/platform/ProcessMemory.h"

namespace engine {
namespace {

// Checks that resident memory is split into parts, anonymous memory first and files after it by
// size, and that the parts are put into one line of text. Anonymous takes a new measurement each
// call; at(0) throws on an empty list, so it is called after the test has skipped systems without
// smaps.
double Anonymous() { return ResidentByMapping().at(0).megabytes; }

TEST(ProcessMemory, TouchedMemoryCountsAsAnonymousAndFilesByName) {
    const auto parts = ResidentByMapping();
    if (parts.empty()) GTEST_SKIP() << "no /proc/self/smaps on this system";
    EXPECT_EQ(parts[0].name, "heap and anonymous");
    EXPECT_TRUE(std::any_of(parts.begin(), parts.end(), [](const ResidentPart& p) {
        return p.name == "test_engine_platform" && p.megabytes > 0;
    })) << "the test's own program";
    EXPECT_TRUE(std::is_sorted(parts.begin() + 1, parts.end(),
                               [](const ResidentPart& a, const ResidentPart& b) { return a.megabytes > b.megabytes; }));

    // 16 MB written page by page: the anonymous part grows by that, counted once.
    const double before = Anonymous();
    const size_t size = 16u << 20;
    auto block = std::make_unique<char[]>(size);
    // Writing the block makes its pages resident; allocation alone may not. The upper bound of 20
    // would catch the 16 MB being counted twice, as 32.
    std::memset(block.get(), 1, size);
    const double grown = Anonymous() - before;
    EXPECT_GE(grown, 15.5);
    EXPECT_LE(grown, 20.0);
    EXPECT_EQ(block[size - 1], 1);
}

TEST(ProcessMemory, TheLineNamesLargePartsAndSumsTheRest) {
    struct Case {
        std::vector<ResidentPart> parts;
        const char* line;
    };
    // The first part is named even at 0.5 MB, while libc.so at 0.9 is folded into the rest; 0.4
    // and 0.3 sum to 0.7.
    const Case cases[] = {
        {{{"heap and anonymous", 27.14}, {"libbig.so", 56.2}, {"libsmall.so", 0.4}, {"libtiny.so", 0.3}},
         "heap and anonymous 27.1 MB, libbig.so 56.2 MB, 2 other files 0.7 MB"},
        {{{"heap and anonymous", 0.5}, {"game", 2.26}, {"libc.so", 0.9}},
         "heap and anonymous 0.5 MB, game 2.3 MB, 1 other file 0.9 MB"},
        {{{"heap and anonymous", 3}}, "heap and anonymous 3.0 MB"},
        {{}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(DescribeResident(c.parts), c.line);
}

}  // namespace
}  // namespace engine
