// lamplight: the game. A window by default; --headless runs the real scenes without one.
#include <cstdio>

#include "Frontends.h"

int main(int argc, char** argv) {
    using namespace lamplight::app;
    AppOptions opts;
    std::string error;
    bool help = false;
    // Bad arguments print the reason and the usage to stderr and exit with 2; a request for help
    // prints to stdout and exits with 0.
    if (!ParseOptions(argc, argv, opts, &error, &help)) {
        std::fprintf(stderr, "lamplight: %s\n%s", error.c_str(), UsageText());
        return 2;
    }
    if (help) {
        std::fputs(UsageText(), stdout);
        return 0;
    }
    // Tested ahead of the build switch, so headless runs work in each build, even one without a
    // window.
    if (opts.headless) return RunHeadless(opts);
#if defined(LAMPLIGHT_WITH_WEB)
    return RunWeb(opts);
#elif defined(LAMPLIGHT_WITH_WINDOW)
    // A screenshot request wins if a frame benchmark is also asked for.
    if (!opts.screenshot.empty()) return RunScreenshot(opts);
    if (opts.benchFrames > 0) return RunBenchFrames(opts);
    return RunWindow(opts);
#else
    std::fprintf(stderr,
                 "lamplight: this build has no window; run with --headless, or `make web` for the browser build\n");
    return 1;
#endif
}
