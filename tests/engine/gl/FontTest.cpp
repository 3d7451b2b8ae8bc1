// The font atlas: every text the scenes show is drawn with the font's own glyphs.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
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
    EXPECT_TRUE(atlas.drawnImages().empty());
    const engine::gl::Glyph& a = atlas.glyph('A');
    EXPECT_TRUE(a.drawn);
    // Its image lands on the glyph's own place in the atlas and is inked inside the outline.
    ASSERT_EQ(atlas.drawnImages().size(), 1u);
    const auto& img = atlas.drawnImages()[0];
    EXPECT_EQ(img.x, int(a.u0 * float(atlas.width) + 0.5f));
    EXPECT_EQ(img.y, int(a.v0 * float(atlas.height) + 0.5f));
    EXPECT_LE(img.x + img.w, int(a.u1 * float(atlas.width) + 0.5f));
    EXPECT_LE(img.y + img.h, int(a.v1 * float(atlas.height) + 0.5f));
    ASSERT_EQ(img.texels.size(), size_t(img.w) * size_t(img.h));
    EXPECT_GT(std::count_if(img.texels.begin(), img.texels.end(), [](uint8_t t) { return t > 128; }), 100);
    EXPECT_TRUE(atlas.TakeChanged());
    EXPECT_TRUE(atlas.drawnImages().empty()) << "taken images are forgotten";
    EXPECT_FALSE(atlas.TakeChanged());
    atlas.glyph('A');
    EXPECT_FALSE(atlas.TakeChanged()) << "a glyph already drawn is not drawn again";
    // A space has nothing to draw.
    EXPECT_FALSE(atlas.glyph(' ').present);
    EXPECT_FALSE(atlas.TakeChanged());
}

// Glyphs drawn ahead of use (a few a frame during the splash) end up as the same images as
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
    // Every glyph drawn, ahead or on use, gives the same image at the same place.
    auto byPlace = [](const FontAtlas& f) {
        std::map<std::pair<int, int>, std::vector<uint8_t>> m;
        for (const auto& img : f.drawnImages()) m[{img.x, img.y}] = img.texels;
        return m;
    };
    EXPECT_FALSE(ahead.drawnImages().empty());
    EXPECT_TRUE(byPlace(onUse) == byPlace(ahead));

    // Showing a glyph drawn ahead hands the images on once; one already handed on does not.
    ahead.glyph('A');
    ASSERT_TRUE(ahead.changed());
    EXPECT_EQ(ahead.drawnImages().size(), onUse.drawnImages().size()) << "the images drawn ahead go with it";
    EXPECT_TRUE(ahead.TakeChanged());
    EXPECT_TRUE(ahead.drawnImages().empty());
    ahead.glyph('B');
    EXPECT_FALSE(ahead.TakeChanged()) << "the images handed on held every glyph drawn ahead";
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
