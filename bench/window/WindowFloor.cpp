// The floor of any window frame here: a GLFW window with an OpenGL ES 3 context on EGL that
// only clears and swaps. Prints the median frame, so the game's frame can be set against it.
//   lamplight_window_floor [--size WxH] [--frames N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

int main(int argc, char** argv) {
    int w = 720, h = 1280, frames = 600;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--size") && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) continue;
        if (!std::strcmp(argv[i], "--frames") && (frames = std::atoi(argv[i + 1])) > 0) continue;
        std::fprintf(stderr, "usage: %s [--size WxH] [--frames N]\n", argv[0]);
        return 2;
    }
    if (w <= 0 || h <= 0 || frames <= 0) {
        std::fprintf(stderr, "window-floor: size and frames must be positive\n");
        return 2;
    }
    if (!glfwInit()) {
        std::fprintf(stderr, "window-floor: no display (try xvfb-run)\n");
        return 3;
    }
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_DEPTH_BITS, 0);
    glfwWindowHint(GLFW_STENCIL_BITS, 0);
    GLFWwindow* win = glfwCreateWindow(w, h, "floor", nullptr, nullptr);
    if (!win) {
        std::fprintf(stderr, "window-floor: cannot create an OpenGL ES 3 window\n");
        glfwTerminate();
        return 3;
    }
    glfwMakeContextCurrent(win);
    glfwSwapInterval(0);
    int fw = w, fh = h;
    glfwGetFramebufferSize(win, &fw, &fh);
    auto frame = [&](int i) {
        glViewport(0, 0, fw, fh);
        // A colour that changes each frame, so no driver can skip the clear.
        glClearColor(0.1f, 0.1f + 0.001f * float(i % 100), 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glfwSwapBuffers(win);
        glfwPollEvents();
        glFinish();
    };
    for (int i = 0; i < 30; ++i) frame(i);
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (int i = 0; i < frames; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        frame(i);
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("window-floor: %d frames at %dx%d: median %.2f ms, p95 %.2f ms\n", frames, fw, fh, ms[ms.size() / 2],
                ms[std::min(ms.size() - 1, ms.size() * 95 / 100)]);
    glfwDestroyWindow(win);
    glfwTerminate();
    return 0;
}
