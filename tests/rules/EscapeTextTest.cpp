/*
 * Pins down which bytes EscapeText lets through, first with a table of exact inputs and outputs,
 * then with a sweep over byte pairs. Well-formed printable UTF-8 is kept; each byte of anything
 * else becomes \x and two lower-case hex digits.
 */
#include <gtest/gtest.h>

#include "rules/EscapeText.h"

using namespace lamplight;

namespace {

TEST(EscapeText, PrintableUtf8StaysEverythingElseIsHex) {
    const struct {
        const char* name;
        // The NUL case gives its length, 7, because a string built from the bare literal would end
        // at the NUL. Some literals are split in two because a hex escape in C++ swallows any hex
        // digits that follow it.
        std::string in, out;
    } cases[] = {
        {"plain text", "LevelData, Version=0.0.0.0", "LevelData, Version=0.0.0.0"},
        {"empty", "", ""},
        {"a forged log line", "Cell\n[Info] Level Reached 99", "Cell\\x0a[Info] Level Reached 99"},
        {"carriage return, tab, NUL", std::string("a\rb\tc\0d", 7), "a\\x0db\\x09c\\x00d"},
        {"terminal escape and DEL", "\x1b[2J\x7f", "\\x1b[2J\\x7f"},
        {"two, three and four byte letters", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xa1",
         "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x92\xa1"},
        {"a lone continuation byte", "a\x80z", "a\\x80z"},
        {"a lead byte cut short at the end", "ab\xe2\x82", "ab\\xe2\\x82"},
        {"a lead byte followed by ASCII", "\xc3(", "\\xc3("},
        {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
        {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"invalid lead bytes", "\xf5\xff", "\\xf5\\xff"},
        {"the C1 control sequence introducer",
         "\xc2\x9b"
         "31m",
         "\\xc2\\x9b"
         "31m"},
        {"a right-to-left override",
         "ab\xe2\x80\xae"
         "cd",
         "ab\\xe2\\x80\\xae"
         "cd"},
        {"a line separator",
         "a\xe2\x80\xa8"
         "b",
         "a\\xe2\\x80\\xa8"
         "b"},
        {"a byte-order mark", "\xef\xbb\xbfx", "\\xef\\xbb\\xbfx"},
        {"a noncharacter", "\xef\xbf\xbf", "\\xef\\xbf\\xbf"},
        {"a backslash stays", "a\\x41", "a\\x41"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeText(c.in), c.out) << c.name;
        // A second pass must change nothing, which holds because a backslash is itself left alone.
        // The text \x0a and an escaped newline therefore look the same in the output.
        EXPECT_EQ(EscapeText(EscapeText(c.in)), c.out) << c.name << " (escaped twice)";
    }
}

TEST(EscapeText, OutputIsAlwaysPrintable) {
    // Every byte value, alone and after each lead byte: nothing below 0x20 or 0x7F survives.
    for (int a = 0; a < 256; ++a) {
        // A step of 17 gives 0x00, 0x11, up to 0xFF, so the second byte is in turn a control, a
        // letter, a continuation byte and a lead byte.
        for (int b = 0; b < 256; b += 17) {
            const std::string in{char(a), char(b)};
            // The casts matter where char is signed: a kept byte such as 0xC3 would be negative
            // and fail the comparison with 0x20.
            for (char ch : EscapeText(in)) EXPECT_TRUE(uint8_t(ch) >= 0x20 && uint8_t(ch) != 0x7F) << a << " " << b;
        }
    }
}

}  // namespace
