// The window front end: GLFW with an OpenGL ES 3 context through EGL, driving the shared
// per-frame function; plus screenshots and a frame-time benchmark on an off-screen target.
#ifdef LAMPLIGHT_WITH_WINDOW
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#if defined(__GLIBC__)
#include <malloc.h>
#endif
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <nlohmann/json.hpp>

#include "AppSetup.h"
#include "Frontends.h"
#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/gl/GL.h"
#include "engine/gl/GLRenderer.h"
#include "engine/platform/ProcessMemory.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"
#include "game/GameManager.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace lamplight::app {

using namespace engine;

namespace {

constexpr const char* kNoDisplay =
    "lamplight: no display here (no window can open); run `make web` and play in the browser instead\n";

std::string FontPath() {
    std::string p = Resources::Root() + "/Fonts/DejaVuSans-Bold.ttf";
    return FileExists(p) ? p : "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
}

void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The driver compiles a shader variant the first time a program meets a new state: that
// happens in the first few hundred frames (each screen shown for the first time), and each
// compile leaves megabytes of freed scratch on the heap. Called once a frame while the game
// warms up, this hands the scratch back whenever the heap has grown since the last call, so
// one compile's scratch is never stacked on the next one's or on the targets that follow.
class ScratchReleaser {
public:
    void AfterFrame() {
#if defined(__GLIBC__)
        if (framesLeft_ <= 0) return;
        --framesLeft_;
        struct mallinfo2 m = mallinfo2();
        size_t heap = m.arena + m.hblkhd;
        if (heap > lastHeap_) {
            malloc_trim(0);
            m = mallinfo2();
            lastHeap_ = m.arena + m.hblkhd;
        }
#endif
    }

private:
    int framesLeft_ = 600;
    size_t lastHeap_ = 0;
};

bool HaveDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* wl = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wl && *wl);
}

// A GLFW window with an ES 3.0 context; hidden ones serve the off-screen modes.
GLFWwindow* OpenWindow(int w, int h, bool visible, std::string* error) {
    if (!HaveDisplay() || !glfwInit()) {
        *error = "no display";
        return nullptr;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    // Colour only: the renderer draws the scene into its own multisampled target (4x where
    // offered) and resolves it onto the window, so the window needs neither depth nor samples.
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    glfwWindowHint(GLFW_SAMPLES, 0);
    GLFWwindow* win = glfwCreateWindow(w, h, "Lamplight", nullptr, nullptr);
    if (!win) {
        *error = "cannot create an OpenGL ES 3 window";
        glfwTerminate();
        return nullptr;
    }
    glfwMakeContextCurrent(win);
    return win;
}

// An off-screen colour framebuffer of a fixed size that stands in for the window: like the
// window it holds colour only (the renderer anti-aliases the scene in its own target).
struct OffscreenTarget {
    GLuint fbo = 0, color = 0;
    int width, height;
    OffscreenTarget(int w, int h) : width(w), height(h) {
        glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glGenFramebuffers(1, &fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    ~OffscreenTarget() {
        glDeleteFramebuffers(1, &fbo);
        glDeleteRenderbuffers(1, &color);
    }
    // Binds the picture for reading.
    void Resolve() { glBindFramebuffer(GL_FRAMEBUFFER, fbo); }
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;
};

// The running game with its renderer hooked into the frame's rendering phase.
struct Game {
    Session session;
    gl::GLRenderer renderer;
    explicit Game(const AppOptions& o) : session(o) { renderer.CompileInBackground(o.compileInBackground); }
    bool Boot(std::string* err) {
        if (!session.Boot(err)) return false;
        // Linked programs are kept beside the saves: a start that loads them never runs the
        // shader compiler, whose memory would otherwise stay with the process.
        std::error_code ec;
        const std::string programs = engine::Paths::DataFolder() + "/programs";
        if (std::filesystem::create_directories(programs, ec); !ec) renderer.KeepProgramsIn(programs);
        if (!renderer.Init(FontPath(), err)) return false;
        renderer.SetScreenFramebuffer(0);
        return true;
    }
    void Hook() {
        auto& w = session.world();
        if (!w.render) w.render = [this](World& wr) { return renderer.RenderFrame(wr); };
    }
    void Unhook() { session.world().render = nullptr; }
};

Key KeyOf(int glfwKey) {
    switch (glfwKey) {
        case GLFW_KEY_RIGHT:
            return Key::Right;
        case GLFW_KEY_LEFT:
            return Key::Left;
        case GLFW_KEY_UP:
            return Key::Up;
        case GLFW_KEY_DOWN:
            return Key::Down;
        case GLFW_KEY_SPACE:
            return Key::Space;
        case GLFW_KEY_DELETE:
            return Key::Delete;
        case GLFW_KEY_N:
            return Key::N;
        case GLFW_KEY_P:
            return Key::P;
        case GLFW_KEY_C:
            return Key::C;
        case GLFW_KEY_ESCAPE:
            return Key::Escape;
        case GLFW_KEY_BACKSPACE:
            return Key::Backspace;
        case GLFW_KEY_Z:
            return Key::Z;
        case GLFW_KEY_R:
            return Key::R;
        case GLFW_KEY_H:
            return Key::H;
        default:
            return Key::Count;
    }
}

// Pointer in framebuffer pixels, origin bottom left.
Vec2 PointerPixels(GLFWwindow* win, double x, double y) {
    int ww = 1, wh = 1, fw = 1, fh = 1;
    glfwGetWindowSize(win, &ww, &wh);
    glfwGetFramebufferSize(win, &fw, &fh);
    float sx = float(fw) / float(std::max(ww, 1)), sy = float(fh) / float(std::max(wh, 1));
    return {float(x) * sx, float(fh) - float(y) * sy};
}

void InstallInput(GLFWwindow* win, Game& game) {
    glfwSetWindowUserPointer(win, &game);
    glfwSetMouseButtonCallback(win, [](GLFWwindow* w, int button, int action, int) {
        if (button != GLFW_MOUSE_BUTTON_LEFT) return;
        auto& g = *static_cast<Game*>(glfwGetWindowUserPointer(w));
        double x = 0, y = 0;
        glfwGetCursorPos(w, &x, &y);
        auto& q = g.session.world().inputQueue;
        if (action == GLFW_PRESS) q.press(PointerPixels(w, x, y));
        else if (action == GLFW_RELEASE) q.release();
    });
    glfwSetCursorPosCallback(win, [](GLFWwindow* w, double x, double y) {
        auto& g = *static_cast<Game*>(glfwGetWindowUserPointer(w));
        g.session.world().inputQueue.move(PointerPixels(w, x, y));
    });
    glfwSetKeyCallback(win, [](GLFWwindow* w, int key, int, int action, int) {
        if (action != GLFW_PRESS) return;
        Key k = KeyOf(key);
        if (k == Key::Count) return;
        auto& g = *static_cast<Game*>(glfwGetWindowUserPointer(w));
        g.session.world().inputQueue.key(k);
    });
    // Minimising the window pauses the app, as sending a phone app to the background does.
    glfwSetWindowIconifyCallback(win, [](GLFWwindow* w, int iconified) {
        static_cast<Game*>(glfwGetWindowUserPointer(w))->session.SetPaused(iconified != 0);
    });
}

// Positions on the PNG (origin top left) of what the screenshot checks look at.
std::string Probe(World& w) {
    using nlohmann::json;
    json d;
    d["width"] = w.screenWidth;
    d["height"] = w.screenHeight;
    Camera* cam = w.mainCamera();
    auto toImage = [&](Vec3 p) {
        Vec3 s = cam ? cam->WorldToScreenPoint(p) : Vec3{-1, -1, -1};
        return json::array({s.x, float(w.screenHeight) - s.y, s.z});
    };
    json tiles = json::array();
    for (auto& b : w.FindObjectsOfType<Block>()) {
        GameObject* g = b->masterBlockGraphics ? b->masterBlockGraphics.get() : &b->gameObject();
        tiles.push_back({{"top", toImage(g->position())}, {"hasLamp", Present(b->pushable)}});
    }
    d["tiles"] = tiles;
    json lamps = json::array();
    for (auto& p : w.FindObjectsOfType<Pushable>()) {
        GameObject* g = p->graphics ? p->graphics.get() : &p->gameObject();
        // The bulb's radius on screen, from a point 0.3 to its side along the camera's right.
        Vec3 side = cam ? cam->gameObject().rotation() * Vec3{0.3f, 0, 0} : Vec3{};
        json c = toImage(g->position()), e = toImage(g->position() + side);
        float radius = std::hypot(e[0].get<float>() - c[0].get<float>(), e[1].get<float>() - c[1].get<float>());
        lamps.push_back({{"at", c},
                         {"radiusPx", radius},
                         {"top", toImage(g->position() + Vec3{0, 0.33f, 0})},
                         {"isLit", p->isLit},
                         {"ChangingColor", p->ChangingColor}});
    }
    d["lamps"] = lamps;
    // The board's rectangle on the image: its tiles' corners and its bulbs.
    float bx0 = 1e9f, by0 = 1e9f, bx1 = -1e9f, by1 = -1e9f;
    auto grow = [&](Vec3 p) {
        json q = toImage(p);
        bx0 = std::min(bx0, q[0].get<float>()), bx1 = std::max(bx1, q[0].get<float>());
        by0 = std::min(by0, q[1].get<float>()), by1 = std::max(by1, q[1].get<float>());
    };
    for (auto& b : w.FindObjectsOfType<Block>()) {
        if (!b->gameObject().activeInHierarchy()) continue;
        GameObject* g = b->masterBlockGraphics ? b->masterBlockGraphics.get() : &b->gameObject();
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) grow(g->position() + Vec3{dx, 0, dz});
    }
    for (auto& p : w.FindObjectsOfType<Pushable>()) {
        GameObject* g = p->graphics ? p->graphics.get() : &p->gameObject();
        grow(g->position() + Vec3{0, 0.33f, 0});
    }
    if (bx1 > bx0) d["board"] = {bx0, by0, bx1, by1};
    if (Present(GameManager::Instance)) d["palette"] = GameManager::Instance->paletteIndex();
    // Texts as drawn (face colour = text colour x font face colour, opacity from windows),
    // and the controls that take taps, with their rectangles on the image.
    json texts = json::array(), controls = json::array();
    auto imageBox = [&](const UIBox& b) {
        return json::array({b.x0, float(w.screenHeight) - b.y1, b.x1, float(w.screenHeight) - b.y0});
    };
    // Images drawn at least half opaque, in drawing order: a text under one is behind a window.
    struct Cover {
        UIBox box;
        size_t textsBefore;
    };
    std::vector<Cover> covers;
    std::vector<UIBox> textBoxes;
    std::vector<Cover> controlBoxes;  // with the number of texts drawn before each
    UIWalker walker;
    walker.Walk(w, 0, false, [&](const UIVisit& v) {
        if (auto im = v.go->GetComponent<Image>(); im && im->enabled() && im->color.a * v.alpha >= 0.5f)
            covers.push_back({v.screenBox(), textBoxes.size()});
        if (auto t = v.go->GetComponent<Text>(); t && t->enabled() && !t->text.empty()) {
            textBoxes.push_back(v.screenBox());
            Color face = t->color;
            if (const Material* m = t->fontSharedMaterial())
                if (auto it = m->colors.find("_FaceColor"); it != m->colors.end())
                    face = {face.r * it->second.r, face.g * it->second.g, face.b * it->second.b, face.a * it->second.a};
            std::string path = v.go->name;
            if (GameObject* p = v.go->parent()) path = p->name + "/" + path;
            texts.push_back({{"name", v.go->name},
                             {"path", path},
                             {"text", t->text},
                             {"box", imageBox(v.screenBox())},
                             {"pixelSize", t->fontSize * v.scale * v.k},
                             {"opacity", v.alpha},
                             {"color", {t->color.r, t->color.g, t->color.b, t->color.a}},
                             {"face", {face.r, face.g, face.b, face.a * v.alpha}}});
        }
        bool button = v.go->GetComponent<Button>() != nullptr, toggle = v.go->GetComponent<Toggle>() != nullptr;
        if (button || toggle) {
            controls.push_back({{"name", v.go->name}, {"box", imageBox(v.screenBox())}});
            controlBoxes.push_back({v.screenBox(), textBoxes.size()});
        }
    });
    // Covered: an opaque-enough image drawn later holds the whole box.
    auto covered = [&](const UIBox& b, size_t order) {
        for (const Cover& c : covers)
            if (c.textsBefore > order && c.box.x0 <= b.x0 && c.box.x1 >= b.x1 && c.box.y0 <= b.y0 && c.box.y1 >= b.y1)
                return true;
        return false;
    };
    for (size_t i = 0; i < textBoxes.size(); ++i) texts[i]["covered"] = covered(textBoxes[i], i);
    for (size_t i = 0; i < controlBoxes.size(); ++i)
        controls[i]["covered"] = covered(controlBoxes[i].box, controlBoxes[i].textsBefore);
    d["texts"] = texts;
    d["controls"] = controls;
    return d.dump(1);
}

bool WritePng(const std::string& file, int w, int h) {
    std::vector<unsigned char> px(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // GL rows go bottom-up; PNG rows top-down. The image is opaque.
    std::vector<unsigned char> flipped(px.size());
    for (int y = 0; y < h; ++y)
        std::copy_n(px.begin() + long(size_t(h - 1 - y) * size_t(w) * 4), size_t(w) * 4,
                    flipped.begin() + long(size_t(y) * size_t(w) * 4));
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
    return stbi_write_png(file.c_str(), w, h, 4, flipped.data(), w * 4) != 0;
}

}  // namespace

int RunWindow(const AppOptions& opts) {
    std::string err;
    // A phone-shaped window that fits the screen.
    int w = opts.width, h = opts.height;
    if (HaveDisplay() && glfwInit()) {
        if (GLFWmonitor* mon = glfwGetPrimaryMonitor()) {
            int mx = 0, my = 0, mw = 0, mh = 0;
            glfwGetMonitorWorkarea(mon, &mx, &my, &mw, &mh);
            float fit = std::min({1.0f, 0.9f * float(mw) / float(w), 0.9f * float(mh) / float(h)});
            if (mw > 0 && mh > 0) w = int(float(w) * fit), h = int(float(h) * fit);
        }
    }
    GLFWwindow* win = OpenWindow(w, h, true, &err);
    if (!win) {
        std::fputs(kNoDisplay, stdout);
        return 0;
    }
    glfwSwapInterval(1);
    // The screen's refresh rate paces the loop when a frame is left undrawn (no swap to wait on).
    double refresh = 60;
    if (GLFWmonitor* mon = glfwGetPrimaryMonitor())
        if (const GLFWvidmode* mode = glfwGetVideoMode(mon); mode && mode->refreshRate > 0) refresh = mode->refreshRate;
    OpenSound();
    int code = 0;
    {
        Game game(opts);
        if (!game.Boot(&err)) {
            std::fprintf(stderr, "lamplight: %s\n", err.c_str());
            code = 1;
        } else {
            InstallInput(win, game);
            // A frame equal to the last one drawn is not drawn again; a window uncovered or
            // resized by the system is (its picture may be gone).
            game.renderer.skipUnchanged = true;
            glfwSetWindowRefreshCallback(
                win, [](GLFWwindow* w) { static_cast<Game*>(glfwGetWindowUserPointer(w))->renderer.RequestRedraw(); });
            double last = glfwGetTime();
            ScratchReleaser scratch;
            ReleaseFreedMemory();  // the programs' compile scratch, before any target exists
            while (!glfwWindowShouldClose(win) && !game.session.world().quitting()) {
                glfwPollEvents();
                double now = glfwGetTime();
                double dt = std::clamp(now - last, 0.0, 0.1);
                last = now;
                auto& world = game.session.world();
                glfwGetFramebufferSize(win, &world.screenWidth, &world.screenHeight);
                game.Hook();
                game.session.Frame(dt);
                if (game.session.world().framePresented()) glfwSwapBuffers(win);
                // Undrawn, nothing waits for the display: wait for input until the next refresh.
                else if (double left = last + 1.0 / refresh - glfwGetTime(); left > 0) glfwWaitEventsTimeout(left);
                scratch.AfterFrame();
            }
            game.Unhook();
        }
    }
    CloseSound();
    glfwDestroyWindow(win);
    glfwTerminate();
    return code;
}

int RunScreenshot(const AppOptions& opts) {
    Log::SetSink(nullptr);
    std::string err;
    GLFWwindow* win = OpenWindow(64, 64, false, &err);
    if (!win) {
        std::fprintf(stderr, "lamplight: %s: screenshots need a display (try xvfb-run)\n", err.c_str());
        return 3;
    }
    int code = 0;
    {
        Game game(opts);
        OffscreenTarget target(opts.width, opts.height);
        ScriptPlayer script;
        if (!game.Boot(&err) || (!opts.script.empty() && !script.LoadFile(opts.script, &err))) {
            std::fprintf(stderr, "lamplight: %s\n", err.c_str());
            code = 1;
        } else {
            game.renderer.SetScreenFramebuffer(target.fbo);
            auto writeDump = [&game](const std::string& file) { WriteDump(game.session, file); };
            // Skipping unchanged frames is seen at work only when every frame is rendered.
            game.renderer.skipUnchanged = opts.skipUnchanged;
            if (opts.skipUnchanged) game.Hook();
            // Frames run at the fixed step; the last 0.6 s are rendered so that trails and
            // eased motions are where they would be on screen.
            double elapsed = 0;
            bool scripted = !opts.script.empty();
            while (elapsed + opts.dt * 0.5 < opts.at) {
                if (opts.at - elapsed <= 0.6 + opts.dt) game.Hook();
                if (scripted) scripted = script.Step(game.session, opts.dt, writeDump);
                if (!scripted) game.session.Frame(opts.dt);
                elapsed += opts.dt;
            }
            game.Hook();
            if (elapsed < opts.dt * 0.5) game.session.Frame(opts.dt);  // --at 0: one frame
            target.Resolve();
            if (!script.failure().empty()) {
                std::fprintf(stderr, "lamplight: %s\n", script.failure().c_str());
                code = 2;
            } else if (!WritePng(opts.screenshot, opts.width, opts.height)) {
                std::fprintf(stderr, "lamplight: cannot write %s\n", opts.screenshot.c_str());
                code = 1;
            } else {
                std::ofstream probe(opts.screenshot + ".json");
                probe << Probe(game.session.world()) << '\n';
            }
            game.Unhook();
        }
    }
    glfwDestroyWindow(win);
    glfwTerminate();
    return code;
}

int RunBenchFrames(const AppOptions& opts) {
    Log::SetSink(nullptr);
    std::string err;
    // A real window of the asked size, presented every frame without waiting for the display,
    // so the figure holds the same swap as a bare window's and compares with it.
    GLFWwindow* win = OpenWindow(opts.width, opts.height, true, &err);
    if (!win) {
        std::fprintf(stderr, "lamplight: %s: the frame benchmark needs a display (try xvfb-run)\n", err.c_str());
        return 3;
    }
    glfwSwapInterval(0);
    int code = 0;
    {
        Game game(opts);
        if (!game.Boot(&err)) {
            std::fprintf(stderr, "lamplight: %s\n", err.c_str());
            code = 1;
        } else {
            auto& world = game.session.world();
            glfwGetFramebufferSize(win, &world.screenWidth, &world.screenHeight);
            game.Hook();
            // Past the splash and the level's first animations, then N frames timed. The warm-up
            // frames are presented as the window presents them: unpresented, the driver keeps
            // every frame's queued drawing (megabytes by the end of the splash).
            ReleaseFreedMemory();
            ScratchReleaser scratch;
            for (int i = 0; i < int(4.0 / opts.dt); ++i) {
                game.session.Frame(opts.dt);
                glfwSwapBuffers(win);
                scratch.AfterFrame();
            }
            glFinish();
            std::vector<double> ms;
            ms.reserve(size_t(opts.benchFrames));
            for (int i = 0; i < opts.benchFrames; ++i) {
                auto t0 = std::chrono::steady_clock::now();
                game.session.Frame(opts.dt);
                glfwSwapBuffers(win);
                glFinish();
                auto t1 = std::chrono::steady_clock::now();
                ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
            }
            std::vector<double> sorted = ms;
            std::sort(sorted.begin(), sorted.end());
            double sum = 0;
            for (double v : ms) sum += v;
            auto pct = [&](double p) { return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))]; };
            auto& w = game.session.world();
            std::printf(
                "bench-frames: %d frames at %dx%d, quality %d of %d (glow %s): median %.2f ms, p95 %.2f ms, mean %.2f ms, max %.2f ms\n",
                opts.benchFrames, opts.width, opts.height, w.qualityLevel, w.qualityLevelCount,
                SettingsForQuality(w).imageEffects ? "on" : "off", pct(0.5), pct(0.95), sum / double(ms.size()),
                sorted.back());
            std::printf("bench-frames: resident at the end: %s\n", DescribeResident(ResidentByMapping()).c_str());
            game.Unhook();
        }
    }
    glfwDestroyWindow(win);
    glfwTerminate();
    return code;
}

}  // namespace lamplight::app
#endif
