#pragma once
// The renderer on OpenGL ES 3.0 / WebGL 2, shared by the window and the browser builds.
// Needs a current GL context. Steady frames allocate nothing: per-frame lists keep their
// capacity and targets come from the pool.
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/Font.h"
#include "engine/gl/GL.h"
#include "engine/gl/Mat4.h"
#include "engine/render/Fingerprint.h"
#include "engine/render/FrameRenderer.h"
#include "engine/ui/UILayout.h"

namespace engine {
class MeshRenderer;
class ParticleSystem;
class TrailRenderer;
class SpriteRenderer;
class Text;
class Image;
class Toggle;
}  // namespace engine

namespace engine::gl {

class GLRenderer final : public RenderBackend {
public:
    GLRenderer() = default;
    ~GLRenderer() override;
    GLRenderer(const GLRenderer&) = delete;
    GLRenderer& operator=(const GLRenderer&) = delete;

    // Compiles the shaders, builds the meshes and the font atlas (fontPath: a .ttf file).
    bool Init(const std::string& fontPath, std::string* error);
    // Set before Init to have the shaders compiled while frames go on: Init then only hands the
    // compiles and links to the driver, with a fence behind them, and frames stay undrawn (the
    // screen keeps what it shows) until the fence says the driver is through. A browser, whose
    // GPU process compiles while the page's thread is free, starts up without waiting for
    // them. A shader that fails is then reported by programError() instead of by Init.
    void CompileInBackground(bool on) { compileInBackground_ = on; }
    // With CompileInBackground: programs finished a frame once the driver is through with
    // them (0: all in one frame). Finishing one asks the driver about it, and a browser's
    // GPU process answers only between its own frames.
    int programsPerFrame = 0;
    // Set before Init to keep the linked programs in a folder (which must exist) as the
    // driver's own binaries: a later start loads them instead of compiling the sources, which
    // spares the compiler's memory and time. A file that is missing, damaged or made by another
    // driver is not used: that program is compiled and its file written anew. Not with
    // CompileInBackground, and not where the API has no program binaries (a browser).
    void KeepProgramsIn(std::string folder) { programFolder_ = std::move(folder); }
    // Why the renderer cannot draw (a shader compiled in the background failed); empty if it can.
    const std::string& programError() const { return programError_; }
    // Renders one frame of the world onto the current framebuffer (world.screenWidth x screenHeight);
    // false when the frame was left undrawn because it equals the last one drawn.
    bool RenderFrame(World& w);
    // When set, a frame whose inputs to the device (draw lists, vertices, uniforms, targets,
    // screen size) equal those of the last frame drawn is not drawn: the screen keeps the
    // picture. The scene and interface are still walked every frame, so their motions and
    // trails advance as when drawn. Off by default: benchmarks and captures draw every frame.
    bool skipUnchanged = false;
    // Glyphs drawn into the font atlas ahead of use each frame, until all are (0: each glyph
    // is drawn when first shown). Spreads the text's cost over the first frames, those of a
    // splash, instead of the frame that first shows a screen.
    int glyphsAheadPerFrame = 0;
    // The next frame is drawn whatever it holds (the window was exposed and lost its picture).
    void RequestRedraw() { redraw_ = true; }
    // The framebuffer that stands for the screen (0: the window's; an off-screen one for
    // captures). A screen with a depth buffer takes the scene directly (anti-aliased when it
    // has samples). On a plain colour screen the scene is drawn into a multisampled stand-in
    // (4x where offered) and resolved onto the screen; the glow's halo and the interface
    // then go onto the single-sampled screen, a quarter of the work per pixel.
    void SetScreenFramebuffer(GLuint fbo);
    // The same for a screen whose depth and samples the caller knows (the attributes a
    // browser's canvas was made with): nothing is asked of the driver, which would wait.
    void SetScreenFramebuffer(GLuint fbo, bool depth, int samples);
    bool ScreenTakesScene() const override { return screenDepth_ || msaaSamples_ > 0; }
    // Samples per pixel the scene is drawn with at full scale.
    int sceneSamples() const { return screenDepth_ ? screenSamples_ : msaaSamples_; }
    FrameSettings settings;  // used when overrideQuality is set, else chosen by quality level
    bool overrideQuality = false;

    void SetRenderTarget(RenderTexture* rt) override;
    void Clear(bool depth, bool color, Color c) override;
    void DrawRenderer(const MeshRenderer& r, const Material& m, int submesh, int pass) override;
    void SetGlobalTexture(int nameId, RenderTexture* rt) override;
    void Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) override;
    void DrawScene(World& world, const Camera& cam, int targetW, int targetH) override;
    void DrawUI(World& world) override;

protected:
    void CreateTarget(RenderTexture& rt) override;

private:
    struct Program {
        GLuint id = 0;
        GLuint vs = 0, fs = 0;  // its shaders, until the link is checked
        const char* name = "";
        std::string file;  // where its binary is kept; empty when not kept or loaded from there
        GLint viewProj = -1, model = -1, lightDir = -1, camPos = -1, unlit = -1, bloom = -1, texel = -1, glowTexel = -1,
              taps = -1, intensity = -1, screen = -1, spread = -1, mainTex = -1, glowMap = -1, font = -1, glowBox = -1,
              glowClamp = -1, mainBox = -1, mainClamp = -1;
    };
    struct Mesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
        std::string name;
        Vec3 lo{}, hi{};  // bounding box of the vertices
    };
    // A rectangle in normalised device coordinates (-1..1), empty when x0 > x1.
    struct ScreenRect {
        float x0 = 1, y0 = 1, x1 = -1, y1 = -1;
        bool empty() const { return x0 > x1 || y0 > y1; }
        // Grows to hold the box lo..hi as seen through mvp.
        void Add(const Mat4& mvp, Vec3 lo, Vec3 hi);
        // x, y, width, height in pixels of a w x h target, widened by pad pixels (and one more).
        std::array<int, 4> Pixels(int w, int h, float pad) const;
    };
    struct PendingClear {
        bool depth = false, color = false;
        Color c{};
    };
    // A pool target's device side. Its storage may hold only a box of the target: w x h
    // texels from (x, y) on; everything outside the box reads as black.
    struct Target {
        GLuint fbo = 0, tex = 0, depth = 0;
        int w = 0, h = 0, x = 0, y = 0;
    };
    // A shape for the glow map, kept until the map is bound at the size of what it holds.
    struct GlowShape {
        int mesh;
        Mat4 model;
        std::array<float, 3> color;
    };
    struct DrawItem {
        int key;         // blend * 256 + mesh
        float inst[24];  // model (16), colour (4), emission (4)
    };
    struct TrailHistory {
        static constexpr int kMax = 48;
        std::array<Vec3, kMax> pts{};
        std::array<double, kMax> times{};
        int count = 0;
        long seenFrame = 0;
    };
    struct FxVertex {
        float x, y, z, u, v, r, g, b, a, kind;
    };
    struct UIVertex {
        float x, y, u, v;
        float c[4], c2[4], c3[4], p[4];
    };

    // Hands a program's compiles and link to the driver without waiting for them.
    void StartProgram(Program& p, const char* vs, const char* fs, const char* name);
    // Links p from the binary kept for these sources, if there is a sound one for this driver.
    bool LoadProgram(Program& p, const std::string& file);
    void SaveProgram(const Program& p);
    // Removes the folder's program files that this start's programs do not name.
    void DropStalePrograms();
    // Checks a started program's link (waiting for it if need be) and reads its uniforms.
    bool FinishProgram(Program& p, std::string* error);
    // Finishes the next programs, at most `most` of them; programsReady_ once all are.
    bool FinishPrograms(std::string* error, size_t most = SIZE_MAX);
    // Whether every program is linked and ready; asks without waiting while they compile.
    bool ProgramsReady();
    std::array<Program*, 11> programs() {
        return {&lit_, &glow_, &fx_, &fxBackground_, &copy_, &down_, &blur_, &add_, &ui_, &uiText_, &uiBrush_};
    }
    int MeshIndex(const std::string& name);
    const Target* TargetOf(const RenderTexture* rt) const;
    Target* TargetOf(const RenderTexture* rt) {
        return const_cast<Target*>(static_cast<const GLRenderer*>(this)->TargetOf(rt));
    }
    // Sets a pass's uniforms for reading target t of rt: clamp, the tap range of the whole
    // target's edge texels; box, the move of a whole-target coordinate onto t's storage (set
    // once t has storage).
    static void SetStorageUniforms(GLint clamp, GLint box, const RenderTexture& rt, const Target& t);
    // Gives t storage for at least w x h texels: each side a power of two, or the target's
    // own. Readers then move their taps onto it without rounding (a whole side is not moved),
    // so the texels they reach are exactly those of a whole-size target.
    bool Store(Target& t, const RenderTexture& rt, int w, int h);
    // Binds t for the box x, y, w, h of the target: the view of the whole target is shifted so
    // the box lands on the storage.
    void BindTarget(const RenderTexture& rt, Target& t, int x, int y, int w, int h);
    // Binds the target that waits for its shapes and draws them; full: at its whole size.
    void FlushShapes(bool full);
    void DrawGlowShapes();
    // Binds the scene's multisampled target: most wide, its rows grown to hold h (at most mostH).
    bool BindMultisampled(int w, int h, int most, int mostH);
    // Whether the bound framebuffer is complete. Completeness depends on the attachments'
    // formats and samples, which `kind` names, not on their size; in a browser every check is a
    // round trip that waits for the GPU to finish all the work queued before it, so a kind found
    // complete once is not asked about again.
    bool FramebufferComplete(unsigned kind);
    static constexpr unsigned kTextureKind = 0;         // + depth bits
    static constexpr unsigned kResolveKind = 100;       // the multisampled target's resolve
    static constexpr unsigned kMultisampledKind = 200;  // + samples
    void DeleteMultisampled();
    void Walk(World& w, GameObject& go, const Mat4& parent, float dt);
    void AddMeshItem(const MeshRenderer& r, const Mat4& m);
    void AddSprite(const SpriteRenderer& s, const Mat4& m);
    void AddParticles(const ParticleSystem& ps, const Mat4& m, double now);
    void AddTrail(const TrailRenderer& t, Vec3 pos, double now, long frame);
    void DrawFx(size_t first, size_t count, bool background);
    void DrawSprites();
    // Uploads a frame's vertices into a dynamic buffer of the given capacity (in bytes).
    void Stream(GLuint vbo, size_t& capacity, const void* data, size_t bytes);
    void OverlayState();  // the state the interface and the particles over it are drawn in
    void AddToGlowReach(const Mesh& mesh, const Mat4& model);
    // Scissors the bound target (its storage: a box from storage->x, y on) to the glow's reach.
    bool ScissorToGlowReach(int targetW, int targetH, float marginTexels, float texelsPerTargetPixel,
                            const Target* storage);
    void DrawOverlayParticles();
    // The CPU halves of the scene and interface passes: they fill the lists the GL halves
    // submit. Each runs once a frame, before the frame's fingerprint is taken.
    void CollectScene(World& w);
    void CollectUI(World& w);
    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Color col, float kind);
    void UIShape(const UIBox& b, Color c, int mode, float radius, float grow = 0);
    void UIText(const Text& t, const UIBox& box, float k, float alpha, float canvasScale);
    void UIToggle(const Toggle& t, const UIBox& box, float alpha);

    Program lit_, glow_, fx_, fxBackground_, copy_, down_, blur_, add_, ui_, uiText_, uiBrush_;
    std::vector<Mesh> meshes_;
    std::vector<Target> targets_;
    GLuint instanceVbo_ = 0, fxVao_ = 0, fxVbo_ = 0, uiVao_ = 0, uiVbo_ = 0, blitVao_ = 0, fontTex_ = 0;
    size_t instanceCap_ = 0, fxCap_ = 0, uiCap_ = 0;
    FontAtlas font_;
    const RenderTexture* glowMap_ = nullptr;
    const RenderTexture* current_ = nullptr;
    int screenW_ = 1, screenH_ = 1;
    GLuint screenFbo_ = 0;
    bool screenDepth_ = false;
    int screenSamples_ = 0;
    // The multisampled target of the scene (colour and depth) and the plain one it resolves
    // into, both as large as the largest box the scene has covered so far.
    GLuint msaaFbo_ = 0, msaaColor_ = 0, msaaDepth_ = 0, resolveFbo_ = 0, resolveColor_ = 0;
    int msaaW_ = 0, msaaH_ = 0, msaaSamples_ = 0;
    std::vector<unsigned> completeKinds_;  // framebuffer kinds known to be complete
    bool compileInBackground_ = false, programsReady_ = false;
    size_t programsFinished_ = 0;  // of programs(), in order
    bool glyphsAhead_ = false;     // every glyph is drawn
    std::string programFolder_;
    // The driver's vendor, renderer and version, which name the kept programs' files with their
    // sources; empty when programs are not kept.
    std::vector<std::string> programDriver_;
    std::vector<std::string> programFiles_;  // this start's programs' file names, kept or to be written
    GLsync compileFence_ = nullptr;
    std::string programError_;
    // This frame's scene goes to the stand-in: only the box its meshes and effects cover is
    // cleared, drawn and resolved there; the background is drawn on the screen itself.
    bool sceneInMsaa_ = false;
    std::array<int, 4> sceneBox_{};
    PendingClear pendingClear_;
    Mat4 viewProj_;
    Vec3 camPos_{}, camRight_{1, 0, 0}, camUp_{0, 1, 0};
    float particleShare_ = 1;
    ScreenRect glowReach_;                  // where this frame's glow map holds anything
    RenderTexture* shapeTarget_ = nullptr;  // set as the target, not yet bound
    PendingClear shapeClear_;
    std::vector<GlowShape> glowShapes_;
    std::vector<DrawItem> items_;
    std::vector<int> order_;
    std::vector<float> instanceData_;
    std::vector<std::pair<int, size_t>> sprites_;  // sorting order, first vertex
    std::vector<FxVertex> fxVerts_, spriteVerts_, overlayVerts_;
    std::vector<UIVertex> uiVerts_;
    std::unordered_map<const TrailRenderer*, TrailHistory> trails_;
    UIWalker uiWalker_;
    FrameRenderer frame_;
    long frameNo_ = 0;
    // Skipping unchanged frames: the frame order runs once "dry", hashing what each step would
    // hand the device, then for real only when the hash differs from the last drawn frame's.
    bool dry_ = false, sceneCollected_ = false, uiCollected_ = false, redraw_ = true;
    Fingerprint print_;
    uint64_t lastPrint_ = 0;
};

}  // namespace engine::gl
