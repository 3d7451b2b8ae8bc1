// The floor of any window frame here: a GLFW window with an OpenGL ES 3 context on EGL that
// only clears and swaps. Prints the median frame, so the game's frame can be set against it.
// With --shade it also draws one full-screen triangle through a one-line shader each frame:
// the floor of a window that runs any shader at all, which on a software rasterizer brings in
// its shader compiler.
//   lamplight_window_floor [--size WxH] [--frames N] [--shade]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLES3/gl3.h>
#include <GLFW/glfw3.h>

#include "engine/platform/ProcessMemory.h"

int main(int argc, char** argv) {
    int w = 720, h = 1280, frames = 600;
    bool shade = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--shade")) {
            shade = true;
            continue;
        }
        if (i + 1 < argc && !std::strcmp(argv[i], "--size") && std::sscanf(argv[i + 1], "%dx%d", &w, &h) == 2) {
            ++i;
            continue;
        }
        if (i + 1 < argc && !std::strcmp(argv[i], "--frames") && (frames = std::atoi(argv[i + 1])) > 0) {
            ++i;
            continue;
        }
        std::fprintf(stderr, "usage: %s [--size WxH] [--frames N] [--shade]\n", argv[0]);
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
    GLuint program = 0, vao = 0;
    GLint tint = -1;
    if (shade) {
        const char* vs =
            "#version 300 es\nvoid main() { vec2 p = vec2(float((gl_VertexID << 1) & 2), "
            "float(gl_VertexID & 2)); gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0); }\n";
        const char* fs =
            "#version 300 es\nprecision mediump float;\nuniform vec4 uTint;\nout vec4 o;\n"
            "void main() { o = uTint; }\n";
        program = glCreateProgram();
        for (auto [type, src] : {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}}) {
            GLuint sh = glCreateShader(type);
            glShaderSource(sh, 1, &src, nullptr);
            glCompileShader(sh);
            glAttachShader(program, sh);
            glDeleteShader(sh);
        }
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            std::fprintf(stderr, "window-floor: the shader does not link\n");
            return 3;
        }
        tint = glGetUniformLocation(program, "uTint");
        glGenVertexArrays(1, &vao);
    }
    auto frame = [&](int i) {
        glViewport(0, 0, fw, fh);
        // A colour that changes each frame, so no driver can skip the clear.
        glClearColor(0.1f, 0.1f + 0.001f * float(i % 100), 0.2f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (shade) {
            glUseProgram(program);
            glUniform4f(tint, 0.2f, 0.3f + 0.001f * float(i % 100), 0.4f, 1.0f);
            glBindVertexArray(vao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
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
    std::printf("window-floor: resident at the end: %s\n",
                engine::DescribeResident(engine::ResidentByMapping()).c_str());
    glfwDestroyWindow(win);
    glfwTerminate();
    return 0;
}
