// A log line stays one line whatever text it carries: control bytes from a file cannot end
// it, forge the next one or reach the terminal as escapes.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Registry.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "engine/render/EngineTypes.h"

using namespace engine;

namespace {

TEST(LogTest, ControlBytesAreWrittenAsHex) {
    const struct {
        // The NUL case passes its length, 3 + 1 + 4 = 8, because a string built from the literal
        // alone would end at the NUL.
        std::string text, logged;
    } cases[] = {
        {"Loading Level : 12", "Loading Level : 12"},
        {"name\n[error] forged", "name\\x0a[error] forged"},
        {"a\r\x1b[31mred", "a\\x0d\\x1b[31mred"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"tab\tdel\x7f", "tab\\x09del\\x7f"},
        {"caf\xc3\xa9 \xe2\x96\xb6", "caf\xc3\xa9 \xe2\x96\xb6"},  // printable UTF-8 stays
    };
    std::vector<std::string> sunk;
    Log::SetSink([&](LogLevel, std::string_view t) { sunk.emplace_back(t); });
    for (const auto& c : cases) {
        // Emptying the capture for each case lets the size check prove that one call makes one
        // entry. The sink's list keeps growing, so its last element is compared.
        Log::ClearCapture();
        Log::Warning(c.text);
        ASSERT_EQ(Log::Captured().size(), 1u);
        EXPECT_EQ(Log::Captured()[0].text, c.logged);
        EXPECT_EQ(sunk.back(), c.logged) << "the output sees what the capture holds";
    }
    // The sink holds a reference to the local `sunk`, so it has to be replaced before that vector
    // is destroyed.
    Log::UseStderr();
}

TEST(LogTest, ASceneErrorNamingAHostileTypeIsOneLine) {
    RegisterEngineTypes();
    World w;
    std::string err;
    // In a raw string `\n` is a backslash and an n; the JSON parser turns them into a real newline
    // inside the type name.
    const std::string text = R"({"objects":[{"name":"a","components":[{"type":"Evil\n[info] Level Reached 99"}]}]})";
    ASSERT_FALSE(ParseScene(text, "bad.json", w, &err));
    Log::ClearCapture();
    Log::Error(err);
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].text.find('\n'), std::string::npos) << Log::Captured()[0].text;
    // Finding the hex form shows that the newline was rewritten, not dropped.
    EXPECT_NE(Log::Captured()[0].text.find("\\x0a"), std::string::npos) << Log::Captured()[0].text;
}

}  // namespace
