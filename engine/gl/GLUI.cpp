// The user interface: canvases over the frame, images as shapes, SDF text, toggles.
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Material.h"
#include "engine/ui/Widgets.h"

namespace engine::gl {

namespace {

// Turns the canvases into one list of quads in screen pixels and draws it in painting order.
// CollectUI visits the elements through uiWalker_, and UIShape, UIText and UIToggle append six
// vertices per quad to uiVerts_, with the mode stored as a float in p[0]. DrawUI uploads new
// glyphs, splits the list into runs by that mode and picks a program for each run. Particles meant
// to lie over the interface come last. A dry DrawUI feeds the lists to print_ and leaves them for
// the next real draw.
enum Mode { kRect = 0, kCircle = 1, kBrush = 2, kText = 3, kShadow = 4 };

// The found flag tells a colour set in the material from the fallback, even if both have the same
// value.
Color MatColor(const Material* m, const char* name, Color fallback, bool* found = nullptr) {
    if (m)
        if (auto it = m->colors.find(name); it != m->colors.end()) {
            if (found) *found = true;
            return it->second;
        }
    if (found) *found = false;
    return fallback;
}

}  // namespace

// The corners carry their offset from the centre in pixels, while p carries the mode, the true
// half size and the radius. Growing the quad for a shadow therefore doesn't change the shape
// described in p.
void GLRenderer::UIShape(const UIBox& b, Color c, int mode, float radius, float grow) {
    if (c.a <= 0.002f || b.width() <= 0 || b.height() <= 0) return;
    const float hx = b.width() * 0.5f, hy = b.height() * 0.5f;
    const Vec2 ctr = b.center();
    // A box 100 wide with grow 14 gives ex = 50 + 14 + 1 = 65.
    const float ex = hx + grow + 1, ey = hy + grow + 1;  // one pixel more for the soft edge
    auto v = [&](float sx, float sy) {
        UIVertex o{};
        o.x = ctr.x + sx * ex;
        o.y = ctr.y + sy * ey;
        o.u = sx * ex;
        o.v = sy * ey;
        o.c[0] = c.r;
        o.c[1] = c.g;
        o.c[2] = c.b;
        o.c[3] = c.a;
        o.p[0] = float(mode);
        o.p[1] = hx;
        o.p[2] = hy;
        o.p[3] = radius;
        return o;
    };
    UIVertex a = v(-1, -1), bb = v(1, -1), cc = v(1, 1), d = v(-1, 1);
    for (const UIVertex& x : {a, bb, cc, a, cc, d}) uiVerts_.push_back(x);
}

// Measures the text first to find the scale and the block height, then places the glyphs line by
// line. The scale must be final before any line height or baseline is worked out from it.
void GLRenderer::UIText(const Text& t, const UIBox& box, float k, float alpha, float canvasScale) {
    if (t.text.empty()) return;
    const Material* fm = t.fontSharedMaterial();
    Color face = MatColor(fm, "_FaceColor", Color::White());
    face = Color{face.r * t.color.r, face.g * t.color.g, face.b * t.color.b, face.a * t.color.a * alpha};
    bool hasOutline = false, hasGlow = false;
    Color outline = MatColor(fm, "_OutlineColor", Color{0, 0, 0, 0}, &hasOutline);
    Color glow = MatColor(fm, "_GlowColor", Color{0, 0, 0, 0}, &hasGlow);
    // A width set in the material wins; otherwise an outline colour alone brings a width of 0.18,
    // and without one there is no outline.
    float outlineWidth =
        fm && fm->floats.count("_OutlineWidth") ? fm->GetFloat("_OutlineWidth") : (hasOutline ? 0.18f : 0.0f);
    outline.a *= alpha;
    glow.a *= alpha * 0.7f;

    // Size in pixels; shrunk to fit the rect's width when a line is too long.
    float px = t.fontSize * canvasScale * k;
    float scale = px / font_.pixelHeight;
    int lines = 1;
    float widest = 0, lineW = 0;
    // NextCodepoint moves i past the bytes it reads, so the loop has no step of its own.
    for (size_t i = 0; i < t.text.size();) {
        uint32_t cp = FontAtlas::NextCodepoint(t.text, i);
        if (cp == '\n') {
            widest = std::max(widest, lineW);
            lineW = 0;
            ++lines;
        } else {
            lineW += font_.glyph(cp).advance;
        }
    }
    // The last line has no line break after it, so its width is counted here.
    widest = std::max(widest, lineW);
    // One scale serves all lines: if the widest takes 200 pixels in a box of 100, the whole text
    // is drawn at half size.
    if (widest * scale > box.width() && widest > 0) scale = box.width() / widest;
    const float lineH = (font_.ascent - font_.descent) * 1.1f * scale;
    const float blockH = lineH * float(lines);
    // Starts at the top of the centred block and goes down by the ascent and half the extra line
    // spacing. With ascent 30, descent -10 and scale 1, one line is 44 high and its baseline lies
    // 10 below the centre, so the glyph area reaches 20 both ways.
    float baseline =
        box.center().y + blockH * 0.5f - font_.ascent * scale - (lineH - (font_.ascent - font_.descent) * scale) * 0.5f;
    const float atlasPerPixel = 1.0f / scale;
    // Widths count in atlas units and stop at the padding around a glyph.
    const float outlineAtlas = std::clamp(outlineWidth, 0.0f, 1.0f) * font_.padding;
    const float glowAtlas = glow.a > 0.002f ? font_.padding : 0.0f;

    size_t lineStart = 0;
    // The <= lets a text that ends in a line break have its empty last line, as counted above;
    // after that lineStart is past the size and the loop ends.
    while (lineStart <= t.text.size()) {
        size_t lineEnd = t.text.find('\n', lineStart);
        if (lineEnd == std::string::npos) lineEnd = t.text.size();
        std::string_view line(t.text.data() + lineStart, lineEnd - lineStart);
        float w = font_.Measure(line) * scale;
        // Each line is aligned by its own width, and any value other than left or right centres
        // it.
        float x = t.alignment == "left" ? box.x0 : t.alignment == "right" ? box.x1 - w : box.center().x - w * 0.5f;
        for (size_t i = 0; i < line.size();) {
            const Glyph& g = font_.glyph(FontAtlas::NextCodepoint(line, i));
            // A glyph without an image adds no quad, but x still moves on by its advance.
            if (g.present) {
                auto v = [&](float gx, float gy, float u, float vv) {
                    UIVertex o{};
                    o.x = x + gx * scale;
                    o.y = baseline + gy * scale;
                    o.u = u;
                    o.v = vv;
                    o.c[0] = face.r;
                    o.c[1] = face.g;
                    o.c[2] = face.b;
                    o.c[3] = face.a;
                    o.c2[0] = outline.r;
                    o.c2[1] = outline.g;
                    o.c2[2] = outline.b;
                    o.c2[3] = outline.a;
                    o.c3[0] = glow.r;
                    o.c3[1] = glow.g;
                    o.c3[2] = glow.b;
                    o.c3[3] = glow.a;
                    o.p[0] = float(kText);
                    o.p[1] = atlasPerPixel;
                    o.p[2] = outlineAtlas;
                    o.p[3] = glowAtlas;
                    return o;
                };
                UIVertex a = v(g.x0, g.y0, g.u0, g.v0), b = v(g.x1, g.y0, g.u1, g.v0), c = v(g.x1, g.y1, g.u1, g.v1),
                         d = v(g.x0, g.y1, g.u0, g.v1);
                for (const UIVertex& q : {a, b, c, a, c, d}) uiVerts_.push_back(q);
            }
            x += g.advance * scale;
        }
        baseline -= lineH;
        lineStart = lineEnd + 1;
    }
    (void)hasGlow;
}

// Appends track, shadow and knob in this order, as later quads cover earlier ones.
void GLRenderer::UIToggle(const Toggle& t, const UIBox& box, float alpha) {
    // A pill track in the blended on/off colour with a white knob that slides across.
    float h = std::min(box.height(), box.width() * 0.55f);
    UIBox track{box.center().x - h, box.center().y - h * 0.5f, box.center().x + h, box.center().y + h * 0.5f};
    float knob = std::clamp(t.knob, 0.0f, 1.0f);
    Color c = Lerp(t.offColor, t.onColor, knob);
    c.a *= alpha;
    UIShape(track, c, kRect, h * 0.5f);
    float r = h * 0.42f;
    // The knob's centre stays half a height away from both ends. A track 80 wide and 40 high puts
    // it at 20, 40 and 60 for knob values 0, 0.5 and 1.
    float cx = track.x0 + h * 0.5f + (track.width() - h) * knob;
    UIBox shadow{cx - r, track.center().y - r - 2, cx + r, track.center().y + r - 2};
    UIShape(shadow, Color{0, 0, 0, 0.18f * alpha}, kShadow, r, 10);
    UIBox k{cx - r, track.center().y - r, cx + r, track.center().y + r};
    UIShape(k, Color{1, 1, 1, alpha}, kCircle, r);
}

// Fills uiVerts_ in visiting order, and within an object in component order, which is also the
// painting order.
void GLRenderer::CollectUI(World& w) {
    uiCollected_ = true;
    uiVerts_.clear();
    uiWalker_.Walk(w, w.time.unscaledDeltaTime, false, [this](const UIVisit& v) {
        const UIBox box = v.screenBox();
        for (auto& comp : v.go->components()) {
            if (!comp->enabled()) continue;
            if (auto* img = dynamic_cast<Image*>(comp.get())) {
                UIBox b = box;
                // Moves the right edge only: a box 200 wide with a fill of 0.25 becomes 50 wide.
                if (img->fillMethod == "Horizontal") b.x1 = b.x0 + b.width() * std::clamp(img->fillAmount, 0.0f, 1.0f);
                Color c = img->color;
                c.a *= v.alpha;
                const std::string& s = img->sprite;
                float radius = img->cornerRadius * v.scale * v.k;
                int mode = kRect;
                if (s == "Circle") mode = kCircle;
                else if (s == "Brush") mode = kBrush;
                else if (s == "RoundedRect" && radius <= 0) radius = std::min(b.width(), b.height()) * 0.25f;
                // The shadow goes in before the button's own shape so that it lies beneath it, and
                // its alpha follows the button's.
                if (v.go->GetComponent<Button>() && mode == kRect)
                    UIShape({b.x0, b.y0 - 4 * v.k, b.x1, b.y1 - 4 * v.k}, Color{0, 0, 0, 0.16f * c.a}, kShadow, radius,
                            14);
                UIShape(b, c, mode, radius);
            } else if (auto* txt = dynamic_cast<Text*>(comp.get())) {
                UIText(*txt, box, v.k, v.alpha, v.scale);
            } else if (auto* tg = dynamic_cast<Toggle*>(comp.get())) {
                UIToggle(*tg, box, v.alpha);
            }
        }
    });
}

void GLRenderer::DrawUI(World& w) {
    if (!uiCollected_) CollectUI(w);
    if (dry_) {
        print_.Value(font_.changed());
        print_.List(uiVerts_);
        print_.List(overlayVerts_);
        return;
    }
    uiCollected_ = false;
    // Overlay particles must still appear when there is no interface to draw.
    if (uiVerts_.empty()) {
        DrawOverlayParticles();
        return;
    }
    OverlayState();
    // Uniforms belong to a program, so all three need the values before the runs below switch
    // between them.
    for (const Program* p : {&ui_, &uiText_, &uiBrush_}) {
        glUseProgram(p->id);
        glUniform2f(p->screen, float(screenW_), float(screenH_));
        glUniform1f(p->spread, font_.padding);
    }
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    // Glyphs drawn for the first time by this frame's texts go to the texture before use, each
    // into its own box.
    if (font_.changed()) {
        // Glyph rows are packed at one byte per texel. With the default alignment of 4, rows whose
        // width isn't a multiple of four would be read skewed.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        for (const FontAtlas::GlyphImage& g : font_.drawnImages())
            glTexSubImage2D(GL_TEXTURE_2D, 0, g.x, g.y, g.w, g.h, GL_RED, GL_UNSIGNED_BYTE, g.texels.data());
        font_.TakeChanged();
    }
    glActiveTexture(GL_TEXTURE0);
    Stream(uiVbo_, uiCap_, uiVerts_.data(), uiVerts_.size() * sizeof(UIVertex));
    glBindVertexArray(uiVao_);
    // In drawing order, each run of quads of one kind through its own program.
    auto programOf = [this](const UIVertex& v) {
        // Adding a half before the cut rounds to the nearest mode, should the float be slightly
        // off.
        const int mode = int(v.p[0] + 0.5f);
        return mode == kText ? &uiText_ : mode == kBrush ? &uiBrush_ : &ui_;
    };
    // Two shapes, a text glyph and a shape give draws of 12, 6 and 6 vertices. Joining the shapes
    // across the glyph would save a draw but change what covers what.
    for (size_t start = 0; start < uiVerts_.size();) {
        const Program* p = programOf(uiVerts_[start]);
        size_t end = start + 6;
        while (end < uiVerts_.size() && programOf(uiVerts_[end]) == p) end += 6;
        glUseProgram(p->id);
        glDrawArrays(GL_TRIANGLES, GLint(start), GLsizei(std::min(end, uiVerts_.size()) - start));
        start = end;
    }
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    DrawOverlayParticles();
}

// Uses the scene's vertex buffer again, so the scene's effects must have been drawn before. The
// positions are still in world space and go through viewProj_ in DrawFx.
void GLRenderer::DrawOverlayParticles() {
    if (overlayVerts_.empty()) return;
    OverlayState();
    Stream(fxVbo_, fxCap_, overlayVerts_.data(), overlayVerts_.size() * sizeof(FxVertex));
    DrawFx(0, overlayVerts_.size(), false);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace engine::gl
