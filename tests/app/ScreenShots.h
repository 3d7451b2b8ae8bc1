#pragma once
// Screenshots the game program takes for the app's tests: whether they can be taken here,
// how the program is run for one, and the picture with the probe dump written beside it.
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace shots {

namespace fs = std::filesystem;

struct Rgb {
    double r = 0, g = 0, b = 0;
};

struct Shot {
    std::string name;
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGBA, rows from the top
    nlohmann::json probe;           // what the game dumped about the frame it drew

    Rgb At(int x, int y) const {
        const unsigned char* p = &px[size_t(y * w + x) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
    // Mean luminance (0..1) of the square of half-size r around (x, y), image coordinates.
    double Lum(double x, double y, int r = 3) const;
    // Share of the pixels within r of (x, y) whose every channel is near white (at least 230).
    double NearWhiteShare(double x, double y, double r) const;
};

// Why no shots can be taken here (no window front end, no display), or "" when they can.
std::string CannotTakeShots();

// A fresh folder under the temporary directory, named after prefix and this process.
fs::path ShotFolder(const std::string& prefix);

// The shell command that has the game program draw one shot into png (its probe dump
// beside it as png + ".json") with the data folder dataDir, seed 7 unless options say
// otherwise, and options (size, time, script, ...); the program's output is dropped.
std::string ShotCommand(const fs::path& png, const fs::path& dataDir, const std::string& options);

// Reads png and its probe dump into s; a missing or unreadable file fails the test.
void LoadShot(const fs::path& png, Shot& s);

}  // namespace shots
