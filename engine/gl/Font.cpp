#include "engine/gl/Font.h"

#include <algorithm>

#include "engine/platform/Resources.h"

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine::gl {

bool FontAtlas::Load(const std::string& path, std::string* error) {
    auto bytes = ReadFile(path);
    if (!bytes || bytes->empty()) {
        if (error) *error = "cannot read font file " + path;
        return false;
    }
    stbtt_fontinfo info;
    if (!stbtt_InitFont(&info, bytes->data(), stbtt_GetFontOffsetForIndex(bytes->data(), 0))) {
        if (error) *error = "not a TrueType font: " + path;
        return false;
    }
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &asc, &desc, &gap);
    ascent = float(asc) * scale;
    descent = float(desc) * scale;

    // Printable ASCII, Latin-1 and the symbols the interface uses (marks, arrows, a gear).
    std::vector<uint32_t> cps;
    for (uint32_t c = kFirst; c <= kLast; ++c) cps.push_back(c);
    for (uint32_t c = 0xA1; c <= 0xFF; ++c) cps.push_back(c);
    for (uint32_t c : {0x2013u, 0x2014u, 0x2022u, 0x2026u, 0x2190u, 0x2191u, 0x2192u, 0x2193u, 0x21BAu, 0x21BBu,
                       0x2605u, 0x2606u, 0x2665u, 0x2699u, 0x25B6u, 0x25C0u, 0x2713u, 0x2714u, 0x2715u, 0x2716u})
        cps.push_back(c);
    struct Bitmap {
        uint32_t cp;
        unsigned char* data;
        int w, h, xoff, yoff, x, y;
        float advance;
    };
    std::vector<Bitmap> maps;
    width = 1024;
    int x = 0, y = 0, rowH = 0;
    for (uint32_t c : cps) {
        if (c > kLast && stbtt_FindGlyphIndex(&info, int(c)) == 0) continue;
        Bitmap b{c, nullptr, 0, 0, 0, 0, 0, 0, 0};
        b.data = stbtt_GetCodepointSDF(&info, scale, int(c), int(padding), 128, 128.0f / padding, &b.w, &b.h, &b.xoff,
                                       &b.yoff);
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(c), &adv, &lsb);
        b.advance = float(adv) * scale;
        if (b.data) {
            if (x + b.w + 1 > width) {
                x = 0;
                y += rowH + 1;
                rowH = 0;
            }
            b.x = x;
            b.y = y;
            x += b.w + 1;
            rowH = std::max(rowH, b.h);
        }
        maps.push_back(b);
    }
    height = 1;
    while (height < y + rowH + 1) height *= 2;
    pixels.assign(size_t(width) * size_t(height), 0);
    for (auto& b : maps) {
        Glyph g;
        g.advance = b.advance;
        if (b.data) {
            // Rows go bottom-up in the texture so that v grows with y.
            for (int r = 0; r < b.h; ++r)
                std::copy_n(b.data + r * b.w, b.w, pixels.begin() + long((b.y + (b.h - 1 - r)) * width + b.x));
            g.present = true;
            g.x0 = float(b.xoff);
            g.x1 = float(b.xoff + b.w);
            g.y1 = float(-b.yoff);
            g.y0 = float(-b.yoff - b.h);
            g.u0 = float(b.x) / float(width);
            g.u1 = float(b.x + b.w) / float(width);
            g.v0 = float(b.y) / float(height);
            g.v1 = float(b.y + b.h) / float(height);
            stbtt_FreeSDF(b.data, nullptr);
        }
        if (b.cp <= kLast) glyphs_[size_t(b.cp - kFirst)] = g;
        else extra_.emplace_back(b.cp, g);
    }
    // The symbol list above is in no particular order; lookups search it by code point.
    std::sort(extra_.begin(), extra_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return true;
}

const Glyph& FontAtlas::glyph(uint32_t c) const {
    if (c >= uint32_t(kFirst) && c <= uint32_t(kLast)) return glyphs_[size_t(c - kFirst)];
    auto it = std::lower_bound(extra_.begin(), extra_.end(), c, [](const auto& e, uint32_t v) { return e.first < v; });
    if (it != extra_.end() && it->first == c) return it->second;
    return glyphs_[size_t(kFallback - kFirst)];
}

bool FontAtlas::Has(uint32_t c) const {
    if (c >= uint32_t(kFirst) && c <= uint32_t(kLast)) return true;  // every printable ASCII code is rendered
    auto it = std::lower_bound(extra_.begin(), extra_.end(), c, [](const auto& e, uint32_t v) { return e.first < v; });
    return it != extra_.end() && it->first == c;
}

uint32_t FontAtlas::NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char b0 = byte(i++);
    if (b0 < 0x80) return b0;
    int extraBytes = b0 >= 0xF0 ? 3 : b0 >= 0xE0 ? 2 : b0 >= 0xC0 ? 1 : -1;
    if (extraBytes < 0) return 0xFFFD;
    uint32_t cp = b0 & (0x3F >> extraBytes);
    for (int k = 0; k < extraBytes; ++k) {
        if (i >= s.size() || (byte(i) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (byte(i++) & 0x3F);
    }
    return cp;
}

float FontAtlas::Measure(std::string_view line) const {
    float w = 0;
    for (size_t i = 0; i < line.size();) w += glyph(NextCodepoint(line, i)).advance;
    return w;
}

}  // namespace engine::gl
