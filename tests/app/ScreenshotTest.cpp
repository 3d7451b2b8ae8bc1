// Screenshots of the real main scene, taken by the game program on a display (skipped
// without one): the board where the camera frames it, lamps that light up and glow, text.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "ScreenShots.h"

namespace fs = std::filesystem;

namespace {

using shots::Shot;

class ScreenshotTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        skipReason() = shots::CannotTakeShots();
        if (!skipReason().empty()) return;
        dir() = shots::ShotFolder("lamplight-shots");
        std::ofstream(dir() / "swipe.txt") << "wait 2.5\nswipe right\n";
        auto take = [&](const std::string& name, const std::string& extra) {
            return std::system(
                shots::ShotCommand(dir() / name, dir() / ("data-" + name), "--size 720x1280 " + extra).c_str());
        };
        int a = take("idle.png", "--at 2.6");
        if (WIFEXITED(a) && WEXITSTATUS(a) == 3) {  // no GL display after all
            skipReason() = "the game program cannot open a GL context here";
            return;
        }
        ASSERT_EQ(a, 0) << "the screenshot run failed";
        ASSERT_EQ(take("lit.png", "--at 3.3 --script \"" + (dir() / "swipe.txt").string() + "\""), 0);
        Load("idle.png", idle());
        Load("lit.png", lit());
        // The lit shot again from fresh saves with the programs its first run kept, then with
        // those files damaged.
        const fs::path kept = dir() / "data-kept" / "programs";
        fs::create_directories(kept);
        fs::copy(dir() / "data-lit.png" / "programs", kept);
        std::ofstream(kept / "0123456789abcdef.bin") << "a program of another driver";
        const std::string litAgain = "--size 720x1280 --at 3.3 --script \"" + (dir() / "swipe.txt").string() + "\"";
        ASSERT_EQ(std::system(shots::ShotCommand(dir() / "lit-kept.png", dir() / "data-kept", litAgain).c_str()), 0);
        Load("lit-kept.png", litFromKept());
        fs::create_directories(dir() / "data-damaged");
        fs::copy(kept, dir() / "data-damaged" / "programs");
        int n = 0;
        for (const auto& e : fs::directory_iterator(dir() / "data-damaged" / "programs")) {
            std::fstream f(e.path(), std::ios::in | std::ios::out | std::ios::binary);
            if (n % 3 == 0) {
                f.seekp(40);  // inside the driver's binary
                f.put('\x5a');
            } else if (n % 3 == 1) {
                f.close();
                fs::resize_file(e.path(), 10);
            } else {
                f << "not a program";
            }
            keptFiles().push_back(e.path());
            ++n;
        }
        ASSERT_EQ(std::system(shots::ShotCommand(dir() / "lit-damaged.png", dir() / "data-damaged", litAgain).c_str()),
                  0);
        Load("lit-damaged.png", litFromDamaged());
        // The same lamp unlit and lit on every palette: seeds whose start draws each palette.
        for (int i = 0; i < kPalettes; ++i) {
            const std::string n = std::to_string(i), seed = " --seed " + std::to_string(kPaletteSeeds[size_t(i)]);
            ASSERT_EQ(take("idle" + n + ".png", "--at 2.6" + seed), 0);
            ASSERT_EQ(take("lit" + n + ".png", "--at 3.6 --script \"" + (dir() / "swipe.txt").string() + "\"" + seed),
                      0);
            Load("idle" + n + ".png", paletteIdle()[size_t(i)]);
            Load("lit" + n + ".png", paletteLit()[size_t(i)]);
        }
        // The first palette's start again, its shaders compiled in the background.
        ASSERT_EQ(take("background.png", "--at 2.6 --compile-in-background --seed " + std::to_string(kPaletteSeeds[0])),
                  0);
        Load("background.png", compiledInBackground());
    }
    static constexpr int kPalettes = 7;
    static constexpr std::array<int, kPalettes> kPaletteSeeds{11, 12, 2, 26, 4, 1, 5};
    static std::array<Shot, kPalettes>& paletteIdle() {
        static std::array<Shot, kPalettes> s;
        return s;
    }
    static std::array<Shot, kPalettes>& paletteLit() {
        static std::array<Shot, kPalettes> s;
        return s;
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!dir().empty()) fs::remove_all(dir(), ec);
    }
    void SetUp() override {
        if (!skipReason().empty()) GTEST_SKIP() << skipReason();
    }
    static void Load(const std::string& name, Shot& s) { shots::LoadShot(dir() / name, s); }
    static std::string& skipReason() {
        static std::string s;
        return s;
    }
    static fs::path& dir() {
        static fs::path p;
        return p;
    }
    static Shot& idle() {
        static Shot s;
        return s;
    }
    static Shot& lit() {
        static Shot s;
        return s;
    }
    static Shot& litFromKept() {
        static Shot s;
        return s;
    }
    static Shot& litFromDamaged() {
        static Shot s;
        return s;
    }
    static std::vector<fs::path>& keptFiles() {
        static std::vector<fs::path> s;
        return s;
    }
    static Shot& compiledInBackground() {
        static Shot s;
        return s;
    }
    // Background brightness: the middle of the left edge, away from the board and the UI.
    static double Background(const Shot& s) { return s.Lum(8, s.h * 0.5, 4); }
};

TEST_F(ScreenshotTest, BoardIsDrawnWhereTheCameraFramesIt) {
    const Shot& s = idle();
    ASSERT_EQ(s.w, 720);
    ASSERT_EQ(s.h, 1280);
    auto& tiles = s.probe["tiles"];
    ASSERT_FALSE(tiles.empty());
    int checked = 0;
    for (auto& t : tiles) {
        if (t["hasLamp"].get<bool>()) continue;  // the lamp's stand covers the tile's middle
        double x = t["top"][0], y = t["top"][1];
        ASSERT_GT(x, 0);
        ASSERT_LT(x, s.w);
        EXPECT_GT(s.Lum(x, y, 5), Background(s) + 0.25) << "no tile drawn at (" << x << ", " << y << ")";
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Between the board and the screen's edge there is only background.
    EXPECT_LT(std::fabs(s.Lum(s.w - 8, s.h * 0.5, 4) - Background(s)), 0.05);
}

// Shaders compiled while the first frames go on (as in the browser) draw the same picture
// once they are linked.
TEST_F(ScreenshotTest, ShadersCompiledInTheBackgroundDrawTheSamePicture) {
    const Shot& a = paletteIdle()[0];
    const Shot& b = compiledInBackground();
    ASSERT_EQ(b.w, a.w);
    ASSERT_EQ(b.h, a.h);
    ASSERT_EQ(b.px.size(), a.px.size());
    size_t differ = 0;
    for (size_t i = 0; i < a.px.size(); ++i) differ += a.px[i] != b.px[i];
    EXPECT_EQ(differ, 0u) << "of " << a.px.size() << " channel values";
}

// Programs loaded from the binaries a first start kept draw the same picture as compiled ones;
// damaged files are passed over (the programs compiled again) and written anew, and files no
// program of this start names are removed.
TEST_F(ScreenshotTest, KeptProgramsDrawTheSamePictureAndDamagedOnesAreReplaced) {
    ASSERT_FALSE(keptFiles().empty()) << "the first start kept no programs";
    EXPECT_FALSE(fs::exists(dir() / "data-kept" / "programs" / "0123456789abcdef.bin")) << "a stale program file stays";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir() / "data-kept" / "programs"), fs::directory_iterator()),
              long(keptFiles().size()))
        << "every program's own file stays";
    for (const Shot* b : {&litFromKept(), &litFromDamaged()}) {
        ASSERT_EQ(b->px.size(), lit().px.size());
        size_t differ = 0;
        for (size_t i = 0; i < b->px.size(); ++i) differ += lit().px[i] != b->px[i];
        EXPECT_EQ(differ, 0u) << "of " << b->px.size() << " channel values";
    }
    for (const fs::path& p : keptFiles()) {
        std::ifstream f(p, std::ios::binary);
        std::string magic(4, '\0');
        f.read(magic.data(), 4);
        EXPECT_EQ(magic, "LPB1") << p;
        EXPECT_GT(fs::file_size(p), 100u) << p << " was not written anew";
    }
}

// The board's outline against the background is anti-aliased: on most rows crossing the
// left edge of the leftmost tile, the first pixel off the background is only partly tile
// (darker than the tile's shading, followed inwards, would make it). Drawn without
// multisampling, that pixel is tile through and through.
TEST_F(ScreenshotTest, TheBoardsOutlineIsAntiAliased) {
    const Shot& s = idle();
    auto& tiles = s.probe["tiles"];
    ASSERT_GE(tiles.size(), 2u);
    double x0 = 1e9, y0 = 0, spacing = 1e9;
    for (auto& t : tiles)
        if (double x = t["top"][0]; x < x0) x0 = x, y0 = t["top"][1];
    for (auto& t : tiles)
        if (double dx = std::fabs(t["top"][0].get<double>() - x0); dx > 10) spacing = std::min(spacing, dx);
    ASSERT_LT(spacing, 1e9);
    int rows = 0, blended = 0;
    for (int y = int(y0 - spacing * 0.3); y <= int(y0 + spacing * 0.3); ++y) {
        const int from = std::max(0, int(x0 - spacing));
        const double bg = s.Lum(from, y, 0);
        for (int x = from + 1; x < int(x0); ++x) {
            if (s.Lum(x, y, 0) < bg + 0.01) continue;
            // The tile's own value here, carried on from the two pixels further in.
            const double tile = std::max(bg + 0.05, 2 * s.Lum(x + 1, y, 0) - s.Lum(x + 2, y, 0));
            ++rows;
            blended += (s.Lum(x, y, 0) - bg) / (tile - bg) < 0.8;
            break;
        }
    }
    ASSERT_GE(rows, 10) << "the leftmost tile's edge was not found near (" << x0 << ", " << y0 << ")";
    EXPECT_GE(blended, rows / 2) << blended << " of " << rows << " edge pixels blend tile and background";
}

TEST_F(ScreenshotTest, LitLampIsBrighterThanUnlitAndItsGlowReachesBeyondIt) {
    auto& before = idle().probe["lamps"];
    auto& after = lit().probe["lamps"];
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(before.size(), after.size());
    bool sawSwitch = false;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i]["isLit"].get<bool>() || !after[i]["isLit"].get<bool>()) continue;
        sawSwitch = true;
        double x = after[i]["at"][0], y = after[i]["at"][1];
        double unlitLum = idle().Lum(x, y, 6), litLum = lit().Lum(x, y, 6);
        EXPECT_GT(litLum, unlitLum + 0.25) << "lit " << litLum << " unlit " << unlitLum;
        // Just above the bulb's outline there is background in both shots; the halo brightens it.
        double r = after[i]["radiusPx"];
        ASSERT_GT(r, 5);
        double haloY = y - r * 1.5;
        double haloLit = lit().Lum(x, haloY, 3), haloUnlit = idle().Lum(x, haloY, 3);
        EXPECT_GT(haloLit, haloUnlit + 0.04) << "no glow above the lamp: " << haloLit << " vs " << haloUnlit;
        RecordProperty("halo", std::to_string(haloLit) + " vs " + std::to_string(haloUnlit));
        // and it fades with distance.
        EXPECT_LT(lit().Lum(x, haloY - 120, 3), haloLit);
    }
    EXPECT_TRUE(sawSwitch) << "the swipe should have lit a lamp";
}

// The halo is drawn from a glow map that holds only the box of what glows and is read through
// a shift: misplaced, it would stand off to one side. Just beyond the bulb it brightens the
// picture alike to the left, to the right and above (below stands the lamp's foot).
TEST_F(ScreenshotTest, TheHaloIsCentredOnItsLamp) {
    auto& before = idle().probe["lamps"];
    auto& after = lit().probe["lamps"];
    ASSERT_EQ(before.size(), after.size());
    bool sawSwitch = false;
    for (size_t i = 0; i < after.size(); ++i) {
        if (before[i]["isLit"].get<bool>() || !after[i]["isLit"].get<bool>()) continue;
        sawSwitch = true;
        const double x = after[i]["at"][0], y = after[i]["at"][1], d = after[i]["radiusPx"].get<double>() * 1.5;
        auto gain = [&](double px, double py) { return lit().Lum(px, py, 3) - idle().Lum(px, py, 3); };
        const double left = gain(x - d, y), right = gain(x + d, y), up = gain(x, y - d);
        const double mean = (left + right + up) / 3;
        EXPECT_GT(mean, 0.05) << "no halo around the lamp at (" << x << ", " << y << ")";
        for (double g : {left, right, up})
            EXPECT_NEAR(g, mean, mean * 0.25) << "halo gain left " << left << ", right " << right << ", above " << up;
    }
    EXPECT_TRUE(sawSwitch) << "the swipe should have lit a lamp";
}

// A lit bulb keeps its palette colour and facets: few of its pixels burn out to white, and
// in greyscale it still stands clearly apart from the same bulb unlit.
TEST_F(ScreenshotTest, LitBulbsKeepTheirColourAndStandApartFromUnlitInGreyscale) {
    for (int i = 0; i < kPalettes; ++i) {
        const Shot& off = paletteIdle()[size_t(i)];
        const Shot& on = paletteLit()[size_t(i)];
        ASSERT_EQ(on.probe["palette"], i)
            << "seed " << kPaletteSeeds[size_t(i)] << " no longer starts on palette " << i;
        auto& before = off.probe["lamps"];
        auto& after = on.probe["lamps"];
        ASSERT_EQ(before.size(), after.size());
        bool sawSwitch = false;
        for (size_t k = 0; k < after.size(); ++k) {
            if (before[k]["isLit"].get<bool>() || !after[k]["isLit"].get<bool>()) continue;
            sawSwitch = true;
            double x = after[k]["at"][0], y = after[k]["at"][1], r = after[k]["radiusPx"];
            ASSERT_GT(r, 5);
            double share = on.NearWhiteShare(x, y, r * 0.9);
            EXPECT_LE(share, 0.25) << "palette " << i << ": " << share * 100 << " % of the lit bulb is near white";
            double litLum = on.Lum(x, y, int(r * 0.6)), unlitLum = off.Lum(x, y, int(r * 0.6));
            EXPECT_GT(litLum, unlitLum + 0.55) << "palette " << i << ": lit " << litLum << ", unlit " << unlitLum;
            RecordProperty("palette" + std::to_string(i),
                           "near white " + std::to_string(share) + ", lit " + std::to_string(litLum) + ", unlit " +
                               std::to_string(unlitLum));
            std::printf("palette %d: near white %.1f %%, lit %.3f, unlit %.3f\n", i, share * 100, litLum, unlitLum);
        }
        EXPECT_TRUE(sawSwitch) << "palette " << i << ": the swipe should have lit a lamp";
    }
}

TEST_F(ScreenshotTest, LabelsShowTheirTextInTheirColour) {
    const Shot& s = lit();  // the start screen's veil has gone
    bool found = false;
    for (auto& t : s.probe["texts"]) {
        if (t["name"] != "LevelText") continue;
        found = true;
        double x0 = t["box"][0], y0 = t["box"][1], x1 = t["box"][2], y1 = t["box"][3];
        ASSERT_GT(x1 - x0, 10);
        int text = 0, total = 0;
        for (int y = int(y0); y < int(y1); ++y)
            for (int x = int(x0); x < int(x1); ++x, ++total)
                if (s.Lum(x, y, 0) > 0.85) ++text;
        double share = double(text) / double(total);
        EXPECT_GT(share, 0.03) << "too few text-coloured pixels in the label";
        EXPECT_LT(share, 0.6) << "the label is a filled box, not glyphs";
        // Outside the label's rect, at the same height: no text colour.
        EXPECT_LT(s.Lum(x0 - 40, (y0 + y1) / 2, 2), 0.5);
    }
    EXPECT_TRUE(found);
}

}  // namespace
