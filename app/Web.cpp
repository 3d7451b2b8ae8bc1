// The browser front end: a WebGL 2 context on the page's canvas, the browser's frame loop
// driving the shared per-frame function, mouse, touch and keys fed into the world's input
// queue, the canvas sized to the window in device pixels, pause on hidden pages, vibration.
#ifdef LAMPLIGHT_WITH_WEB
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "AppSetup.h"
#include "Frontends.h"
#include "engine/core/Log.h"
#include "engine/gl/GLRenderer.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/Resources.h"
#include "game/DailyPuzzle.h"
#include "game/GameManager.h"
#include "game/SharedLevel.h"
#include "rules/LevelText.h"

namespace lamplight::app {

using namespace engine;

namespace {

constexpr const char* kCanvas = "#canvas";
// Above this the canvas costs more fill than the picture gains.
constexpr double kMaxPixelRatio = 3.0;
// The font's glyphs are drawn one a frame while the splash shows (a few milliseconds of
// each frame), so the main screen's first frame does not draw its text's.
constexpr int kGlyphsAheadPerFrame = 1;
// Shader programs finished a frame once compiled: each asks the GPU process about it.
constexpr int kProgramsPerFrame = 4;

// The running game: session and renderer, plus the primary pointer's state.
struct WebGame {
    Session session;
    gl::GLRenderer renderer;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    double lastTime = -1;
    double cssWidth = 1, cssHeight = 1;
    bool debugKeys = false;
    bool shown = false;
    int startStep = 0;        // StartUp's steps done
    bool soundOpen = false;   // the audio device, opened by the page's first gesture
    int insetAge = 0;         // frames since the safe-area insets were read
    int touchId = -1;         // the touch that acts as the primary pointer, -1 when none
    std::string pendingCode;  // a level code from a changed page address, opened when it can be
    explicit WebGame(const AppOptions& o) : session(o), debugKeys(o.debugKeys) {}
    World& world() { return session.world(); }
};

std::unique_ptr<WebGame> gGame;

// Page position (CSS pixels from the canvas's top left) to framebuffer pixels, origin bottom left.
Vec2 ToPixels(WebGame& g, double x, double y) {
    const World& w = g.world();
    double sx = double(w.screenWidth) / std::max(g.cssWidth, 1.0);
    double sy = double(w.screenHeight) / std::max(g.cssHeight, 1.0);
    return {float(x * sx), float(double(w.screenHeight) - y * sy)};
}

// Keeps the canvas's drawing buffer at its on-screen size times the pixel ratio.
void FitCanvas(WebGame& g) {
    emscripten_get_element_css_size(kCanvas, &g.cssWidth, &g.cssHeight);
    double ratio = std::clamp(emscripten_get_device_pixel_ratio(), 1.0, kMaxPixelRatio);
    int w = std::max(1, int(std::lround(g.cssWidth * ratio)));
    int h = std::max(1, int(std::lround(g.cssHeight * ratio)));
    int cw = 0, ch = 0;
    emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
    if (cw != w || ch != h) emscripten_set_canvas_element_size(kCanvas, w, h);
    auto& world = g.world();
    // The page's safe-area insets, read again when the size changes and twice a second
    // (a rotation or a bar that appears).
    if (world.screenWidth != w || world.screenHeight != h || ++g.insetAge > 30) {
        g.insetAge = 0;
        double in[4] = {0, 0, 0, 0};
        for (int k = 0; k < 4; ++k)
            in[k] = EM_ASM_DOUBLE(
                {
                    var f = Module.safeAreaInsets;
                    var v = f ? f() : null;
                    return v ? (Number(v[$0]) || 0) : 0;
                },
                k);
        world.safeArea = {float(in[0] * ratio), float(in[1] * ratio), float(in[2] * ratio), float(in[3] * ratio)};
    }
    world.screenWidth = w;
    world.screenHeight = h;
}

Key KeyOf(const EmscriptenKeyboardEvent& e, bool debugKeys) {
    std::string code = e.code;
    if (code == "ArrowRight") return Key::Right;
    if (code == "ArrowLeft") return Key::Left;
    if (code == "ArrowUp") return Key::Up;
    if (code == "ArrowDown") return Key::Down;
    if (code == "Space") return Key::Space;
    if (code == "KeyN") return Key::N;
    if (code == "KeyC") return Key::C;
    if (code == "Backspace") return Key::Backspace;
    if (code == "KeyZ") return Key::Z;
    if (code == "KeyR") return Key::R;
    if (code == "KeyH") return Key::H;
    // Keys that erase saved data only when the page was opened with ?debug-keys.
    if (debugKeys && code == "Delete") return Key::Delete;
    if (debugKeys && code == "KeyP") return Key::P;
    return Key::Count;
}

// The browser lets sound start only inside a user gesture, so the audio device is opened by
// the first touch, click or key press rather than at start-up, where it would cost tens of
// milliseconds before the first frame for a context that could not play yet. Until then the
// mixer plays to the silent device; the sounds it holds are uploaded when the device opens.
void OpenSoundOnGesture(WebGame& g) {
    if (g.soundOpen) return;
    g.soundOpen = true;
    OpenSound();
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    auto& g = *gGame;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) OpenSoundOnGesture(g);
    auto& q = g.world().inputQueue;
    Vec2 at = ToPixels(g, double(e->targetX), double(e->targetY));
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN && e->button == 0) q.press(at);
    else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) q.move(at);
    else if (type == EMSCRIPTEN_EVENT_MOUSEUP && e->button == 0) q.release();
    return EM_TRUE;
}

// The first touch down is the primary pointer until it lifts; other fingers are ignored.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
    auto& g = *gGame;
    OpenSoundOnGesture(g);
    auto& q = g.world().inputQueue;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        Vec2 at = ToPixels(g, double(t.targetX), double(t.targetY));
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART && g.touchId < 0) {
            g.touchId = int(t.identifier);
            q.press(at);
        } else if (int(t.identifier) == g.touchId) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                q.move(at);
            } else if (type == EMSCRIPTEN_EVENT_TOUCHEND || type == EMSCRIPTEN_EVENT_TOUCHCANCEL) {
                q.move(at);
                q.release();
                g.touchId = -1;
            }
        }
    }
    return EM_TRUE;  // no emulated mouse events, no scrolling or zooming of the page
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
    if (e->repeat) return EM_FALSE;
    OpenSoundOnGesture(*gGame);
    Key k = KeyOf(*e, gGame->debugKeys);
    if (k == Key::Count) return EM_FALSE;
    gGame->world().inputQueue.key(k);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    bool hidden = e->hidden != 0;
    // A hidden page is a phone app sent to the background.
    gGame->session.SetPaused(hidden);
    // The loop stops while hidden; the first frame back must not see the whole pause.
    if (!hidden) gGame->lastTime = -1;
    // The page back in view is drawn afresh, whatever the browser kept of the canvas.
    if (!hidden) gGame->renderer.RequestRedraw();
    return EM_FALSE;
}

EM_BOOL OnContextLost(int, const void*, void*) {
    Log::Error("The WebGL context was lost; reload the page to go on");
    return EM_FALSE;
}

void InstallInput() {
    emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mousemove_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(kCanvas, nullptr, EM_TRUE, OnMouse);
    emscripten_set_touchstart_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(kCanvas, nullptr, EM_TRUE, OnTouch);
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, OnKey);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, OnVisibility);
    emscripten_set_webglcontextlost_callback(kCanvas, nullptr, EM_TRUE,
                                             [](int t, const void* e, void* u) { return OnContextLost(t, e, u); });
}

// A short buzz where the browser allows it (it must have seen a user gesture).
void Vibrate() {
    EM_ASM({
        var n = navigator;
        if (!n.vibrate || (n.userActivation && !n.userActivation.hasBeenActive)) return;
        try {
            n.vibrate(10);
        } catch (e) {}
    });
}

// The text after "level=" in the page address's fragment ("#level=CODE"), empty when there is
// none. Read one character at a time: a code is plain ASCII, anything else becomes '?' so the
// decoder refuses it, and a fragment longer than any code is cut at a bound. Plain string
// calls and `==` only: the formatter splits regular expressions and `===` in inline script.
EM_JS(int, ll_page_level_code_length, (), {
    var h = String(window.location.hash || "");
    if (h.charAt(0) == "#") h = h.substring(1);
    var parts = h.split("&");
    Module.lamplightHashCode = "";
    for (var i = 0; i < parts.length; i++)
        if (parts[i].indexOf("level=") == 0) Module.lamplightHashCode = parts[i].substring(6);
    return Math.min(Module.lamplightHashCode.length, 512);
});
EM_JS(int, ll_page_level_code_char, (int i), {
    var c = Module.lamplightHashCode.charCodeAt(i);
    return c > 0 && c < 127 ? c : 63;
});

std::string PageLevelCode() {
    std::string code;
    const int n = ll_page_level_code_length();
    for (int i = 0; i < n; ++i) code += char(ll_page_level_code_char(i));
    return code;
}

// Set when the page address's fragment changes after start-up (a second link opened in the
// same tab): the new code is opened at the next frame.
EM_JS(int, ll_page_hash_changed, (), {
    if (!Module.lamplightHashWatch) {
        Module.lamplightHashWatch = true;
        Module.lamplightHashChanged = 0;
        window.addEventListener(
            "hashchange", function() { Module.lamplightHashChanged = 1; });
    }
    var changed = Module.lamplightHashChanged;
    Module.lamplightHashChanged = 0;
    return changed;
});

// Tells the console and the page why the game cannot go on; false.
bool Fail(const std::string& why) {
    std::fprintf(stderr, "lamplight: %s\n", why.c_str());
    EM_ASM(
        {
            if (Module.onFatal) Module.onFatal(UTF8ToString($0));
        },
        why.c_str());
    return false;
}

// One step of start-up a frame: the game's data and first scene, then the renderer (which
// hands its shader compiles to the GPU process). False, with the page told why, when the
// game cannot start.
bool StartUp(WebGame& g) {
    std::string err;
    if (g.startStep == 0) {
        if (!g.session.Boot(&err)) return Fail(err);
    } else {
        if (!g.renderer.Init(Resources::Root() + "/Fonts/DejaVuSans-Bold.ttf", &err)) return Fail(err);
        // The canvas was asked for depth, which a WebGL context always grants, and for
        // anti-aliasing; asking the driver what it got would wait for the GPU process.
        g.renderer.SetScreenFramebuffer(0, true, 4);
        // A frame equal to the last one drawn is not drawn: the canvas keeps its picture, and
        // the browser has nothing to composite anew.
        g.renderer.skipUnchanged = true;
        g.renderer.glyphsAheadPerFrame = kGlyphsAheadPerFrame;
        Haptics::SetBackend(Vibrate);
        InstallInput();
        // Read-only view of the game for the page's tests: the headless runner's state dump.
        EM_ASM({
            Module.lamplightState = function() { return JSON.parse(UTF8ToString(_lamplight_state())); };
            Module.lamplightDailyBoard = function(date) { return UTF8ToString(_lamplight_daily_board(date)); };
        });
    }
    ++g.startStep;
    return true;
}

void Tick() {
    auto& g = *gGame;
    if (g.startStep < 2) {
        if (!StartUp(g)) {
            emscripten_cancel_main_loop();
            gGame.reset();
        }
        return;
    }
    double now = emscripten_get_now() / 1000.0;
    double dt = g.lastTime < 0 ? 1.0 / 60.0 : std::clamp(now - g.lastTime, 0.0, 0.1);
    g.lastTime = now;
    FitCanvas(g);
    auto& w = g.world();
    // A restart makes a new world: hook the renderer into whichever one runs.
    if (!w.render) w.render = [&g](World& wr) { return g.renderer.RenderFrame(wr); };
    if (ll_page_hash_changed()) g.pendingCode = PageLevelCode();
    if (!g.pendingCode.empty() && Present(SharedLevel::Instance) && Present(GameManager::Instance) &&
        !GameManager::Instance->levelCompleteRunning()) {
        SharedLevel::Instance->Open(g.pendingCode);
        g.pendingCode.clear();
    }
    g.session.Frame(dt);
    if (!g.renderer.programError().empty()) {
        EM_ASM(
            {
                if (Module.onFatal) Module.onFatal(UTF8ToString($0));
            },
            g.renderer.programError().c_str());
        emscripten_cancel_main_loop();
        return;
    }
    if (!g.shown && g.world().framePresented()) {
        g.shown = true;
        // The page takes its loading screen away and records when the game first showed.
        EM_ASM({
            if (Module.onFirstFrame) Module.onFirstFrame();
        });
    }
    if (g.world().quitting()) emscripten_cancel_main_loop();
}

EM_JS(int, ll_page_wants_debug_keys, (),
      { return new URLSearchParams(window.location.search).has("debug-keys") ? 1 : 0; });

}  // namespace

int RunWeb(const AppOptions& given) {
    AppOptions opts = given;
    opts.resourceDir = "/resources";                        // the preloaded package
    opts.levelTexts = true;                                 // it holds the level texts
    if (opts.dataDir.empty()) opts.dataDir = "/lamplight";  // names the stores' keys in localStorage
    opts.debugKeys = opts.debugKeys || ll_page_wants_debug_keys() != 0;
    if (opts.playLevel.empty()) opts.playLevel = PageLevelCode();

    // The page makes the context with these attributes, its drawing buffer already at the
    // size FitCanvas keeps, while it is parsed (web/index.html); this call takes that one:
    // the two must agree.
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    // The scene is drawn straight onto the canvas: it has depth and is multisampled. A phone's
    // GPU resolves the canvas's samples on chip as it presents, which costs less than a
    // multisampled target of the renderer's own and its resolve pass.
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_TRUE;
    // The renderer needs no WebGL extension; enabling every one the browser offers costs
    // tens of milliseconds before the first frame. One it comes to need is enabled by name.
    attrs.enableExtensionsByDefault = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(kCanvas, &attrs);
    if (ctx <= 0) {
        std::fprintf(stderr, "lamplight: this browser cannot give a WebGL 2 context\n");
        EM_ASM({
            if (Module.onFatal) Module.onFatal("This browser cannot run WebGL 2.");
        });
        return 1;
    }
    emscripten_webgl_make_context_current(ctx);

    gGame = std::make_unique<WebGame>(opts);
    gGame->context = ctx;
    // The browser's GPU process compiles the shaders while start-up goes on; the first frame is
    // drawn once they are linked, and the loading screen shows until then.
    gGame->renderer.CompileInBackground(true);
    gGame->renderer.programsPerFrame = kProgramsPerFrame;
    // The rest of start-up runs in the first frames (StartUp), so that the page's thread is
    // never held long at once.
    emscripten_set_main_loop(Tick, 0, 0);
    return 0;
}

}  // namespace lamplight::app

// The daily puzzle of a date (yyyymmdd) in the level text format, for the page's tests.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lamplight_daily_board(int date) {
    static std::string text;
    auto& daily = lamplight::DailyPuzzle::Instance;
    auto board = engine::Present(daily) ? daily->Make(date) : std::nullopt;
    text = board ? lamplight::WriteLevelText(board->level, board->moves) : "";
    return text.c_str();
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* lamplight_state() {
    static std::string text;
    using lamplight::app::gGame;
    text = gGame ? lamplight::app::DumpState(gGame->session.world(), gGame->session.ads()) : "null";
    return text.c_str();
}
#endif
