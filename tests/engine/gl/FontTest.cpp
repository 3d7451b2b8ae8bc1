// The font atlas: every text the scenes show is drawn with the font's own glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#if defined(LAMPLIGHT_FONT_FILE)  // built with the GL renderer and its font
#include "engine/gl/Font.h"

namespace fs = std::filesystem;
using engine::gl::FontAtlas;
using nlohmann::json;

namespace {

const FontAtlas& Atlas() {
    static FontAtlas atlas;
    static bool loaded = [] {
        std::string err;
        bool ok = atlas.Load(LAMPLIGHT_FONT_FILE, &err);
        EXPECT_TRUE(ok) << err;
        return ok;
    }();
    (void)loaded;
    return atlas;
}

// Every Text component's text in a scene file's objects and templates.
void CollectTexts(const json& node, std::vector<std::string>& out) {
    if (node.is_object()) {
        if (node.value("type", "") == "Text" && node.contains("fields") && node["fields"].contains("text"))
            out.push_back(node["fields"]["text"].get<std::string>());
        for (auto& [k, v] : node.items()) CollectTexts(v, out);
    } else if (node.is_array()) {
        for (auto& v : node) CollectTexts(v, out);
    }
}

TEST(FontTest, SymbolsOutsideAsciiAreFoundWhateverTheirOrderInTheSymbolList) {
    const FontAtlas& f = Atlas();
    // Arrows and marks listed out of code-point order where the atlas is built.
    for (uint32_t cp : {0x25B6u, 0x25C0u, 0x2192u, 0x2190u, 0x2715u, 0x2699u, 0x2605u, 0xE9u, 0x2026u}) {
        EXPECT_TRUE(f.Has(cp)) << std::hex << cp;
        EXPECT_NE(&f.glyph(cp), &f.glyph(FontAtlas::kFallback)) << std::hex << cp;
        EXPECT_TRUE(f.glyph(cp).present) << std::hex << cp;
    }
    // A code point the atlas does not carry draws the fallback glyph.
    EXPECT_FALSE(f.Has(0x4E00));
    EXPECT_EQ(&f.glyph(0x4E00), &f.glyph(FontAtlas::kFallback));
}

// Start-up pays only for the glyphs in use: a glyph's distance field is drawn into the
// atlas the first time it is asked for, once, and the atlas says so once.
TEST(FontTest, AGlyphIsDrawnIntoTheAtlasOnFirstUseOnly) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(LAMPLIGHT_FONT_FILE, &error)) << error;
    EXPECT_FALSE(atlas.TakeChanged());
    auto inked = [&](const engine::gl::Glyph& g) {
        int x0 = int(g.u0 * float(atlas.width)), x1 = int(g.u1 * float(atlas.width));
        int y0 = int(g.v0 * float(atlas.height)), y1 = int(g.v1 * float(atlas.height));
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) n += atlas.pixels[size_t(y * atlas.width + x)] > 128;  // inside the outline
        return n;
    };
    EXPECT_EQ(std::count(atlas.pixels.begin(), atlas.pixels.end(), uint8_t(0)), long(atlas.pixels.size()));
    const engine::gl::Glyph& a = atlas.glyph('A');
    EXPECT_TRUE(a.drawn);
    EXPECT_GT(inked(a), 100);
    EXPECT_TRUE(atlas.TakeChanged());
    EXPECT_FALSE(atlas.TakeChanged());
    atlas.glyph('A');
    EXPECT_FALSE(atlas.TakeChanged()) << "a glyph already drawn is not drawn again";
    // A space has nothing to draw.
    EXPECT_FALSE(atlas.glyph(' ').present);
    EXPECT_FALSE(atlas.TakeChanged());
}

// Glyphs drawn ahead of use (a few a frame during the splash) end up as the same pixels as
// glyphs drawn on first use, and the atlas says it changed only once one of them is shown.
TEST(FontTest, GlyphsDrawnAheadMatchThoseDrawnOnUseAndChangeTheAtlasOnlyWhenShown) {
    std::string error;
    FontAtlas onUse, ahead;
    ASSERT_TRUE(onUse.Load(LAMPLIGHT_FONT_FILE, &error)) << error;
    ASSERT_TRUE(ahead.Load(LAMPLIGHT_FONT_FILE, &error)) << error;
    int calls = 0;
    while (!ahead.DrawAhead(7)) {
        ++calls;
        EXPECT_FALSE(ahead.changed()) << "nothing drawn ahead has been shown yet";
        ASSERT_LT(calls, 1000) << "drawing ahead never finishes";
    }
    EXPECT_GT(calls, 1) << "a call draws at most the glyphs it is given";
    EXPECT_FALSE(ahead.TakeChanged());
    for (uint32_t cp = FontAtlas::kFirst; cp <= FontAtlas::kLast; ++cp) onUse.glyph(cp);
    for (uint32_t cp = 0xA1; cp <= 0x2716; ++cp)
        if (onUse.Has(cp)) onUse.glyph(cp);
    EXPECT_TRUE(onUse.pixels == ahead.pixels) << "every glyph drawn, ahead or on use, gives the same atlas";

    // Showing a glyph drawn ahead hands the pixels on once; one already handed on does not.
    ahead.glyph('A');
    EXPECT_TRUE(ahead.TakeChanged());
    ahead.glyph('B');
    EXPECT_FALSE(ahead.TakeChanged()) << "the pixels handed on held every glyph drawn ahead";
    EXPECT_TRUE(ahead.DrawAhead(1));
}
TEST(FontTest, EveryTextInEverySceneDrawsWithoutTheFallbackGlyph) {
    const FontAtlas& f = Atlas();
    int texts = 0;
    for (auto& entry : fs::directory_iterator(fs::path(LAMPLIGHT_SOURCE_DIR) / "assets/scenes")) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        json scene = json::parse(in);
        std::vector<std::string> found;
        CollectTexts(scene, found);
        for (const std::string& t : found) {
            ++texts;
            for (size_t i = 0; i < t.size();) {
                uint32_t cp = FontAtlas::NextCodepoint(t, i);
                if (cp == '\n') continue;
                EXPECT_TRUE(f.Has(cp)) << entry.path().filename() << ": \"" << t << "\" has U+" << std::hex << cp
                                       << " which the font atlas lacks";
            }
        }
    }
    EXPECT_GT(texts, 10) << "the scene files' texts were not found";
}

}  // namespace
#endif
