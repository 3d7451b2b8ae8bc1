// The reader's memory follows what a file holds, not what it claims or how long it is.
#include <gtest/gtest.h>

#include "rules/AllocationProbe.h"
#include "rules/Nrbf.h"
#include "rules/NrbfFixtures.h"

using namespace lamplight;
using namespace lamplight::testing;

namespace {

constexpr uint8_t kArraySinglePrimitive = 15, kArraySingleObject = 16;

// A valid 1 x 1 level with an unrelated array of n primitive bytes before its grid.
std::vector<uint8_t> LevelWithByteArray(int32_t n) {
    ByteTable t;
    Preamble(t);
    LevelDataRecord(t, 1, 7).u8({kRef}).i32(3).i32(1).i32(1);
    t.u8({kArraySinglePrimitive}).i32(50).i32(n).u8({2});
    t.bytes.resize(t.bytes.size() + size_t(n), 0xAB);
    GridRecord(t, 3, 1, 1).u8({kRef}).i32(4);
    FirstCell(t, 4, -5, 5);
    t.u8({kEnd});
    return t.bytes;
}

TEST(NrbfBounds, MemoryFollowsWhatTheFileHolds) {
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        NrbfOutcome outcome;
    } cases[] = {
        {"a megabyte of skipped data", LevelWithByteArray(1'000'000), NrbfOutcome::Ok},
        {"a 1000 x 1000 grid holding two entries",
         [] {
             ByteTable t;
             Preamble(t);
             LevelDataRecord(t, 1, 1).u8({kRef}).i32(3).i32(1).i32(1);
             GridRecord(t, 3, 1000, 1000).u8({kNull, kNull});
             return t.bytes;
         }(),
         NrbfOutcome::Malformed},
        {"an object array of a million entries holding three",
         [] {
             ByteTable t;
             Preamble(t);
             t.u8({kArraySingleObject}).i32(1).i32(1'000'000).u8({kNull, kNull, kNull});
             return t.bytes;
         }(),
         NrbfOutcome::Malformed},
        {"a class of a million members holding one name",
         [] {
             ByteTable t;
             Preamble(t);
             t.u8({kClassWithMembersAndTypes}).i32(1).str("LevelData").i32(1'000'000).str("levelNum");
             return t.bytes;
         }(),
         NrbfOutcome::Malformed},
    };
    for (const auto& c : cases) {
        NrbfReadResult general, fast;
        size_t peak = 0;
        {
            AllocationProbe probe;
            general = ReadLevelNrbfGeneral(c.bytes);
            fast = ReadLevelNrbf(c.bytes);
            peak = probe.PeakBytes();
        }
        EXPECT_EQ(general.outcome, c.outcome) << c.name << ": " << general.message;
        EXPECT_EQ(fast.outcome, c.outcome) << c.name << ": " << fast.message;
        // A few records' worth of bookkeeping, whatever the file's size or claims.
        EXPECT_LT(peak, size_t(64 * 1024)) << c.name << " (file of " << c.bytes.size() << " bytes)";
    }
}

TEST(NrbfBounds, ProbeSeesAnAllocationTheSizeOfTheFile) {
    // The probe itself must see what the reader would do wrong: holding a copy of the file.
    const std::vector<uint8_t> file = LevelWithByteArray(1'000'000);
    size_t peak = 0;
    {
        AllocationProbe probe;
        std::vector<uint8_t> copy(file);
        peak = probe.PeakBytes();
    }
    EXPECT_GE(peak, file.size());
}

}  // namespace
