// The game program's command line: every option lands in its field, and a missing or bad
// value is refused with a message naming the option.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AppSetup.h"

namespace lamplight::app {
namespace {

// Parses the words after the program's name.
bool Parse(std::vector<std::string> words, AppOptions& o, std::string& error, bool& help) {
    // Takes the place of argv[0], so the words under test start at index 1 as on a real command
    // line.
    words.insert(words.begin(), "lamplight");
    std::vector<char*> argv;
    // Filled after the insert, which moves the strings and would leave earlier pointers stale. The
    // pointers die with words when Parse returns, so options read afterwards must hold their own
    // copies.
    for (auto& w : words) argv.push_back(w.data());
    // The array has no closing null pointer as main's has, so the count alone marks its end.
    return ParseOptions(int(argv.size()), argv.data(), o, &error, &help);
}

TEST(OptionsTest, EachOptionSetsItsField) {
    struct Case {
        std::vector<std::string> words;
        std::function<bool(const AppOptions&)> holds;
    };
    // Some options touch two fields: --size splits 844x390 into width and height, and --headless
    // turns on debugKeys as well, while --debug-keys leaves headless off.
    const Case cases[] = {
        {{"--data-dir", "/tmp/d"}, [](const AppOptions& o) { return o.dataDir == "/tmp/d"; }},
        {{"--levels", "lv"}, [](const AppOptions& o) { return o.levelsDir == "lv"; }},
        {{"--resources", "res"}, [](const AppOptions& o) { return o.resourceDir == "res"; }},
        {{"--play-level", "AbC-12"}, [](const AppOptions& o) { return o.playLevel == "AbC-12"; }},
        {{"--script", "s.txt"}, [](const AppOptions& o) { return o.script == "s.txt"; }},
        {{"--dump", "out.json"}, [](const AppOptions& o) { return o.dumpFile == "out.json"; }},
        {{"--screenshot", "a.png"}, [](const AppOptions& o) { return o.screenshot == "a.png"; }},
        {{"--scene", "main"}, [](const AppOptions& o) { return o.scene == "main"; }},
        {{"--seed", "42"}, [](const AppOptions& o) { return o.seed == 42u; }},
        {{"--dt", "0.02"}, [](const AppOptions& o) { return o.dt == 0.02; }},
        {{"--run", "3.5"}, [](const AppOptions& o) { return o.runSeconds == 3.5; }},
        {{"--at", "2.6"}, [](const AppOptions& o) { return o.at == 2.6; }},
        {{"--bench-frames", "120"}, [](const AppOptions& o) { return o.benchFrames == 120; }},
        {{"--size", "844x390"}, [](const AppOptions& o) { return o.width == 844 && o.height == 390; }},
        {{"--no-ad-fill"}, [](const AppOptions& o) { return !o.adFill; }},
        {{"--compile-in-background"}, [](const AppOptions& o) { return o.compileInBackground; }},
        {{"--debug-keys"}, [](const AppOptions& o) { return o.debugKeys && !o.headless; }},
        {{"--headless"}, [](const AppOptions& o) { return o.headless && o.debugKeys; }},
        // A later value of the same option replaces the earlier one; the others stay.
        {{"--levels", "a", "--dump", "d", "--levels", "b"},
         [](const AppOptions& o) { return o.levelsDir == "b" && o.dumpFile == "d" && o.dataDir.empty(); }},
    };
    for (const Case& c : cases) {
        // Two cases start with --levels, so that trace alone does not tell the single option from
        // the repeated one.
        SCOPED_TRACE(c.words.front());
        AppOptions o;
        std::string error;
        // Starts true so that the check below proves the parser clears it.
        bool help = true;
        // A refused option ends the test here and prints the parser's own message, as its fields
        // would tell nothing more.
        ASSERT_TRUE(Parse(c.words, o, error, help)) << error;
        EXPECT_FALSE(help);
        EXPECT_TRUE(c.holds(o));
    }
}

TEST(OptionsTest, BadOrMissingValuesAreRefusedNamingTheOption) {
    struct Case {
        std::vector<std::string> words;
        std::string error;
    };
    // Covers a missing value, a wrong word, text that is no number, a number out of range and an
    // unknown option. In "7x" the leading 7 is not enough, and 10x10 is refused although it has
    // the WxH form. After a valid --levels the message names the later option, --play-level.
    const Case cases[] = {
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--screenshot"}, "--screenshot needs a value"},
        {{"--levels", "a", "--play-level"}, "--play-level needs a value"},
        {{"--scene", "menu"}, "--scene: splash or main"},
        {{"--seed", "7x"}, "--seed: not a number: 7x"},
        {{"--dt", "0"}, "--dt: between 0 and 1 second"},
        {{"--run", "soon"}, "--run: not a number: soon"},
        {{"--size", "10x10"}, "--size: WxH, got 10x10"},
        {{"--fullscreen"}, "unknown option --fullscreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.words.front());
        AppOptions o;
        std::string error;
        bool help = false;
        EXPECT_FALSE(Parse(c.words, o, error, help));
        // Compares the whole message, so a change to its wording in the parser has to be made here
        // too.
        EXPECT_EQ(error, c.error);
    }
}

TEST(OptionsTest, HelpStopsAtOnce) {
    for (const char* word : {"--help", "-h"}) {
        AppOptions o;
        std::string error;
        bool help = false;
        // The table above shows --fullscreen refused as unknown. Success and an empty error here
        // therefore prove that parsing ended at the help word and did not reach the next one.
        EXPECT_TRUE(Parse({word, "--fullscreen"}, o, error, help)) << word;
        EXPECT_TRUE(help) << word;
        EXPECT_TRUE(error.empty()) << word;
    }
}

}  // namespace
}  // namespace lamplight::app
