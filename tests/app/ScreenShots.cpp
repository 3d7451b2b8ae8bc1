/*
 * Builds the shell command for one screenshot and reads the resulting picture and probe JSON back
 * into a Shot, whose pixels the tests then measure. Callers first check that CannotTakeShots
 * returns an empty string, then make a folder, run the command themselves and load last. The
 * measuring methods rely on px holding w * h * 4 bytes, which LoadShot sets up.
 */
#include "ScreenShots.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace shots {

// Both loops include their ends, so r = 3 averages up to 7 x 7 = 49 pixels and r = 0 reads a
// single one. Pixels outside the picture count in neither sum nor n, so an edge doesn't darken the
// mean.
double Shot::Lum(double x, double y, int r) const {
    double sum = 0;
    int n = 0;
    for (int yy = int(y) - r; yy <= int(y) + r; ++yy)
        for (int xx = int(x) - r; xx <= int(x) + r; ++xx) {
            if (xx < 0 || yy < 0 || xx >= w || yy >= h) continue;
            const unsigned char* p = &px[size_t(yy * w + xx) * 4];
            sum += (0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]) / 255.0;
            ++n;
        }
    return n ? sum / n : 0;
}

double Shot::NearWhiteShare(double x, double y, double r) const {
    int white = 0, n = 0;
    for (int yy = int(y - r); yy <= int(y + r); ++yy)
        for (int xx = int(x - r); xx <= int(x + r); ++xx) {
            if (xx < 0 || yy < 0 || xx >= w || yy >= h || std::hypot(xx - x, yy - y) > r) continue;
            const unsigned char* p = &px[size_t(yy * w + xx) * 4];
            // The smallest channel decides: (255, 240, 200) is bright but coloured, so it isn't
            // counted.
            white += std::min({p[0], p[1], p[2]}) >= 230;
            ++n;
        }
    return n ? double(white) / n : 0;
}

std::string CannotTakeShots() {
#ifndef LAMPLIGHT_WINDOW_BUILD
    return "the game program was built without the window front end";
#else
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) return "no display (run under xvfb-run)";
    return "";
#endif
}

fs::path ShotFolder(const std::string& prefix) {
    fs::path dir = fs::temp_directory_path() / (prefix + "-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    return dir;
}

std::string ShotCommand(const fs::path& png, const fs::path& dataDir, const std::string& options) {
    // The GL driver's own allocations outlive its unloading at exit and would read as
    // leaks of an unknown module in sanitizer builds; our code's leaks are checked in-process.
    return "ASAN_OPTIONS=detect_leaks=0 \"" + (fs::path(LAMPLIGHT_BINARY_DIR) / "lamplight").string() +
        "\" --screenshot \"" + png.string() + "\" --data-dir \"" + dataDir.string() + "\" --seed 7 " + options +
        " >/dev/null 2>&1";
}

void LoadShot(const fs::path& png, Shot& s) {
    int channels = 0;
    // Asking for 4 channels yields RGBA even from a file without alpha, as the indexing by 4
    // needs.
    unsigned char* data = stbi_load(png.string().c_str(), &s.w, &s.h, &channels, 4);
    // A failed ASSERT returns from this function only; the caller carries on with s incomplete.
    ASSERT_NE(data, nullptr) << png;
    s.px.assign(data, data + size_t(s.w) * size_t(s.h) * 4);
    stbi_image_free(data);
    std::ifstream in(png.string() + ".json");
    ASSERT_TRUE(in) << "no probe dump beside " << png;
    s.probe = nlohmann::json::parse(in);
}

}  // namespace shots
