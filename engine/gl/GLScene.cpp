// The 3D part of a frame: meshes (instanced by mesh), background sprites, particles, trails.
#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/gl/GLRenderer.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Effects.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Motions.h"
#include "engine/ui/Widgets.h"

namespace engine::gl {

namespace {

// Gathers the 3D part of the world into flat vertex and instance lists, then hands them to OpenGL.
// CollectScene clears the lists and sends Walk down the object tree, where meshes go to items_,
// background sprites to spriteVerts_, and trails and particles to fxVerts_. Sorting then puts
// equal meshes side by side, so DrawScene can draw a run of them in one call. The drawing order is
// sprites, meshes, effects, and later steps lean on GL state and buffers left by earlier ones. A
// dry DrawScene feeds the lists to print_ and keeps them for the next real draw.
const Vec3 kLightDir = Vec3{0.35f, 1.0f, -0.55f}.normalized();

// Small deterministic hash for particle directions.
float Hash01(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return float(x & 0xffffff) / float(0xffffff);
}

// The property block wins over the material, which may be null. When neither has the colour, out
// keeps its value, so callers load the default into it first.
bool FindColor(const PropertyBlock& b, const Material* m, const char* name, Color& out) {
    if (auto it = b.colors.find(name); it != b.colors.end()) {
        out = it->second;
        return true;
    }
    if (m)
        if (auto it = m->colors.find(name); it != m->colors.end()) {
            out = it->second;
            return true;
        }
    return false;
}

}  // namespace

// Packs a mesh into 24 floats: 0-15 the world matrix, 16-19 the colour, 20-22 the emission, 23 the
// lamp flag. The attribute offsets in DrawScene and the copy in CollectScene depend on this
// layout.
void GLRenderer::AddMeshItem(const MeshRenderer& r, const Mat4& m) {
    const Material* mat = r.drawMaterial();
    const PropertyBlock& block = r.propertyBlock();
    Color color{1, 1, 1, 1};
    FindColor(block, mat, "_Color", color);
    Color emission{0, 0, 0, 0};
    // Without the keyword the emission stays zero, even if the block or the material holds an
    // emission colour.
    if (mat && mat->IsKeywordEnabled("_EMISSION")) FindColor(block, mat, "_EmissionColor", emission);
    const bool unlit = mat && mat->shader == "Custom/Unlit";
    const bool blend = color.a < 0.99f;
    DrawItem item;
    // The key holds what a batch has in common and sorts opaque before blended. Mesh 3, unlit and
    // blended, gives 512 + 256 + 3 = 771. DrawScene gets the mesh back with key & 255, so mesh
    // indices have to stay below 256.
    item.key = (blend ? 512 : 0) + (unlit ? 256 : 0) + MeshIndex(r.mesh);
    std::copy_n(m.m, 16, item.inst);
    item.inst[16] = color.r;
    item.inst[17] = color.g;
    item.inst[18] = color.b;
    item.inst[19] = color.a;
    item.inst[20] = emission.r;
    item.inst[21] = emission.g;
    item.inst[22] = emission.b;
    item.inst[23] = r.mesh == "Lamp" ? 1.0f : 0.0f;  // the bulb wears its rings while it glows
    items_.push_back(item);
}

// Appends triangles abc and acd as six plain vertices, a number DrawSprites relies on. The kind is
// 1 for particles and 2 for sprites; AddTrail writes its own vertices with 3.
void GLRenderer::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, float kind) {
    // Corners in order: bottom left, bottom right, top right, top left.
    FxVertex va{a.x, a.y, a.z, 0, 0, col.r, col.g, col.b, col.a, kind};
    FxVertex vb{b.x, b.y, b.z, 1, 0, col.r, col.g, col.b, col.a, kind};
    FxVertex vc{c.x, c.y, c.z, 1, 1, col.r, col.g, col.b, col.a, kind};
    FxVertex vd{d.x, d.y, d.z, 0, 1, col.r, col.g, col.b, col.a, kind};
    for (const FxVertex& v : {va, vb, vc, va, vc, vd}) fxVerts_.push_back(v);
}

// Borrows the end of fxVerts_ as scratch space for Quad, then moves the six vertices to
// spriteVerts_.
void GLRenderer::AddSprite(const SpriteRenderer& s, const Mat4& m) {
    float hx = s.size.x * 0.5f, hy = s.size.y * 0.5f;
    size_t first = fxVerts_.size();
    Quad(m.point({-hx, -hy, 0}), m.point({hx, -hy, 0}), m.point({hx, hy, 0}), m.point({-hx, hy, 0}), s.color, 2);
    // Recorded before the insert, so it is the index of this sprite's first vertex: 0 for the
    // first sprite, 6 for the second.
    sprites_.emplace_back(s.sortingOrder, spriteVerts_.size());
    spriteVerts_.insert(spriteVerts_.end(), fxVerts_.begin() + long(first), fxVerts_.end());
    // Without this cut the sprite would be drawn again among the effects.
    fxVerts_.resize(first);
}

// Stores nothing per particle: place, size and colour are worked out each frame from the time
// since the last play and from hashes of the play count and the index. A particle therefore keeps
// its course from frame to frame.
void GLRenderer::AddParticles(const ParticleSystem& ps, const Mat4& m, double now) {
    // A zero lifetime has to stop here, because life divides by it below.
    if (!ps.isPlaying() || ps.lifetime <= 0) return;
    const Vec3 origin{m.m[12], m.m[13], m.m[14]};
    const double since = now - ps.lastPlayTime();
    // A burst of 10 with a share of 0.25 gives 2 particles; the minimum of one keeps a small burst
    // visible.
    const int n = std::max(1, int(float(ps.burst) * particleShare_));
    const uint32_t seed = uint32_t(ps.playCount()) * 7919u;
    const size_t first = fxVerts_.size();
    for (int i = 0; i < n; ++i) {
        double age = since;
        // Looping particles are spread over the duration and start again after each lifetime. With
        // n = 4, duration 1, lifetime 2 and since = 1.5, particle 3 has the age fmod(1.5 + 0.75,
        // 2) = 0.25.
        if (ps.loop)
            age = std::fmod(since + double(i) * double(std::max(ps.duration, 0.05f)) / double(n), double(ps.lifetime));
        if (age < 0 || age > ps.lifetime) continue;
        // Steps of 97 keep the inputs h to h + 4 of one particle apart from those of the next.
        uint32_t h = seed + uint32_t(i) * 97u;
        float u = Hash01(h), v = Hash01(h + 1), sp = 0.45f + 0.55f * Hash01(h + 2);
        // Directions over a sphere, lifted a little so bursts read as a splash.
        float z = 2 * u - 1, phi = 2 * kPi * v, rxy = std::sqrt(std::max(0.0f, 1 - z * z));
        Vec3 dir = Vec3{rxy * std::cos(phi), std::fabs(z) * 0.6f + 0.25f, rxy * std::sin(phi)}.normalized();
        float t = float(age), life = t / ps.lifetime;
        // Slows down without turning back: at the end of its life a particle has gone 55% of the
        // way it would have gone at constant speed.
        float travel = ps.startSpeed * sp * t * (1 - 0.45f * life);
        Vec3 p = origin + dir * travel + Vec3{0, -4.9f * ps.gravity * t * t, 0};
        float size = ps.startSize * (0.6f + 0.4f * Hash01(h + 3)) * (1 - 0.6f * life);
        Color c = ps.startColor;
        if (!ps.colors.empty()) {
            // The hash can be exactly 1, which with three colours gives index 3; the modulo turns
            // that into 0.
            const Color& pick = ps.colors[size_t(Hash01(h + 4) * float(ps.colors.size())) % ps.colors.size()];
            c = Color{pick.r, pick.g, pick.b, c.a};
        }
        // Fades in over the first thirtieth of a second and out with the square of the remaining
        // life, so half way through a quarter of the alpha is left.
        c.a *= (1 - life) * (1 - life) * std::min(1.0f, t * 30.0f);
        // The offsets go both ways from the centre, so size is half the edge of the quad.
        Vec3 rx = camRight_ * size, uy = camUp_ * size;
        Quad(p - rx - uy, p + rx - uy, p + rx + uy, p - rx + uy, c, 1);
    }
    if (ps.overUI) {  // moved to the list drawn after the interface
        overlayVerts_.insert(overlayVerts_.end(), fxVerts_.begin() + long(first), fxVerts_.end());
        fxVerts_.resize(first);
    }
}

// Keeps a history of points per renderer, oldest first, and builds a ribbon from it that narrows
// and fades towards the old end.
void GLRenderer::AddTrail(const TrailRenderer& tr, Vec3 pos, double now, long frame) {
    auto& h = trails_[&tr];
    if (h.seenFrame != frame - 1) h.count = 0;  // not drawn last frame: start afresh
    h.seenFrame = frame;
    const float life = std::max(0.01f, tr.time);
    // Drop old points, then add the head when it moved or a while passed.
    int keep = 0;
    // Compacts in place; keep never passes i, so no point is overwritten before it has been read.
    for (int i = 0; i < h.count; ++i)
        if (now - h.times[size_t(i)] <= life) {
            h.pts[size_t(keep)] = h.pts[size_t(i)];
            h.times[size_t(keep)] = h.times[size_t(i)];
            ++keep;
        }
    h.count = keep;
    if (h.count > 0 && (pos - h.pts[size_t(h.count - 1)]).length() > 3.0f) h.count = 0;  // teleported
    if (h.count == 0 || (pos - h.pts[size_t(h.count - 1)]).length() > 0.06f ||
        now - h.times[size_t(h.count - 1)] > 0.05) {
        // A full history drops its oldest point to make room for the new head.
        if (h.count == TrailHistory::kMax) {
            std::move(h.pts.begin() + 1, h.pts.end(), h.pts.begin());
            std::move(h.times.begin() + 1, h.times.end(), h.times.begin());
            --h.count;
        }
        h.pts[size_t(h.count)] = pos;
        h.times[size_t(h.count)] = now;
        ++h.count;
    }
    if (h.count < 2) return;
    const Material* mat = tr.drawMaterial();
    Color base = mat ? mat->color() : Color{1, 1, 1, 0.5f};
    // Gives the half-width offset and the fade at a point. The tangent runs between both
    // neighbours, or from the point itself at an end. Adjoining segments call this for the same
    // shared point, so their edges meet without a gap.
    auto side = [&](int i) {
        Vec3 a = h.pts[size_t(std::max(0, i - 1))], b = h.pts[size_t(std::min(h.count - 1, i + 1))];
        Vec3 tangent = (b - a).normalized();
        Vec3 view = (camPos_ - h.pts[size_t(i)]).normalized();
        float fade = 1 - float((now - h.times[size_t(i)]) / life);
        return std::pair{Cross(tangent, view).normalized() * (tr.width * 0.5f * std::max(0.0f, fade)),
                         std::max(0.0f, fade)};
    };
    for (int i = 0; i + 1 < h.count; ++i) {
        auto [s0, f0] = side(i);
        auto [s1, f1] = side(i + 1);
        Vec3 p0 = h.pts[size_t(i)], p1 = h.pts[size_t(i + 1)];
        Color c0 = base, c1 = base;
        c0.a *= f0;
        c1.a *= f1;
        FxVertex a{p0.x - s0.x, p0.y - s0.y, p0.z - s0.z, 0, 0, c0.r, c0.g, c0.b, c0.a, 3};
        FxVertex b{p0.x + s0.x, p0.y + s0.y, p0.z + s0.z, 0, 1, c0.r, c0.g, c0.b, c0.a, 3};
        FxVertex c{p1.x + s1.x, p1.y + s1.y, p1.z + s1.z, 1, 1, c1.r, c1.g, c1.b, c1.a, 3};
        FxVertex d{p1.x - s1.x, p1.y - s1.y, p1.z - s1.z, 1, 0, c1.r, c1.g, c1.b, c1.a, 3};
        // A resting head leaves segments that cover no pixel (every corner on one line); they
        // are left out, so a trail that has faded away hands the device nothing that changes.
        const Vec3 va{a.x, a.y, a.z}, vb{b.x, b.y, b.z}, vc{c.x, c.y, c.z}, vd{d.x, d.y, d.z};
        if (Cross(vb - va, vc - va) == Vec3{} && Cross(vc - va, vd - va) == Vec3{}) continue;
        for (const FxVertex& v : {a, b, c, a, c, d}) fxVerts_.push_back(v);
    }
}

// Skipping an inactive object or a canvas skips its whole subtree, while a disabled component
// leaves its siblings and the children alone.
void GLRenderer::Walk(World& w, GameObject& go, const Mat4& parent, float dt) {
    if (!go.activeSelf()) return;
    if (go.GetComponent<Canvas>()) return;  // drawn by the UI pass
    Mat4 local = Mat4::TRS(go.localPosition(), go.localRotation(), go.localScale());
    for (auto& c : go.components())
        if (auto* a = dynamic_cast<Animator*>(c.get()); a && a->enabled() && !a->controller.empty()) {
            // Animators run in a loop of their own before the drawing, so their motion counts
            // whatever the order of the components.
            Motion3D mo = AdvanceMotion3D(*a, w.time.time, dt);
            if (mo.offset == Vec3{} && mo.scale == Vec3{1, 1, 1} && mo.rollDegrees == 0) continue;
            // Multiplied on the right, the motion acts in the object's own space, before its
            // rotation and scale; children inherit it through world.
            local = local * Mat4::TRS(mo.offset, Quat::AngleAxis(mo.rollDegrees, {1, 0, 0}), mo.scale);
        }
    const Mat4 world = parent * local;
    for (auto& c : go.components()) {
        Component* comp = c.get();
        if (!comp->enabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) AddMeshItem(*mr, world);
        else if (auto* sr = dynamic_cast<SpriteRenderer*>(comp)) AddSprite(*sr, world);
        else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) AddParticles(*ps, world, w.time.time);
        else if (auto* tr = dynamic_cast<TrailRenderer*>(comp))
            AddTrail(*tr, {world.m[12], world.m[13], world.m[14]}, w.time.time, frameNo_);
    }
    for (auto& ch : go.children()) Walk(w, *ch, world, dt);
}

// Expects the vertices to be in fxVbo_ already and the caller to have set blending and depth
// state. Both first and count are in vertices, not bytes.
void GLRenderer::DrawFx(size_t first, size_t count, bool background) {
    if (count == 0) return;
    const Program& p = background ? fxBackground_ : fx_;
    glUseProgram(p.id);
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, viewProj_.m);
    glBindVertexArray(fxVao_);
    glDrawArrays(GL_TRIANGLES, GLint(first), GLsizei(count));
    glBindVertexArray(0);
}

// Changes trail histories and passes the frame time to the animators, so it should run once per
// frame. The flag set here lets a dry pass and the real draw share one collection.
void GLRenderer::CollectScene(World& w) {
    sceneCollected_ = true;
    items_.clear();
    fxVerts_.clear();
    overlayVerts_.clear();
    spriteVerts_.clear();
    sprites_.clear();
    const Mat4 identity;
    for (auto& r : w.roots()) Walk(w, *r, identity, w.time.deltaTime);
    // Forget trails that were not drawn this frame.
    for (auto it = trails_.begin(); it != trails_.end();)
        it = it->second.seenFrame < frameNo_ - 1 ? trails_.erase(it) : std::next(it);
    std::sort(sprites_.begin(), sprites_.end());  // by order, then by scene order
    order_.resize(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) order_[i] = int(i);
    // std::sort with the index as tie-break: stable without stable_sort's temporary buffer.
    std::sort(order_.begin(), order_.end(), [this](int a, int b) {
        // Keys 3, 515, 3 give the order 0, 2, 1: both opaque copies of mesh 3 come together and
        // the blended one follows.
        int ka = items_[size_t(a)].key, kb = items_[size_t(b)].key;
        return ka != kb ? ka < kb : a < b;
    });
    instanceData_.clear();
    // Written in sorted order, so a run starting at position i begins at float i * 24.
    for (int i : order_) instanceData_.insert(instanceData_.end(), items_[size_t(i)].inst, items_[size_t(i)].inst + 24);
}

void GLRenderer::DrawScene(World& w, const Camera&, int targetW, int targetH) {
    if (!sceneCollected_) CollectScene(w);
    if (dry_) {
        print_.Value(viewProj_.m);
        print_.Value(camPos_);
        for (auto& [order, first] : sprites_) print_.Value(first);
        print_.List(spriteVerts_);
        for (int i : order_) print_.Value(items_[size_t(i)].key);
        print_.List(instanceData_);
        print_.List(fxVerts_);
        return;
    }
    sceneCollected_ = false;
    FlushShapes(true);

    // Background sprites first, behind everything, in sorting order.
    if (!sprites_.empty()) Stream(fxVbo_, fxCap_, spriteVerts_.data(), spriteVerts_.size() * sizeof(FxVertex));
    if (sceneInMsaa_) {
        // Multisampling pays only where edges can be: the box the meshes and effects cover.
        // The background goes onto the screen whole; the multisampled target holds just that
        // box (the view shifted onto it, so every sample lies where it would on a full-size
        // one), with the background again behind the scene so edges blend with it, and is
        // resolved into the box on the screen.
        ScreenRect r;
        Mat4 model;
        // The instance list is the source of the matrices here, so the box covers what will be
        // drawn, animation included.
        for (const DrawItem& it : items_) {
            std::copy_n(it.inst, 16, model.m);
            const Mesh& mesh = meshes_[size_t(it.key & 255)];
            r.Add(viewProj_ * model, mesh.lo, mesh.hi);
        }
        for (const FxVertex& v : fxVerts_) r.Add(viewProj_, {v.x, v.y, v.z}, {v.x, v.y, v.z});
        sceneBox_ = r.Pixels(targetW, targetH, 2);
        DrawSprites();
        // With an empty box the background already drawn is all there is to show, and the meshes
        // and effects below are skipped.
        if (sceneBox_[2] == 0 || sceneBox_[3] == 0 || !BindMultisampled(sceneBox_[2], sceneBox_[3], targetW, targetH)) {
            sceneBox_ = {0, 0, 0, 0};
            return;
        }
        // The negative origin moves the box to the corner of the smaller target: with the box at x
        // = 300, screen column 300 lands in column 0.
        glViewport(-sceneBox_[0], -sceneBox_[1], targetW, targetH);
        GLbitfield bits = 0;
        if (pendingClear_.depth) {
            // glClear leaves depth alone while the depth mask is off, and DrawSprites has just
            // turned it off.
            glDepthMask(GL_TRUE);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (pendingClear_.color) {
            const Color& c = pendingClear_.c;
            glClearColor(c.r, c.g, c.b, c.a);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        if (bits) glClear(bits);
    }
    // Also sets the blend function that the blended meshes below use, so it has to come before
    // them even without sprites.
    DrawSprites();

    // Meshes, instanced: one draw per mesh and blend state.
    if (!order_.empty()) {
        Stream(instanceVbo_, instanceCap_, instanceData_.data(), instanceData_.size() * sizeof(float));
        glUseProgram(lit_.id);
        glUniformMatrix4fv(lit_.viewProj, 1, GL_FALSE, viewProj_.m);
        glUniform3f(lit_.lightDir, kLightDir.x, kLightDir.y, kLightDir.z);
        glUniform3f(lit_.camPos, camPos_.x, camPos_.y, camPos_.z);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_CULL_FACE);
        size_t start = 0;
        // Walks over runs of equal keys: keys 1, 1, 257 give one draw of two instances and one
        // draw of a single instance.
        while (start < order_.size()) {
            int key = items_[size_t(order_[start])].key;
            size_t end = start;
            while (end < order_.size() && items_[size_t(order_[end])].key == key) ++end;
            const bool blend = key & 512;
            glUniform1f(lit_.unlit, (key & 256) ? 1.0f : 0.0f);
            if (blend) {
                glEnable(GL_BLEND);
                // Blended meshes are hidden by nearer opaque ones but write no depth, so they
                // don't cut out what is drawn after them.
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            const Mesh& mesh = meshes_[size_t(key & 255)];
            glBindVertexArray(mesh.vao);
            // glVertexAttribPointer records the buffer bound at that moment, so this must come
            // before the pointers are set.
            glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
            const GLsizei stride = 24 * sizeof(float);
            // The pointers are moved to the start of the run, as the draw call counts its
            // instances from zero. A run starting at instance 2 begins at byte 192.
            const size_t base = start * 24 * sizeof(float);
            // A matrix takes four attributes, 3 to 6, one column of 16 bytes in each.
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttribPointer(3 + col, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + col * 16));
            // Byte 64 is float 16, the colour; byte 80 below is float 20, the emission with the
            // lamp flag as its fourth value.
            glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 64));
            glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(base + 80));
            glDrawElementsInstanced(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr, GLsizei(end - start));
            start = end;
        }
        glBindVertexArray(0);
    }

    // Trails and particles over the meshes, depth-tested but not writing depth.
    if (!fxVerts_.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_CULL_FACE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Reuses the buffer that held the sprites, which is possible because their draws have been
        // issued by now.
        Stream(fxVbo_, fxCap_, fxVerts_.data(), fxVerts_.size() * sizeof(FxVertex));
        DrawFx(0, fxVerts_.size(), false);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void GLRenderer::DrawSprites() {
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // With no depth test the sorted order alone decides what covers what. The alpha of the first
    // vertex stands for the quad, since Quad gives all six the same colour.
    for (auto& [order, first] : sprites_) {
        // An opaque background needs no blending: one read of the target less per pixel.
        if (spriteVerts_[first].a >= 0.999f) glDisable(GL_BLEND);
        else glEnable(GL_BLEND);
        DrawFx(first, 6, true);
    }
}

}  // namespace engine::gl
