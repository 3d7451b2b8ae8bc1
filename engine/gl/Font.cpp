#include "engine/gl/Font.h"

#include <algorithm>
#include <memory>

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

// The font file and stb's view of it, kept to draw glyphs when they are first asked for.
struct FontAtlas::Source {
    Bytes bytes;
    stbtt_fontinfo info{};
    float scale = 0;
};

FontAtlas::FontAtlas() = default;
FontAtlas::~FontAtlas() = default;
FontAtlas::FontAtlas(FontAtlas&&) noexcept = default;
FontAtlas& FontAtlas::operator=(FontAtlas&&) noexcept = default;

bool FontAtlas::Load(const std::string& path, std::string* error) {
    auto bytes = ReadFile(path);
    if (!bytes || bytes->empty()) {
        if (error) *error = "cannot read font file " + path;
        return false;
    }
    auto src = std::make_unique<Source>();
    src->bytes = std::move(*bytes);
    stbtt_fontinfo& info = src->info;
    if (!stbtt_InitFont(&info, src->bytes.data(), stbtt_GetFontOffsetForIndex(src->bytes.data(), 0))) {
        if (error) *error = "not a TrueType font: " + path;
        return false;
    }
    const float scale = src->scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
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
    // Codepoint order: glyph() finds the symbols by binary search.
    std::sort(cps.begin(), cps.end());

    // Every glyph gets its place in the atlas now (from its box, which is cheap); its distance
    // field, the costly part, is drawn there when the glyph is first asked for, so start-up
    // pays only for the glyphs of the first screen.
    const int pad = int(padding);
    struct Place {
        uint32_t cp;
        Glyph g;
        int w, h, xoff, yoff, x, y;
    };
    std::vector<Place> places;
    width = 1024;
    int x = 0, y = 0, rowH = 0;
    for (uint32_t c : cps) {
        if (c > kLast && stbtt_FindGlyphIndex(&info, int(c)) == 0) continue;
        Place p{c, {}, 0, 0, 0, 0, 0, 0};
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&info, int(c), &adv, &lsb);
        p.g.advance = float(adv) * scale;
        // The box the distance field covers: the glyph's pixel box grown by the padding.
        int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
        stbtt_GetCodepointBitmapBoxSubpixel(&info, int(c), scale, scale, 0.0f, 0.0f, &ix0, &iy0, &ix1, &iy1);
        if (ix0 != ix1 && iy0 != iy1) {
            p.w = ix1 - ix0 + 2 * pad;
            p.h = iy1 - iy0 + 2 * pad;
            p.xoff = ix0 - pad;
            p.yoff = iy0 - pad;
            if (x + p.w + 1 > width) {
                x = 0;
                y += rowH + 1;
                rowH = 0;
            }
            p.x = x;
            p.y = y;
            x += p.w + 1;
            rowH = std::max(rowH, p.h);
        }
        places.push_back(p);
    }
    height = 1;
    while (height < y + rowH + 1) height *= 2;
    drawn_.clear();
    glyphs_ = {};
    extra_.clear();
    for (auto& p : places) {
        Glyph& g = p.g;
        if (p.w > 0) {
            g.present = true;
            g.x0 = float(p.xoff);
            g.x1 = float(p.xoff + p.w);
            g.y1 = float(-p.yoff);
            g.y0 = float(-p.yoff - p.h);
            g.u0 = float(p.x) / float(width);
            g.u1 = float(p.x + p.w) / float(width);
            g.v0 = float(p.y) / float(height);
            g.v1 = float(p.y + p.h) / float(height);
        } else {
            g.drawn = true;  // nothing to draw (a space)
        }
        if (p.cp <= kLast) glyphs_[size_t(p.cp - kFirst)] = g;
        else extra_.emplace_back(p.cp, g);
    }
    source_ = std::move(src);
    changed_ = false;
    return true;
}

void FontAtlas::Draw(uint32_t cp, Glyph& g) const {
    g.drawn = true;
    if (!source_) return;
    int w = 0, h = 0, xoff = 0, yoff = 0;
    unsigned char* data = stbtt_GetCodepointSDF(&source_->info, source_->scale, int(cp), int(padding), 128,
                                                128.0f / padding, &w, &h, &xoff, &yoff);
    if (!data) return;
    // The place was made for exactly this box; rows go bottom-up so that v grows with y.
    GlyphImage img;
    img.x = int(g.u0 * float(width) + 0.5f);
    img.y = int(g.v0 * float(height) + 0.5f);
    img.h = std::min(h, int(g.y1 - g.y0 + 0.5f));
    img.w = std::min(w, int(g.x1 - g.x0 + 0.5f));
    img.texels.resize(size_t(img.w) * size_t(img.h));
    for (int r = 0; r < img.h; ++r)
        std::copy_n(data + r * w, img.w, img.texels.begin() + long((img.h - 1 - r) * img.w));
    stbtt_FreeSDF(data, nullptr);
    drawn_.push_back(std::move(img));
    changed_ = true;
}

bool FontAtlas::DrawAhead(int count) const {
    auto drawAhead = [&](uint32_t cp, Glyph& g) {
        if (g.drawn) return true;
        if (count <= 0) return false;
        --count;
        const bool changed = changed_;
        Draw(cp, g);
        changed_ = changed;
        g.ahead = true;
        return true;
    };
    // The interface's symbols first, then ASCII, then the rest of Latin-1: the order in
    // which screens are likely to show them.
    bool all = true;
    for (auto& [cp, g] : extra_)
        if (cp > 0xFF) all = drawAhead(cp, g) && all;
    for (size_t i = 0; i < glyphs_.size(); ++i) all = drawAhead(uint32_t(kFirst) + uint32_t(i), glyphs_[i]) && all;
    for (auto& [cp, g] : extra_)
        if (cp <= 0xFF) all = drawAhead(cp, g) && all;
    return all;
}

bool FontAtlas::TakeChanged() {
    bool c = changed_;
    changed_ = false;
    if (c) {
        // Whoever takes the change takes every image drawn, those drawn ahead too.
        drawn_.clear();
        for (Glyph& g : glyphs_) g.ahead = false;
        for (auto& e : extra_) e.second.ahead = false;
    }
    return c;
}

const Glyph& FontAtlas::glyph(uint32_t c) const {
    Glyph* g = &glyphs_[size_t(kFallback - kFirst)];
    if (c >= uint32_t(kFirst) && c <= uint32_t(kLast)) {
        g = &glyphs_[size_t(c - kFirst)];
    } else {
        auto it =
            std::lower_bound(extra_.begin(), extra_.end(), c, [](const auto& e, uint32_t v) { return e.first < v; });
        if (it != extra_.end() && it->first == c) g = &it->second;
        else c = kFallback;
    }
    if (!g->drawn) Draw(c, *g);
    else if (g->ahead) changed_ = true;  // its pixels are not in the texture yet
    return *g;
}

bool FontAtlas::Has(uint32_t c) const {
    if (c >= uint32_t(kFirst) && c <= uint32_t(kLast)) return true;  // every printable ASCII code has a place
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
