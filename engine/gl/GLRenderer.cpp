#include "engine/gl/GLRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#ifndef __EMSCRIPTEN__
#include <filesystem>
#endif
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/gl/Meshes.h"
#include "engine/gl/ProgramBinary.h"
#include "engine/gl/ShaderSources.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine::gl {

namespace {

// The compile log of a shader that failed, with the shader's kind and program name.
std::string CompileError(GLuint shader, bool vertex, const char* name) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    return std::string("shader ") + name + (vertex ? " (vertex): " : " (fragment): ") + log;
}

GLuint StartShader(GLenum type, const char* src) {
    GLuint s = glCreateShader(type);
    glShaderSource(s, 1, &src, nullptr);
    glCompileShader(s);
    return s;
}

// How far the blur reaches, in texels of its source.
float BlurRadius(const Material* m) {
    return m ? std::max(0.5f, 3.0f * m->GetFloat("_Radius") * std::max(0.1f, m->GetFloat("_Step"))) : 0.5f;
}

}  // namespace

GLRenderer::~GLRenderer() {
    if (compileFence_) glDeleteSync(compileFence_);
    for (Program* p : programs()) {
        if (p->vs) glDeleteShader(p->vs);
        if (p->fs) glDeleteShader(p->fs);
        if (p->id) glDeleteProgram(p->id);
    }
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& t : targets_) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.tex) glDeleteTextures(1, &t.tex);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    }
    GLuint bufs[] = {instanceVbo_, fxVbo_, uiVbo_};
    glDeleteBuffers(3, bufs);
    GLuint vaos[] = {fxVao_, uiVao_, blitVao_};
    glDeleteVertexArrays(3, vaos);
    if (fontTex_) glDeleteTextures(1, &fontTex_);
    DeleteMultisampled();
}

void GLRenderer::DeleteMultisampled() {
    GLuint fbos[] = {msaaFbo_, resolveFbo_};
    if (msaaFbo_) glDeleteFramebuffers(2, fbos);
    GLuint rbs[] = {msaaColor_, msaaDepth_, resolveColor_};
    if (msaaColor_) glDeleteRenderbuffers(3, rbs);
    msaaFbo_ = msaaColor_ = msaaDepth_ = resolveFbo_ = resolveColor_ = 0;
    msaaW_ = msaaH_ = 0;
}

bool GLRenderer::BindMultisampled(int w, int h, int most, int mostH) {
    if (!msaaFbo_ || w > msaaW_ || h > msaaH_) {  // first use, or the scene's box outgrew it
        // As wide as the screen from the start: the box widens over a level's first frames,
        // and each regrowth would hold the old target and the new one at once. Rows have room
        // to grow a little: a box that moves by a few pixels keeps its target; never beyond
        // the screen, which no box outgrows.
        w = most;
        h = std::max(msaaH_, std::min(mostH, (h + 63) / 64 * 64));
        DeleteMultisampled();
        GLuint rbs[3] = {}, fbos[2] = {};
        glGenRenderbuffers(3, rbs);
        glGenFramebuffers(2, fbos);
        msaaColor_ = rbs[0];
        msaaDepth_ = rbs[1];
        resolveColor_ = rbs[2];
        msaaFbo_ = fbos[0];
        resolveFbo_ = fbos[1];
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColor_);
        const bool resolveOk = FramebufferComplete(kResolveKind);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msaaDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, msaaSamples_, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msaaColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msaaDepth_);
        msaaW_ = w;
        msaaH_ = h;
        if (!resolveOk || !FramebufferComplete(kMultisampledKind + unsigned(msaaSamples_))) {
            Log::Error("multisampled target " + std::to_string(w) + "x" + std::to_string(h) + " at " +
                       std::to_string(msaaSamples_) + " samples is incomplete; the scene is drawn without it");
            DeleteMultisampled();
            msaaSamples_ = 0;
            return false;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, msaaFbo_);
    return true;
}

bool GLRenderer::FramebufferComplete(unsigned kind) {
    if (std::find(completeKinds_.begin(), completeKinds_.end(), kind) != completeKinds_.end()) return true;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
    completeKinds_.push_back(kind);
    return true;
}

void GLRenderer::StartProgram(Program& p, const char* vs, const char* fs, const char* name) {
    p.name = name;
    p.file.clear();
#ifndef __EMSCRIPTEN__
    if (!programDriver_.empty()) {
        // Named after the sources and the driver: a new driver or changed sources miss.
        std::vector<std::string> parts = programDriver_;
        parts.insert(parts.end(), {vs, fs});
        char name[21];
        std::snprintf(name, sizeof name, "%016llx.bin", static_cast<unsigned long long>(ProgramHash(parts)));
        programFiles_.emplace_back(name);
        const std::string file = programFolder_ + "/" + name;
        if (LoadProgram(p, file)) return;
        p.file = file;
    }
#endif
    p.vs = StartShader(GL_VERTEX_SHADER, vs);
    p.fs = StartShader(GL_FRAGMENT_SHADER, fs);
    p.id = glCreateProgram();
    glAttachShader(p.id, p.vs);
    glAttachShader(p.id, p.fs);
#ifndef __EMSCRIPTEN__
    if (!p.file.empty()) glProgramParameteri(p.id, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
#endif
    glLinkProgram(p.id);
}

bool GLRenderer::LoadProgram(Program& p, const std::string& file) {
#ifndef __EMSCRIPTEN__
    const std::optional<Bytes> data = ReadFile(file);
    const std::optional<ProgramBinary> bin = data ? ReadProgramBinary(*data) : std::nullopt;
    if (!bin) return false;
    p.id = glCreateProgram();
    glProgramBinary(p.id, bin->format, bin->bytes.data(), GLsizei(bin->bytes.size()));
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (ok) return true;
    glDeleteProgram(p.id);  // refused by this driver: compiled from the sources instead
    p.id = 0;
#else
    (void)p;
    (void)file;
#endif
    return false;
}

void GLRenderer::SaveProgram(const Program& p) {
#ifndef __EMSCRIPTEN__
    GLint length = 0;
    glGetProgramiv(p.id, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    ProgramBinary bin;
    bin.bytes.resize(size_t(length));
    GLsizei got = 0;
    glGetProgramBinary(p.id, length, &got, &bin.format, bin.bytes.data());
    if (got <= 0) return;
    bin.bytes.resize(size_t(got));
    if (auto err = WriteFile(p.file, WriteProgramBinary(bin)))
        Log::Warning(std::string("The program ") + p.name + " is compiled at every start: " + *err);
#else
    (void)p;
#endif
}

bool GLRenderer::FinishProgram(Program& p, std::string* error) {
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        // The shader that did not compile says why; otherwise the link does.
        GLint compiled = 0;
        glGetShaderiv(p.vs, GL_COMPILE_STATUS, &compiled);
        if (!compiled) {
            if (error) *error = CompileError(p.vs, true, p.name);
        } else if (glGetShaderiv(p.fs, GL_COMPILE_STATUS, &compiled); !compiled) {
            if (error) *error = CompileError(p.fs, false, p.name);
        } else {
            char log[2048] = {};
            glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
            if (error) *error = std::string("shader ") + p.name + " (link): " + log;
        }
        return false;
    }
    if (!p.file.empty()) SaveProgram(p);
    glDeleteShader(p.vs);
    glDeleteShader(p.fs);
    p.vs = p.fs = 0;
    auto u = [&](const char* n) { return glGetUniformLocation(p.id, n); };
    p.viewProj = u("uViewProj");
    p.model = u("uModel");
    p.lightDir = u("uLightDir");
    p.camPos = u("uCamPos");
    p.unlit = u("uUnlit");
    p.bloom = u("uBloom");
    p.texel = u("uTexel");
    p.glowTexel = u("uGlowTexel");
    p.glowBox = u("uGlowBox");
    p.glowClamp = u("uGlowClamp");
    p.mainBox = u("uMainBox");
    p.mainClamp = u("uMainClamp");
    p.taps = u("uTaps");
    p.intensity = u("uIntensity");
    p.screen = u("uScreen");
    p.spread = u("uSpread");
    p.mainTex = u("_MainTex");
    p.glowMap = u("_GlowMap");
    p.font = u("uFont");
    glUseProgram(p.id);
    if (p.mainTex >= 0) glUniform1i(p.mainTex, 0);
    if (p.glowMap >= 0) glUniform1i(p.glowMap, 1);
    if (p.font >= 0) glUniform1i(p.font, 2);
    return true;
}

bool GLRenderer::Init(const std::string& fontPath, std::string* error) {
    namespace s = shaders;
    programDriver_.clear();
#ifndef __EMSCRIPTEN__
    GLint formats = 0;
    if (!programFolder_.empty() && !compileInBackground_) glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats > 0)
        for (GLenum e : {GL_VENDOR, GL_RENDERER, GL_VERSION}) {
            const auto* t = reinterpret_cast<const char*>(glGetString(e));
            programDriver_.emplace_back(t ? t : "");
        }
#endif
    // Every compile and link is handed to the driver before any is asked about, so that a
    // driver that compiles in the background (a browser's) works on all of them at once.
    StartProgram(lit_, s::kLitVertex, s::kLitFragment, "Custom/Lit");
    StartProgram(glow_, s::kGlowVertex, s::kGlowFragment, "Custom/Emission");
    StartProgram(fx_, s::kFxVertex, s::kFxFragment, "Custom/Sprite");
    StartProgram(fxBackground_, s::kFxVertex, s::WithDefine(s::kFxFragment, "FX_BACKGROUND").c_str(),
                 "Custom/Sprite background");
    StartProgram(copy_, s::kBlitVertex, s::kCopyFragment, "Custom/Bloom pass 2");
    StartProgram(down_, s::kBlitVertex, s::kBloomDownFragment, "Custom/Bloom pass 0");
    StartProgram(blur_, s::kBlitVertex, s::kBloomBlurFragment, "Custom/Bloom pass 1");
    StartProgram(add_, s::kBlitVertex, s::kBloomAddFragment, "Custom/Bloom pass 3");
    StartProgram(ui_, s::kUIVertex, s::kUIFragment, "Custom/Font");
    StartProgram(uiText_, s::kUIVertex, s::WithDefine(s::kUIFragment, "UI_TEXT").c_str(), "Custom/Font text");
    StartProgram(uiBrush_, s::kUIVertex, s::WithDefine(s::kUIFragment, "UI_BRUSH").c_str(), "Custom/Font brush");
    if (!compileInBackground_) {
        if (!FinishPrograms(error)) return false;
    } else {
        // Signalled once the driver has worked through every compile and link above.
        compileFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        glFlush();
    }

    glGenBuffers(1, &instanceVbo_);
    for (auto name : {"Cube", "Tile", "Lamp", "LampBase", "Ball", "Sphere", "Quad", "Plane", "Cylinder", "Figure"}) {
        MeshData data = BuildMesh(name);
        Mesh m;
        m.name = name;
        m.count = GLsizei(data.indices.size());
        if (!data.vertices.empty()) m.lo = m.hi = data.vertices[0].pos;
        for (const MeshVertex& v : data.vertices) {
            m.lo = {std::min(m.lo.x, v.pos.x), std::min(m.lo.y, v.pos.y), std::min(m.lo.z, v.pos.z)};
            m.hi = {std::max(m.hi.x, v.pos.x), std::max(m.hi.y, v.pos.y), std::max(m.hi.z, v.pos.z)};
        }
        glGenVertexArrays(1, &m.vao);
        glBindVertexArray(m.vao);
        glGenBuffers(1, &m.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.vertices.size() * sizeof(MeshVertex)), data.vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, pos)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 1, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<void*>(offsetof(MeshVertex, tint)));
        glGenBuffers(1, &m.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(data.indices.size() * sizeof(uint16_t)), data.indices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (GLuint i = 3; i <= 8; ++i) {
            glEnableVertexAttribArray(i);
            glVertexAttribDivisor(i, 1);
        }
        meshes_.push_back(std::move(m));
    }

    glGenVertexArrays(1, &fxVao_);
    glBindVertexArray(fxVao_);
    glGenBuffers(1, &fxVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, fxVbo_);
    const GLsizei fs = sizeof(FxVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, u)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, r)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, fs, reinterpret_cast<void*>(offsetof(FxVertex, kind)));

    glGenVertexArrays(1, &uiVao_);
    glBindVertexArray(uiVao_);
    glGenBuffers(1, &uiVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    const GLsizei us = sizeof(UIVertex);
    const size_t offs[] = {offsetof(UIVertex, x),  offsetof(UIVertex, u),  offsetof(UIVertex, c),
                           offsetof(UIVertex, c2), offsetof(UIVertex, c3), offsetof(UIVertex, p)};
    const GLint sizes[] = {2, 2, 4, 4, 4, 4};
    for (GLuint i = 0; i < 6; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, sizes[i], GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offs[i]));
    }
    glGenVertexArrays(1, &blitVao_);
    glBindVertexArray(0);

    if (!font_.Load(fontPath, error)) return false;
    glGenTextures(1, &fontTex_);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_.width, font_.height, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);
    {
        // Cleared a band of rows at a time: glyphs are drawn into it as they are first used, and
        // filtering reads the gaps between them.
        const int band = 32;
        const std::vector<uint8_t> zeros(size_t(font_.width) * band, 0);
        for (int y = 0; y < font_.height; y += band)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, font_.width, std::min(band, font_.height - y), GL_RED,
                            GL_UNSIGNED_BYTE, zeros.data());
    }
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    items_.reserve(512);
    order_.reserve(512);
    instanceData_.reserve(512 * 24);
    fxVerts_.reserve(4096);
    spriteVerts_.reserve(64);
    overlayVerts_.reserve(1024);
    uiVerts_.reserve(8192);
    return true;
}

int GLRenderer::MeshIndex(const std::string& name) {
    for (size_t i = 0; i < meshes_.size(); ++i)
        if (meshes_[i].name == name) return int(i);
    return 0;
}

void GLRenderer::CreateTarget(RenderTexture& rt) {
    // Storage comes with the first use: a target drawn by shapes (the glow map) is then sized
    // to the box they cover, any other one to its full size.
    targets_.push_back(Target{});
    rt.handle = unsigned(targets_.size());
}

bool GLRenderer::Store(Target& t, const RenderTexture& rt, int w, int h) {
    if (t.fbo && w <= t.w && h <= t.h) return true;
    // Grown in steps to the largest box seen, so a box that moves a little keeps its storage.
    auto step = [](int need, int had, int most) {
        int n = 64;
        while (n < need) n *= 2;
        return std::min(most, std::max(had, n));
    };
    w = step(w, t.w, rt.width);
    h = step(h, t.h, rt.height);
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.tex) glDeleteTextures(1, &t.tex);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
    glGenTextures(1, &t.tex);
    glBindTexture(GL_TEXTURE_2D, t.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    GLint filter = rt.filter == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.tex, 0);
    if (rt.depth > 0) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, rt.depth > 16 ? GL_DEPTH_COMPONENT24 : GL_DEPTH_COMPONENT16, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    t.w = w;
    t.h = h;
    if (!FramebufferComplete(kTextureKind + unsigned(rt.depth))) {
        Log::Error("render target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
        return false;
    }
    return true;
}

void GLRenderer::BindTarget(const RenderTexture& rt, Target& t, int x, int y, int w, int h) {
    if (!Store(t, rt, w, h)) {
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        return;
    }
    // Storage as wide (tall) as the target holds it unshifted.
    t.x = t.w == rt.width ? 0 : x;
    t.y = t.h == rt.height ? 0 : y;
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    // The whole target's view, shifted so its box lands on the storage.
    glViewport(-t.x, -t.y, rt.width, rt.height);
}

void GLRenderer::FlushShapes(bool full) {
    if (!shapeTarget_) return;
    RenderTexture& rt = *shapeTarget_;
    Target& t = targets_[rt.handle - 1];
    shapeTarget_ = nullptr;
    if (!full && glowShapes_.empty()) return;  // nothing drawn into it, nothing reads it
    // Shapes need only the box they cover, with a black border the readers' clamped taps see.
    const auto box = full || glowShapes_.empty() ? std::array<int, 4>{0, 0, rt.width, rt.height}
                                                 : glowReach_.Pixels(rt.width, rt.height, 1);
    if (box[2] <= 0 || box[3] <= 0) {
        glowShapes_.clear();
        return;
    }
    BindTarget(rt, t, box[0], box[1], box[2], box[3]);
    glDisable(GL_SCISSOR_TEST);
    Clear(shapeClear_.depth, shapeClear_.color, shapeClear_.c);
    DrawGlowShapes();
}

void GLRenderer::DrawGlowShapes() {
    if (glowShapes_.empty()) return;
    glUseProgram(glow_.id);
    glUniformMatrix4fv(glow_.viewProj, 1, GL_FALSE, viewProj_.m);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    for (const GlowShape& s : glowShapes_) {
        const Mesh& mesh = meshes_[size_t(s.mesh)];
        glUniformMatrix4fv(glow_.model, 1, GL_FALSE, s.model.m);
        glUniform4f(glow_.bloom, s.color[0], s.color[1], s.color[2], 1);
        glBindVertexArray(mesh.vao);
        glDrawElements(GL_TRIANGLES, mesh.count, GL_UNSIGNED_SHORT, nullptr);
    }
    glBindVertexArray(0);
    glowShapes_.clear();
}

void GLRenderer::SetScreenFramebuffer(GLuint fbo) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLint depthBits = 0, samples = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    glGetIntegerv(GL_SAMPLES, &samples);
    SetScreenFramebuffer(fbo, depthBits > 0, samples);
}

void GLRenderer::SetScreenFramebuffer(GLuint fbo, bool depth, int samples) {
    screenFbo_ = fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    screenDepth_ = depth;
    screenSamples_ = samples;
    msaaSamples_ = 0;
    if (!screenDepth_) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        msaaSamples_ = most >= 2 ? std::min(4, int(most)) : 0;
    }
}

const GLRenderer::Target* GLRenderer::TargetOf(const RenderTexture* rt) const {
    if (!rt || rt->handle == 0 || rt->handle > targets_.size()) return nullptr;
    return &targets_[rt->handle - 1];
}

void GLRenderer::SetRenderTarget(RenderTexture* rt) {
    const Target* t = TargetOf(rt);
    if (dry_) {
        print_.Value(t ? std::array<int, 3>{1, rt->width, rt->height} : std::array<int, 3>{0, 0, 0});
        current_ = t ? rt : nullptr;
        return;
    }
    FlushShapes(false);
    sceneInMsaa_ = false;
    if (rt && rt->isScreen && !screenDepth_ && msaaSamples_ > 0) {
        // The scene's multisampled target is bound by DrawScene once it knows the box.
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        glViewport(0, 0, rt->width, rt->height);
        current_ = nullptr;
        sceneInMsaa_ = true;
        sceneBox_ = {0, 0, 0, 0};
        return;
    }
    current_ = t ? rt : nullptr;
    if (t && rt->depth > 0) {
        // Binding waits for what follows: shapes drawn here size it to their box (DrawRenderer),
        // a scene drawn here takes it whole (DrawScene).
        shapeTarget_ = rt;
        shapeClear_ = {};
        return;
    }
    if (t) BindTarget(*rt, targets_[rt->handle - 1], 0, 0, rt->width, rt->height);
    else {
        glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        glViewport(0, 0, screenW_, screenH_);
    }
}

void GLRenderer::Clear(bool depth, bool color, Color c) {
    if (dry_) {
        print_.Value(std::array<float, 6>{depth ? 1.0f : 0.0f, color ? 1.0f : 0.0f, c.r, c.g, c.b, c.a});
        return;
    }
    if (shapeTarget_) {
        shapeClear_ = {depth, color, c};
        return;
    }
    if (sceneInMsaa_) {
        // The screen is cleared now; the multisampled target once it is bound (DrawScene).
        pendingClear_ = {depth, color, c};
        if (color) {
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        return;
    }
    GLbitfield bits = 0;
    if (depth) {
        glDepthMask(GL_TRUE);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (color) {
        glClearColor(c.r, c.g, c.b, c.a);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (bits) glClear(bits);
}

void GLRenderer::DrawRenderer(const MeshRenderer& r, const Material& m, int, int) {
    // Glow map: the renderer's shape in its glow colour. A renderer whose material has an
    // emission colour glows only while its emission is on, scaled by its brightness.
    const Material* own = r.drawMaterial();
    float factor = 1;
    if (own && (own->colors.count("_EmissionColor") || r.propertyBlock().colors.count("_EmissionColor"))) {
        auto it = r.propertyBlock().colors.find("_EmissionColor");
        Color e = it != r.propertyBlock().colors.end() ? it->second : own->GetColor("_EmissionColor");
        factor = own->IsKeywordEnabled("_EMISSION") ? std::clamp(std::max({e.r, e.g, e.b}) * 1.6f, 0.0f, 1.0f) : 0.0f;
    }
    if (factor <= 0) return;
    Color c = m.GetColor("_BloomColor");
    float s = m.GetFloat("_Strength") * factor;
    auto& go = r.gameObject();
    Mat4 model = Mat4::TRS(go.position(), go.rotation(), go.lossyScale());
    const int meshIndex = MeshIndex(r.mesh);
    if (dry_) {
        print_.Value(meshIndex);
        print_.Value(model.m);
        print_.Value(std::array<float, 3>{c.r * s, c.g * s, c.b * s});
        return;
    }
    // Kept until the target is bound: its storage follows the box the shapes cover.
    glowShapes_.push_back({meshIndex, model, {c.r * s, c.g * s, c.b * s}});
    AddToGlowReach(meshes_[size_t(meshIndex)], model);
    if (!shapeTarget_) DrawGlowShapes();  // onto a target already bound: drawn now
}

void GLRenderer::AddToGlowReach(const Mesh& mesh, const Mat4& model) {
    glowReach_.Add(viewProj_ * model, mesh.lo, mesh.hi);
}

void GLRenderer::ScreenRect::Add(const Mat4& mvp, Vec3 lo, Vec3 hi) {
    for (int i = 0; i < 8; ++i) {
        const Vec3 c{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        const float x = mvp.m[0] * c.x + mvp.m[4] * c.y + mvp.m[8] * c.z + mvp.m[12];
        const float y = mvp.m[1] * c.x + mvp.m[5] * c.y + mvp.m[9] * c.z + mvp.m[13];
        const float w = mvp.m[3] * c.x + mvp.m[7] * c.y + mvp.m[11] * c.z + mvp.m[15];
        if (w < 1e-4f) {  // a corner behind the eye: the shape may reach anywhere
            *this = {-1, -1, 1, 1};
            return;
        }
        x0 = std::min(x0, x / w);
        y0 = std::min(y0, y / w);
        x1 = std::max(x1, x / w);
        y1 = std::max(y1, y / w);
    }
}

std::array<int, 4> GLRenderer::ScreenRect::Pixels(int w, int h, float pad) const {
    if (empty()) return {0, 0, 0, 0};
    auto px = [](float ndc, int size, float p) {
        return int(std::clamp((ndc * 0.5f + 0.5f) * float(size) + p, 0.0f, float(size)));
    };
    const int a = px(x0, w, -pad - 1), b = px(y0, h, -pad - 1);
    return {a, b, std::max(0, px(x1, w, pad + 1) - a), std::max(0, px(y1, h, pad + 1) - b)};
}

bool GLRenderer::ScissorToGlowReach(int targetW, int targetH, float marginTexels, float texelsPerTargetPixel,
                                    const Target* storage) {
    // The halo passes only change pixels within reach of what the glow map holds; beyond
    // that their result is black (and the screen blend leaves the frame as it is).
    const auto box = glowReach_.Pixels(targetW, targetH, marginTexels / texelsPerTargetPixel);
    glEnable(GL_SCISSOR_TEST);
    glScissor(box[0] - (storage ? storage->x : 0), box[1] - (storage ? storage->y : 0), box[2], box[3]);
    return box[2] > 0 && box[3] > 0;
}

void GLRenderer::Stream(GLuint vbo, size_t& capacity, const void* data, size_t bytes) {
    // Grown to twice the need when too small, so steady frames only overwrite it.
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    if (bytes > capacity) {
        capacity = bytes * 2;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), data);
}

void GLRenderer::OverlayState() {
    // Over the finished frame: no depth, both faces, blended with the alpha kept coverable.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void GLRenderer::SetGlobalTexture(int nameId, RenderTexture* rt) {
    if (Shader::PropertyName(nameId) == "_GlowMap") glowMap_ = rt;
}

void GLRenderer::Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) {
    const bool bloom = m && m->shader == "Custom/Bloom";
    const Program& p = !bloom || pass == 2 || pass < 0 ? copy_ : pass == 0 ? down_ : pass == 1 ? blur_ : add_;
    if (!dry_) FlushShapes(false);
    if (&p == &copy_ && src && src->isScreen && !dst) {
        if (dry_) return;
        // The frame is on the screen already, or in its multisampled stand-in: resolved here,
        // its samples then thrown away (a tiled GPU need not write them back).
        if (!screenDepth_ && msaaFbo_ && sceneBox_[2] > 0 && sceneBox_[3] > 0) {
            const int x0 = sceneBox_[0], y0 = sceneBox_[1], bw = sceneBox_[2], bh = sceneBox_[3];
            // A multisampled source resolves only onto the same rectangle: first into a plain
            // target of the box's size, then copied into the box on the screen.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, msaaFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo_);
            glBlitFramebuffer(0, 0, bw, bh, 0, 0, bw, bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            const GLenum both[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
            glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, both);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFbo_);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo_);
            glBlitFramebuffer(0, 0, bw, bh, x0, y0, x0 + bw, y0 + bh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, screenFbo_);
        }
        sceneInMsaa_ = false;
        return;
    }
    if (dry_) {
        const Target* t = TargetOf(src);
        const bool glow = TargetOf(glowMap_) && (&p == &down_ || &p == &add_);
        print_.Value(std::array<int, 8>{pass, bloom ? 1 : 0, t ? src->width : 0, t ? src->height : 0,
                                        dst ? dst->width : -1, dst ? dst->height : -1, glow ? glowMap_->width : 0,
                                        glow ? glowMap_->height : 0});
        if (&p == &blur_) print_.Value(std::array<float, 2>{m->GetFloat("_Radius"), m->GetFloat("_Step")});
        return;
    }
    // Nothing glows this frame: the halo passes would draw only black, which the screen blend
    // leaves unseen; not even their targets are bound.
    if ((&p == &down_ || &p == &blur_ || &p == &add_) && glowReach_.empty()) return;
    // Reach in quarter-size texels of what lies beyond the glow map's shapes: the down pass's
    // taps (1), the blur's rings, the add pass's taps with their filtering (2).
    const float blurReach = std::ceil(BlurRadius(m)) + 1;
    Target* dstTarget = TargetOf(dst);
    if (dstTarget && (&p == &down_ || &p == &blur_)) {
        // Both halo targets hold the box the blur writes (the larger one), so what the blur
        // reads of the first lies on its storage or is black as beyond the box.
        sceneInMsaa_ = false;
        const auto box = glowReach_.Pixels(dst->width, dst->height, 2 + blurReach + 1);
        BindTarget(*dst, *dstTarget, box[0], box[1], std::max(1, box[2]), std::max(1, box[3]));
        current_ = dst;
    } else {
        SetRenderTarget(dst);
    }
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    if (&p == &add_) {
        // Screen blend: the halo brightens without burning out what is already bright.
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_COLOR);
    } else {
        glDisable(GL_BLEND);
    }
    glUseProgram(p.id);
    if (const Target* t = TargetOf(src)) {
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, t->tex);
        if (p.texel >= 0) glUniform2f(p.texel, 1.0f / float(src->width), 1.0f / float(src->height));
        SetStorageUniforms(p.mainClamp, p.mainBox, *src, *t);
    }
    if (const Target* g = TargetOf(glowMap_); g && g->w > 0 && (&p == &down_ || &p == &add_)) {
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, g->tex);
        if (p.glowTexel >= 0) glUniform2f(p.glowTexel, 1.0f / float(glowMap_->width), 1.0f / float(glowMap_->height));
        // Taps are placed on the whole map and clamped to its edge texels as the sampler would,
        // then moved onto the storage, which holds only the box the shapes cover.
        SetStorageUniforms(p.glowClamp, p.glowBox, *glowMap_, *g);
        glActiveTexture(GL_TEXTURE0);
    }
    if (&p == &blur_) {
        // Centre plus four rings of eight taps, reaching 3 x _Radius x _Step texels.
        const float radius = BlurRadius(m);
        std::array<float, 33 * 3> taps{};
        float total = 0;
        size_t n = 0;
        auto add = [&](float x, float y, float w) {
            taps[n * 3] = x;
            taps[n * 3 + 1] = y;
            taps[n * 3 + 2] = w;
            total += w;
            ++n;
        };
        add(0, 0, 1);
        for (int ring = 1; ring <= 4; ++ring) {
            float r = radius * float(ring) / 4.0f, w = std::exp(-float(ring * ring) / 12.0f);
            for (int k = 0; k < 8; ++k) {
                float a = (float(k) + 0.5f * float(ring & 1)) * kPi / 4.0f;
                add(std::cos(a) * r, std::sin(a) * r, w);
            }
        }
        for (size_t i = 0; i < n; ++i) taps[i * 3 + 2] /= total;
        glUniform3fv(p.taps, 33, taps.data());
    }
    if (&p == &add_) glUniform1f(p.intensity, 3.2f);
    if (&p == &down_ || &p == &blur_ || &p == &add_) {
        const int w = dst ? dst->width : screenW_, h = dst ? dst->height : screenH_;
        const bool any = &p == &down_ ? ScissorToGlowReach(w, h, 2, 1, dstTarget)
            : &p == &blur_            ? ScissorToGlowReach(w, h, 2 + blurReach, 1, dstTarget)
                           : ScissorToGlowReach(w, h, 4 + blurReach, src ? float(src->width) / float(w) : 1, dstTarget);
        if (&p != &add_) {  // what the next pass reads around the rectangle must be black
            glDisable(GL_SCISSOR_TEST);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glEnable(GL_SCISSOR_TEST);
        }
        if (!any) {
            glDisable(GL_SCISSOR_TEST);
            glDisable(GL_BLEND);
            return;
        }
    }
    glBindVertexArray(blitVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

void GLRenderer::SetStorageUniforms(GLint clamp, GLint box, const RenderTexture& rt, const Target& t) {
    const float w = float(rt.width), h = float(rt.height);
    if (clamp >= 0) glUniform4f(clamp, 0.5f / w, 0.5f / h, 1 - 0.5f / w, 1 - 0.5f / h);
    if (box >= 0 && t.w > 0)  // a target without storage yet has nothing to move onto
        glUniform4f(box, w / float(t.w), h / float(t.h), -float(t.x) / float(t.w), -float(t.y) / float(t.h));
}

bool GLRenderer::FinishPrograms(std::string* error, size_t most) {
    auto all = programs();
    for (size_t n = 0; programsFinished_ < all.size() && n < most; ++n, ++programsFinished_)
        if (!FinishProgram(*all[programsFinished_], error)) return false;
    programsReady_ = programsFinished_ == all.size();
    if (programsReady_) DropStalePrograms();
    return true;
}

void GLRenderer::DropStalePrograms() {
#ifndef __EMSCRIPTEN__
    if (programFiles_.empty()) return;
    // Files of other sources or another driver (an update) would otherwise pile up.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(programFolder_, ec)) {
        const std::string name = e.path().filename().string();
        if (e.path().extension() == ".bin" &&
            std::find(programFiles_.begin(), programFiles_.end(), name) == programFiles_.end())
            std::filesystem::remove(e.path(), ec);
    }
    programFiles_.clear();
#endif
}

bool GLRenderer::ProgramsReady() {
    if (programsReady_) return true;
    if (!programError_.empty()) return false;
    if (compileFence_) {
        GLint status = GL_UNSIGNALED;
        glGetSynciv(compileFence_, GL_SYNC_STATUS, 1, nullptr, &status);
        if (status != GL_SIGNALED) return false;
        glDeleteSync(compileFence_);
        compileFence_ = nullptr;
    }
    if (!FinishPrograms(&programError_, programsPerFrame > 0 ? size_t(programsPerFrame) : SIZE_MAX)) {
        Log::Error("The renderer cannot draw: " + programError_);
        return false;
    }
    return programsReady_;
}

bool GLRenderer::RenderFrame(World& w) {
    // Until the shaders compiled in the background are linked, frames are left undrawn: the
    // screen keeps what it shows (the page's loading screen).
    if (!ProgramsReady()) return false;
    if (glyphsAheadPerFrame > 0 && !glyphsAhead_) glyphsAhead_ = font_.DrawAhead(glyphsAheadPerFrame);
    screenW_ = std::max(1, w.screenWidth);
    screenH_ = std::max(1, w.screenHeight);
    ++frameNo_;
    FrameSettings s = overrideQuality ? settings : SettingsForQuality(w);
    particleShare_ = w.qualityLevelCount > 1 && w.qualityLevel <= 0 ? 0.5f : 1.0f;
    if (Camera* cam = w.mainCamera()) {
        auto& go = cam->gameObject();
        camPos_ = go.position();
        Quat q = go.rotation();
        camRight_ = q * Vec3{1, 0, 0};
        camUp_ = q * Vec3{0, 1, 0};
        viewProj_ = ViewProjection(camPos_, q, cam->fieldOfView, cam->aspect(), cam->nearClip, cam->farClip);
    }
    if (skipUnchanged) {
        print_.Reset();
        print_.Value(std::array<int, 4>{screenW_, screenH_, int(screenFbo_), s.imageEffects ? 1 : 0});
        print_.Value(s.renderScale);
        glowMap_ = nullptr;
        dry_ = true;
        frame_.Render(w, *this, s);
        dry_ = false;
        if (!redraw_ && print_.value() == lastPrint_) {
            sceneCollected_ = uiCollected_ = false;
            return false;
        }
        lastPrint_ = print_.value();
    }
    redraw_ = false;
    glowMap_ = nullptr;
    glowReach_ = {};
    glFrontFace(GL_CW);  // meshes wind along their outward normals; the view is left-handed
    glCullFace(GL_BACK);
    frame_.Render(w, *this, s);
    FlushShapes(false);
    sceneCollected_ = uiCollected_ = false;
    return true;
}

}  // namespace engine::gl
