// The text atlas finds every glyph it holds: the interface's symbols draw as themselves,
// never as the fallback mark, whichever set of glyphs the font file carries.
#ifdef LAMPLIGHT_WINDOW_BUILD
#include <gtest/gtest.h>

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

}  // namespace
#endif
