#pragma once
// A signed-distance-field glyph atlas of printable ASCII, Latin-1 and the interface's symbols,
// made from a TrueType font. Glyphs are placed at load and drawn on first use.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::gl {

struct Glyph {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad around the pen at the baseline, atlas pixels, y up
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // atlas coordinates
    float advance = 0;
    bool present = false;
    bool drawn = false;  // its distance field is in the atlas's pixels
    bool ahead = false;  // drawn ahead of use, and the pixels not handed on since
};

class FontAtlas {
public:
    static constexpr int kFirst = 32, kLast = 126;
    FontAtlas();
    ~FontAtlas();
    FontAtlas(FontAtlas&&) noexcept;
    FontAtlas& operator=(FontAtlas&&) noexcept;

    // Reads the font file and lays the atlas out; false with a message on failure.
    bool Load(const std::string& path, std::string* error);
    static constexpr uint32_t kFallback = '?';
    // The glyph for a code point (the fallback glyph when the atlas has none), drawn into
    // pixels when first asked for.
    const Glyph& glyph(uint32_t codepoint) const;
    // Whether the atlas has its own glyph for the code point (no fallback).
    bool Has(uint32_t codepoint) const;
    // Draws up to count glyphs nobody has asked for yet, so that the first frame of a screen
    // does not pay for its text. The atlas counts as changed only once one of them is asked
    // for (their images wait in drawnImages() until then). True once every glyph is drawn.
    bool DrawAhead(int count) const;
    // A glyph's distance field as drawn: w x h texels for the atlas at (x, y), rows bottom-up.
    struct GlyphImage {
        int x = 0, y = 0, w = 0, h = 0;
        std::vector<uint8_t> texels;
    };
    // The glyphs drawn since the last TakeChanged, for the texture that holds the atlas (which
    // is the only place the atlas is kept whole: every texel outside them is 0).
    const std::vector<GlyphImage>& drawnImages() const { return drawn_; }
    // True once after glyphs were drawn; forgets their images.
    bool TakeChanged();
    bool changed() const { return changed_; }
    // Advance width of a line of UTF-8 text in atlas pixels.
    float Measure(std::string_view line) const;
    // Decodes the UTF-8 sequence at text[i], advancing i (bad bytes give U+FFFD).
    static uint32_t NextCodepoint(std::string_view text, size_t& i);

    int width = 0, height = 0;  // of the atlas, one channel
    float pixelHeight = 56;     // em size the atlas was rendered at
    float padding = 8;          // distance field spread in atlas pixels
    float ascent = 0, descent = 0;

private:
    struct Source;
    void Draw(uint32_t codepoint, Glyph& g) const;
    std::unique_ptr<Source> source_;
    mutable std::array<Glyph, kLast - kFirst + 1> glyphs_{};
    mutable std::vector<std::pair<uint32_t, Glyph>> extra_;  // sorted by codepoint
    mutable std::vector<GlyphImage> drawn_;
    mutable bool changed_ = false;
};

}  // namespace engine::gl
