// Every screen of the game as the game program draws it (skipped without a display),
// measured: each text's contrast against what is behind it, the size of every control,
// and that no text or control lies over the board or over another one.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "AppSetup.h"
#include "ScreenShots.h"
#include "engine/storage/SaveStore.h"
#include "game/GameManager.h"

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

using shots::Rgb;
using shots::Shot;

struct Rect {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // image pixels, origin top left
    bool Overlaps(const Rect& o, double slack = 1) const {
        return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
    }
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    std::string Str() const {
        return "[" + std::to_string(int(x0)) + "," + std::to_string(int(y0)) + " .. " + std::to_string(int(x1)) + "," +
            std::to_string(int(y1)) + "]";
    }
};
Rect RectOf(const json& a) { return {a[0].get<double>(), a[1].get<double>(), a[2].get<double>(), a[3].get<double>()}; }

double Channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double Luminance(Rgb c) { return 0.2126 * Channel(c.r) + 0.7152 * Channel(c.g) + 0.0722 * Channel(c.b); }
double Contrast(double la, double lb) { return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05); }
double Distance(Rgb a, Rgb b) {
    return std::sqrt((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b));
}

// What a text measures on a shot: where its glyphs' pixels are, and their contrast with
// the pixels around them.
struct TextMeasure {
    int inkPixels = 0;
    Rect ink;             // bounding box of the glyph pixels
    double contrast = 0;  // glyph colour against the paper (the darkest tenth of its contrasts)
};

TextMeasure MeasureText(const Shot& s, const json& t) {
    TextMeasure m;
    // The box less an eighth on each side: text sits in its middle, and a round badge's
    // corners are not its paper.
    Rect box = RectOf(t["box"]);
    const double ix = (box.x1 - box.x0) * 0.125, iy = (box.y1 - box.y0) * 0.125;
    box = {box.x0 + ix, box.y0 + iy, box.x1 - ix, box.y1 - iy};
    int x0 = std::max(0, int(box.x0)), y0 = std::max(0, int(box.y0));
    int x1 = std::min(s.w, int(std::ceil(box.x1))), y1 = std::min(s.h, int(std::ceil(box.y1)));
    if (x1 - x0 < 3 || y1 - y0 < 3) return m;
    // Paper: the median colour of the box (glyphs cover well under half of it).
    std::vector<Rgb> all;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) all.push_back(s.At(x, y));
    Rgb paper;
    for (double Rgb::*c : {&Rgb::r, &Rgb::g, &Rgb::b}) {
        std::nth_element(all.begin(), all.begin() + long(all.size() / 2), all.end(),
                         [c](const Rgb& p, const Rgb& q) { return p.*c < q.*c; });
        paper.*c = all[all.size() / 2].*c;
    }
    const double a = t["face"][3].get<double>();
    const Rgb expect{t["face"][0].get<double>() * a + paper.r * (1 - a),
                     t["face"][1].get<double>() * a + paper.g * (1 - a),
                     t["face"][2].get<double>() * a + paper.b * (1 - a)};
    // Glyph pixels: those furthest from the paper toward the face colour (as drawn over
    // the paper, and dimmed alike by any veil over both).
    const Rgb axis{expect.r - paper.r, expect.g - paper.g, expect.b - paper.b};
    const double axis2 = axis.r * axis.r + axis.g * axis.g + axis.b * axis.b;
    const int W = x1 - x0, H = y1 - y0;
    std::vector<double> along(size_t(W * H), 0);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            Rgb c = s.At(x, y);
            double t = axis2 > 1e-6
                ? ((c.r - paper.r) * axis.r + (c.g - paper.g) * axis.g + (c.b - paper.b) * axis.b) / std::sqrt(axis2)
                : 0;
            // off the axis (another colour, an outline) does not count as glyph
            double off = std::sqrt(std::max(0.0, Distance(c, paper) * Distance(c, paper) - t * t));
            along[size_t((y - y0) * W + (x - x0))] = off < 0.5 * std::fabs(t) ? t : 0;
        }
    std::vector<double> sorted = along;
    std::sort(sorted.begin(), sorted.end());
    const double top = sorted[size_t(double(sorted.size() - 1) * 0.99)];
    std::vector<char> ink(size_t(W * H), 0);
    double inkLum = 0;
    m.ink = {1e9, 1e9, -1e9, -1e9};
    if (top > 0.05)
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                if (along[size_t((y - y0) * W + (x - x0))] < 0.75 * top) continue;
                ink[size_t((y - y0) * W + (x - x0))] = 1;
                ++m.inkPixels;
                inkLum += Luminance(s.At(x, y));
                m.ink = {std::min(m.ink.x0, double(x)), std::min(m.ink.y0, double(y)),
                         std::max(m.ink.x1, double(x + 1)), std::max(m.ink.y1, double(y + 1))};
            }
    if (m.inkPixels < 12) return m;
    inkLum /= m.inkPixels;
    // Paper: every pixel of the box more than 3 pixels from a glyph pixel (the glyphs'
    // anti-aliased edges are neither).
    std::vector<double> ratios;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            bool near = false;
            for (int dy = -3; dy <= 3 && !near; ++dy)
                for (int dx = -3; dx <= 3 && !near; ++dx) {
                    int xx = x + dx, yy = y + dy;
                    near = xx >= 0 && yy >= 0 && xx < W && yy < H && ink[size_t(yy * W + xx)];
                }
            if (!near) ratios.push_back(Contrast(inkLum, Luminance(s.At(x0 + x, y0 + y))));
        }
    if (ratios.size() < 12) return m;
    std::sort(ratios.begin(), ratios.end());
    m.contrast = ratios[ratios.size() / 10];
    return m;
}

struct ScreenCase {
    std::string name;
    std::string size;
    double at;
    std::string script;  // input before the shot
    bool overBoard;      // a window over the board: its texts may lie over the board
    std::string extra;   // more options: --data-dir-of NAME, --levels-of NAME, or the game's own
};

std::string Repeat(const std::string& line, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += line;
    return s;
}

// Opens the level editor from the level select screen and edits a 7 x 10 board with
// lamps, a wall, a missing tile and a transformer.
std::string EditorScript() {
    std::string s = "wait 2\npress 0.5 0.5\nrelease\nwait 1\ntap LevelsButton\nwait 0.3\ntap EditorButton\nwait 0.2\n";
    s += Repeat("tap Wider\n", 2) + Repeat("tap Taller\n", 3);
    for (const char* cell : {"Cell_3_5", "Cell_5_8", "Cell_1_2", "Cell_6_0"}) s += std::string("tap ") + cell + "\n";
    s += Repeat("tap Cell_2_7\n", 2) + Repeat("tap Cell_4_4\n", 3) + Repeat("tap Cell_0_9\n", 4);
    s += "tap TurnMode\ntap Cell_5_2\ntap TurnMode\nwait 0.5\n";
    return s;
}

class ScreenMeasureTest : public ::testing::Test {
public:
    static void TakeShots() {
        skip() = shots::CannotTakeShots();
        if (!skip().empty()) return;
        dir() = shots::ShotFolder("lamplight-screens");
        fs::create_directories(dir() / "one-level");
        fs::copy_file(fs::path(LAMPLIGHT_RESOURCE_DIR) / "Levels/Level1.bytes", dir() / "one-level/Level1.bytes");
        ResumeAt(225, dir() / "data-resumed");
        ResumeAt(225, dir() / "data-resumed-sideways");
        ResumeAt(7, dir() / "data-rewarded");  // the skip button shows from level 6 on
        // Boards small and large, played (the title gone, the play buttons showing) upright
        // at two phone sizes and sideways: the board is framed clear of every control.
        for (int level : {3, 11, 225})
            for (const char* size : {"720x1280", "390x844", "844x390"}) {
                const std::string name = "level" + std::to_string(level) + "-" + size;
                ResumeAt(level, dir() / ("data-" + name));
                framed().push_back(
                    {name, size, 4.5, "wait 2.5\npress 0.5 0.5\nrelease\n", false, "--data-dir-of " + name});
            }

        std::vector<ScreenCase> cases = {
            {"splash", "720x1280", 1.0, "", false, "--scene splash"},
            {"level1", "720x1280", 2.6, "", false, ""},
            {"level1-played", "720x1280", 4.0, "wait 2.5\nswipe left\n", false, ""},
            {"resumed", "720x1280", 3.0, "", false, "--data-dir-of resumed"},
            {"settings", "720x1280", 3.6, "wait 2.5\ntap SettingsButton\n", true, ""},
            {"rate-us", "720x1280", 8.0,
             ("wait 2.5\n" + Repeat("key N\n", 14) + "wait 1\nkey C\nwait 1.5\npress 0.5 0.5\nrelease\n").c_str(), true,
             ""},
            {"interstitial", "720x1280", 6.5, ("wait 2.5\n" + Repeat("key N\n", 15) + "wait 1\nkey C\n").c_str(), true,
             ""},
            {"rewarded", "720x1280", 19.5, "wait 2\npress 0.5 0.5\nrelease\nwait 15.5\ntap SkipButton\n", true,
             "--data-dir-of rewarded"},  // a first press takes the title away, as a player's would
            {"more-levels", "720x1280", 8.0, "wait 2.5\nswipe right\nwait 3\npress 0.5 0.5\nrelease\n", true,
             "--levels-of one-level"},
            {"sideways", "844x390", 3.0, "", false, ""},
            {"sideways-resumed", "844x390", 3.0, "", false, "--data-dir-of resumed-sideways"},
            {"editor", "720x1280", 5.5, EditorScript(), true, ""},
            {"editor-phone", "390x844", 5.5, EditorScript(), true, ""},
            {"editor-sideways", "844x390", 5.5, EditorScript(), true, ""},
            {"editor-saved", "720x1280", 6.0, EditorScript() + "tap Save\nwait 0.3\n", true, ""},
        };
        cases.insert(cases.end(), framed().begin(), framed().end());
        // Level 1 completed by its one swipe, its card in each of the seven palettes.
        for (int p = 0; p < 7; ++p)
            cases.push_back({"complete-palette-" + std::to_string(p), "720x1280", 4.3,
                             "wait 2.5\nswipe right\npalette " + std::to_string(p) + "\nwait 1.5\n", true, ""});
        std::string jobs;
        for (size_t i = 0; i < cases.size(); ++i) {
            const ScreenCase& c = cases[i];
            const std::string& name = c.name;
            const std::string& script = c.script;
            names().push_back(name);
            overBoard().push_back(c.overBoard);
            std::ofstream(dir() / (name + ".txt")) << script;
            std::string extra = c.extra;
            std::string dataDir = (dir() / ("data-" + name)).string();
            if (extra.rfind("--data-dir-of ", 0) == 0)
                dataDir = (dir() / ("data-" + extra.substr(14))).string(), extra = "";
            if (extra.rfind("--levels-of ", 0) == 0) extra = "--levels \"" + (dir() / extra.substr(12)).string() + "\"";
            jobs += shots::ShotCommand(dir() / (name + ".png"), dataDir,
                                       "--size " + c.size + " --at " + std::to_string(c.at) + " --script \"" +
                                           (dir() / (name + ".txt")).string() + "\" " + extra) +
                " || echo " + name + " >> \"" + (dir() / "failed").string() + "\" &\n";
            if (i % 4 == 3) jobs += "wait\n";  // a few at a time on a shared machine
        }
        jobs += "wait\n";
        std::ofstream(dir() / "run.sh") << jobs;
        int rc = std::system(("sh \"" + (dir() / "run.sh").string() + "\"").c_str());
        ASSERT_EQ(rc, 0);
        std::ifstream failed(dir() / "failed");
        std::string bad((std::istreambuf_iterator<char>(failed)), std::istreambuf_iterator<char>());
        if (!bad.empty() && !fs::exists(dir() / "level1.png")) {
            skip() = "the game program cannot open a GL context here";
            return;
        }
        ASSERT_TRUE(bad.empty()) << "screenshot runs failed: " << bad;
        for (const std::string& n : names()) {
            Shot s;
            s.name = n;
            shots::LoadShot(dir() / (n + ".png"), s);
            if (HasFatalFailure()) return;
            shots().push_back(std::move(s));
        }
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!dir().empty() && !std::getenv("LAMPLIGHT_KEEP_SHOTS")) fs::remove_all(dir(), ec);
    }

    // A data folder whose saved progress resumes the game at `level`, written by the game.
    static void ResumeAt(int level, const fs::path& data) {
        lamplight::app::AppOptions o;
        o.headless = true;
        o.scene = "main";
        o.dataDir = data.string();
        o.resourceDir = LAMPLIGHT_RESOURCE_DIR;
        {
            lamplight::app::Session session(o);
            std::string err;
            ASSERT_TRUE(session.Boot(&err)) << err;
            session.Frame(1.0 / 60);
            auto& gm = *lamplight::GameManager::Instance;
            gm.playerData.lastLevel = level;
            gm.SavePlayerData();
        }
        engine::SaveStore::ResetDefault();
    }
    static const Shot& Get(const std::string& name) {
        for (auto& s : shots())
            if (s.name == name) return s;
        ADD_FAILURE() << "no shot " << name;
        return shots().front();
    }
    static std::string& skip() {
        static std::string s;
        return s;
    }
    static fs::path& dir() {
        static fs::path p;
        return p;
    }
    static std::vector<std::string>& names() {
        static std::vector<std::string> v;
        return v;
    }
    static std::vector<bool>& overBoard() {
        static std::vector<bool> v;
        return v;
    }
    static std::vector<ScreenCase>& framed() {
        static std::vector<ScreenCase> v;
        return v;
    }
    static std::vector<Shot>& shots() {
        static std::vector<Shot> v;
        return v;
    }
};

void EveryTextStandsOutFromWhatIsBehindIt() {
    using T = ScreenMeasureTest;
    for (const Shot& s : T::shots()) {
        SCOPED_TRACE(s.name);
        const double shortSide = std::min(s.w, s.h);
        for (auto& t : s.probe["texts"]) {
            // Texts in the middle of a fade (the swipe hint's pulse) or behind a window are not measured.
            if (t["opacity"].get<double>() < 0.9 || t["covered"].get<bool>()) continue;
            TextMeasure m = MeasureText(s, t);
            std::string what = t["path"].get<std::string>() + " \"" + t["text"].get<std::string>() + "\"";
            ASSERT_GE(m.inkPixels, 12) << what << ": its glyphs were not found in " << RectOf(t["box"]).Str();
            // Large text (24 px at 720 px across the short side) needs 3:1, the rest 4.5:1.
            const bool large = t["pixelSize"].get<double>() * 720.0 / shortSide >= 24;
            EXPECT_GE(m.contrast, large ? 3.0 : 4.5) << what;
            ::testing::Test::RecordProperty(s.name + ":" + t["path"].get<std::string>(), std::to_string(m.contrast));
        }
    }
}

void EveryControlIsAtLeast44PointsOnA390PointPhone() {
    using T = ScreenMeasureTest;
    for (const Shot& s : T::shots()) {
        SCOPED_TRACE(s.name);
        const double minSide = 44.0 / 390.0 * std::min(s.w, s.h);
        for (auto& c : s.probe["controls"]) {
            Rect r = RectOf(c["box"]);
            EXPECT_GE(std::min(r.x1 - r.x0, r.y1 - r.y0), minSide - 0.5) << c["name"] << " " << r.Str();
        }
    }
}

void TextsAndControlsLieClearOfTheBoardAndOfEachOther() {
    using T = ScreenMeasureTest;
    for (size_t i = 0; i < T::shots().size(); ++i) {
        const Shot& s = T::shots()[i];
        SCOPED_TRACE(s.name);
        struct Item {
            std::string name, parent;
            Rect r;
            bool control;
        };
        std::vector<Item> items;
        for (auto& t : s.probe["texts"]) {
            if (t["opacity"].get<double>() < 0.9 || t["covered"].get<bool>()) continue;
            TextMeasure m = MeasureText(s, t);
            if (m.inkPixels < 12) continue;  // reported by the contrast check
            std::string path = t["path"];
            items.push_back({path, path.substr(0, path.find('/')), m.ink, false});
        }
        for (auto& c : s.probe["controls"])
            if (!c["covered"].get<bool>()) items.push_back({c["name"], "", RectOf(c["box"]), true});
        for (size_t a = 0; a < items.size(); ++a)
            for (size_t b = a + 1; b < items.size(); ++b) {
                const Item &p = items[a], &q = items[b];
                // A control's own label lies on it.
                if ((p.control && q.parent == p.name) || (q.control && p.parent == q.name)) continue;
                EXPECT_FALSE(p.r.Overlaps(q.r)) << p.name << " " << p.r.Str() << " and " << q.name << " " << q.r.Str();
            }
        if (T::overBoard()[i] || !s.probe.contains("board")) continue;
        Rect board = RectOf(s.probe["board"]);
        for (const Item& it : items)
            EXPECT_FALSE(it.r.Overlaps(board))
                << it.name << " " << it.r.Str() << " lies over the board " << board.Str();
    }
}

void TheLevelCompleteCardHoldsItsTextsAndEachPaletteIsShown() {
    using T = ScreenMeasureTest;
    std::vector<int> palettes;
    for (const Shot& s : T::shots()) {
        if (s.name.rfind("complete-palette-", 0) != 0) continue;
        SCOPED_TRACE(s.name);
        palettes.push_back(s.probe["palette"].get<int>());
        Rect card, label, done, tap;
        for (auto& t : s.probe["texts"]) {
            std::string p = t["path"];
            if (p == "Card/LevelLabel") label = MeasureText(s, t).ink;
            if (p == "Card/CompletedLabel") done = MeasureText(s, t).ink;
            if (p == "LevelComplete/TapHint") tap = MeasureText(s, t).ink;
        }
        ASSERT_FALSE(label.Empty() || done.Empty() || tap.Empty());
        // The card is the brush stroke: its colour runs from the label's left to its right.
        auto brushAt = [&](double x, double y) { return s.At(int(x), int(y)); };
        Rgb brush = brushAt(label.x0 - 30, (label.y0 + done.y1) / 2);
        for (double y : {label.y0 - 12, done.y1 + 12})
            for (double x : {label.x0 - 24, label.x1 + 24, done.x0 - 24, done.x1 + 24})
                EXPECT_LT(Distance(brushAt(x, y), brush), 0.08) << "the card does not reach (" << x << ", " << y << ")";
        EXPECT_TRUE(tap.y1 < label.y0 - 20 || tap.y0 > done.y1 + 20) << "\"Tap to continue\" lies on the card";
    }
    std::sort(palettes.begin(), palettes.end());
    EXPECT_EQ(palettes, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));
}

void AResumedLevelsTitleLiesAboveItsBoardUprightAndBesideItSideways() {
    using T = ScreenMeasureTest;
    for (const char* name : {"resumed", "sideways-resumed", "level1", "sideways"}) {
        const Shot& s = T::Get(name);
        SCOPED_TRACE(name);
        ASSERT_TRUE(s.probe.contains("board"));
        Rect board = RectOf(s.probe["board"]), title;
        for (auto& t : s.probe["texts"])
            if (t["path"] == "StartTitle/Title") title = MeasureText(s, t).ink;
        ASSERT_FALSE(title.Empty()) << "no title on the start screen";
        if (s.w < s.h) EXPECT_LT(title.y1, board.y0);
        else EXPECT_LT(title.x1, board.x0);
    }
}

// Sideways the play controls stand in columns at the sides: the board as drawn takes the
// middle and most of the height, small boards and large.
void SidewaysTheBoardTakesMostOfTheScreensHeight() {
    using T = ScreenMeasureTest;
    for (const auto& c : T::framed()) {
        const Shot& s = T::Get(c.name);
        if (s.w <= s.h) continue;
        SCOPED_TRACE(s.name);
        ASSERT_TRUE(s.probe.contains("board"));
        const Rect board = RectOf(s.probe["board"]);
        EXPECT_GE(board.y1 - board.y0, 0.45 * s.h) << "the board is drawn in " << board.Str();
        EXPECT_LT(std::fabs((board.x0 + board.x1) * 0.5 - s.w * 0.5), s.w * 0.1)
            << "the board is drawn off the middle in " << board.Str();
    }
}

// One run of the game program per screen serves every check.
TEST_F(ScreenMeasureTest, EveryScreenMeasuresUp) {
    TakeShots();
    if (HasFatalFailure()) return;
    if (!skip().empty()) GTEST_SKIP() << skip();
    {
        SCOPED_TRACE("EveryTextStandsOutFromWhatIsBehindIt");
        EveryTextStandsOutFromWhatIsBehindIt();
    }
    {
        SCOPED_TRACE("EveryControlIsAtLeast44PointsOnA390PointPhone");
        EveryControlIsAtLeast44PointsOnA390PointPhone();
    }
    {
        SCOPED_TRACE("TextsAndControlsLieClearOfTheBoardAndOfEachOther");
        TextsAndControlsLieClearOfTheBoardAndOfEachOther();
    }
    {
        SCOPED_TRACE("TheLevelCompleteCardHoldsItsTextsAndEachPaletteIsShown");
        TheLevelCompleteCardHoldsItsTextsAndEachPaletteIsShown();
    }
    {
        SCOPED_TRACE("AResumedLevelsTitleLiesAboveItsBoardUprightAndBesideItSideways");
        AResumedLevelsTitleLiesAboveItsBoardUprightAndBesideItSideways();
    }
    {
        SCOPED_TRACE("SidewaysTheBoardTakesMostOfTheScreensHeight");
        SidewaysTheBoardTakesMostOfTheScreensHeight();
    }
}

}  // namespace
