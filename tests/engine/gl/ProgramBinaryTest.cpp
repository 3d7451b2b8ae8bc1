// The file a linked program is kept in: what is written reads back whole, and every kind of
// damage is refused before a driver would be handed the bytes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/gl/ProgramBinary.h"

using engine::gl::ProgramBinary;
using engine::gl::ProgramHash;
using engine::gl::ReadProgramBinary;
using engine::gl::WriteProgramBinary;

namespace {

ProgramBinary Sample() {
    ProgramBinary b;
    b.format = 0x875F;
    // The cast wraps at 256, so i = 37 gives 262 - 256 = 6. As 7 is odd, the first 256 steps
    // produce each byte value once, zero included. The size of 300 does not fit in one byte, so
    // the stored length needs more than one.
    for (int i = 0; i < 300; ++i) b.bytes.push_back(uint8_t(i * 7 + 3));
    return b;
}

}  // namespace

TEST(ProgramBinary, WhatIsWrittenReadsBackWhole) {
    const ProgramBinary b = Sample();
    const auto read = ReadProgramBinary(WriteProgramBinary(b));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->format, b.format);
    EXPECT_EQ(read->bytes, b.bytes);
}

TEST(ProgramBinary, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = WriteProgramBinary(Sample());
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    const Case cases[] = {
        {"empty", [](auto& f) { f.clear(); }},
        {"header only, cut short", [](auto& f) { f.resize(12); }},
        {"binary cut short", [](auto& f) { f.resize(f.size() - 1); }},
        {"a byte more than it says", [](auto& f) { f.push_back(0); }},
        {"another file's magic", [](auto& f) { f[0] = 'X'; }},
        {"a flipped bit in the binary", [](auto& f) { f[f.size() / 2] ^= 0x10; }},
        {"a flipped bit in the checksum", [](auto& f) { f[14] ^= 0x01; }},
        {"length says more than there is", [](auto& f) { f[9] = 0x7f; }},
        {"no binary at all",
         [](auto& f) {
             // Keeps the first 20 bytes and zeroes the length in bytes 8 to 11. Length and file
             // size now agree, yet a file without a binary must still be refused.
             f.resize(20);
             f[8] = f[9] = f[10] = f[11] = 0;
         }},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so faults do not add up.
        std::vector<uint8_t> f = good;
        c.damage(f);
        EXPECT_FALSE(ReadProgramBinary(f).has_value()) << c.what;
    }
    // The same 20 bytes with the length untouched: it still promises 300 bytes, and none follow.
    EXPECT_FALSE(ReadProgramBinary(std::vector<uint8_t>(good.begin(), good.begin() + 20)).has_value());
}

// The file's name follows every part: another driver or changed sources never load it.
TEST(ProgramBinary, TheHashFollowsEveryPartAndWhereOneEnds) {
    const std::vector<std::string> base{"vendor", "renderer", "3.0 Mesa", "void main() {}", "void main() { x; }"};
    const uint64_t h = ProgramHash(base);
    EXPECT_EQ(h, ProgramHash(base));
    for (size_t i = 0; i < base.size(); ++i) {
        auto changed = base;
        // One added space in a single part must be enough to change the hash.
        changed[i] += " ";
        EXPECT_NE(ProgramHash(changed), h) << "part " << i;
    }
    // Both lists join to "abc", so hashing the joined text alone would make them equal; where each
    // part ends has to count.
    EXPECT_NE(ProgramHash({"ab", "c"}), ProgramHash({"a", "bc"}));
    EXPECT_NE(ProgramHash({"a", ""}), ProgramHash({"a"}));
}
