// The text atlas finds every glyph it holds: the interface's symbols draw as themselves,
// never as the fallback mark, whichever set of glyphs the font file carries.
#ifdef LAMPLIGHT_WINDOW_BUILD
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/gl/Font.h"

namespace {

using engine::gl::FontAtlas;

const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

TEST(FontAtlasTest, EverySymbolTheInterfaceDrawsIsFoundAsItself) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(kFont, &error)) << error;
    const engine::gl::Glyph& fallback = atlas.glyph('?');
    // Latin-1, punctuation, arrows, marks and the gear of the settings button, in the
    // order they are listed for the atlas (not codepoint order).
    for (uint32_t cp : {0xB7u, 0xE9u, 0x2013u, 0x2026u, 0x2192u, 0x21BBu, 0x2605u, 0x2665u, 0x2699u, 0x25B6u, 0x25C0u,
                        0x2713u, 0x2715u, 0x2716u}) {
        const engine::gl::Glyph& g = atlas.glyph(cp);
        EXPECT_NE(&g, &fallback) << std::hex << "U+" << cp;
        EXPECT_TRUE(g.present) << std::hex << "U+" << cp;
    }
    // A codepoint the atlas does not hold falls back to the mark.
    EXPECT_EQ(&atlas.glyph(0x65E5), &fallback);
}

// Start-up pays only for the glyphs in use: a glyph's distance field is drawn into the
// atlas the first time it is asked for, once, and the atlas says so once.
TEST(FontAtlasTest, AGlyphIsDrawnIntoTheAtlasOnFirstUseOnly) {
    FontAtlas atlas;
    std::string error;
    ASSERT_TRUE(atlas.Load(kFont, &error)) << error;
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

}  // namespace
#endif
