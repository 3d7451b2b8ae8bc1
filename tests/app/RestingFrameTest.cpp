// Frames left undrawn at rest: the game program, rendering every frame and skipping those
// equal to the last one drawn, stops presenting once a board with reduced motion settles,
// presents again on the frame after any change (a window, a palette, a move), and its
// screenshot equals the one drawn without skipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/ScreenShots.h"

namespace {

using nlohmann::json;
namespace fs = shots::fs;

// Level 1 solved with reduced motion switched on, so level 2 is on screen with nothing that
// moves by itself: no turning decor and no tutorial hint.
constexpr const char* kToRestingBoard =
    "wait 2.5\ntap SettingsButton\nwait 1\ntap ReduceMotionToggle\nwait 0.5\ntap Panel/Close\n"
    "wait 2\nswipe right\nwait 5\npress 0.5 0.5\nrelease\nwait 5\n";

struct Change {
    const char* name;
    const char* command;  // one script line that changes the picture
    bool rests;           // the picture settles afterwards (a lit lamp turns for as long as it is lit)
};
const Change kChanges[] = {
    {"settings window", "tap SettingsButton", true},
    {"palette with the window open", "palette 3", true},
    {"window closed", "tap Panel/Close", true},
    {"move that lights a lamp", "swipe up", false},
};
constexpr int kRestFrames = 90;

class RestingFrameTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (std::string why = shots::CannotTakeShots(); !why.empty()) {
            skip() = why;
            return;
        }
        dir() = shots::ShotFolder("lamplight-rest");
        std::string script = kToRestingBoard;
        // Each step: settled, kRestFrames frames later, two frames after the change.
        script += "dump " + Dump("settled").string() + "\nframes " + std::to_string(kRestFrames) + "\ndump " +
            Dump("rested").string() + "\n";
        for (size_t i = 0; i < std::size(kChanges); ++i) {
            const std::string n = std::to_string(i);
            script += std::string(kChanges[i].command) + "\nframes 2\ndump " + Dump("changed" + n).string() +
                "\nwait 4\ndump " + Dump("settled" + n).string() + "\nframes " + std::to_string(kRestFrames) +
                "\ndump " + Dump("rested" + n).string() + "\n";
        }
        std::ofstream(dir() / "script.txt") << script;
        std::ofstream(dir() / "rest.txt") << kToRestingBoard;
        const std::string size = "--size 360x640 ";
        ASSERT_EQ(std::system(shots::ShotCommand(dir() / "changes.png", dir() / "data1",
                                                 size + "--at 42 --skip-unchanged --script \"" +
                                                     (dir() / "script.txt").string() + "\"")
                                  .c_str()),
                  0);
        // The resting board a second after it settled, drawn with skipping and without.
        const std::string rest = size + "--at 17 --script \"" + (dir() / "rest.txt").string() + "\"";
        ASSERT_EQ(std::system(
                      shots::ShotCommand(dir() / "skipping.png", dir() / "data2", rest + " --skip-unchanged").c_str()),
                  0);
        ASSERT_EQ(std::system(shots::ShotCommand(dir() / "drawing.png", dir() / "data3", rest).c_str()), 0);
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!dir().empty()) fs::remove_all(dir(), ec);
    }
    void SetUp() override {
        if (!skip().empty()) GTEST_SKIP() << skip();
    }
    static fs::path Dump(const std::string& name) { return dir() / (name + ".json"); }
    static json Read(const std::string& name) {
        std::ifstream in(Dump(name));
        EXPECT_TRUE(in) << name;
        return in ? json::parse(in) : json::object();
    }
    static fs::path& dir() {
        static fs::path d;
        return d;
    }
    static std::string& skip() {
        static std::string s;
        return s;
    }
};

TEST_F(RestingFrameTest, ARestingBoardStopsPresentingAndAnyChangePresentsAgain) {
    json settled = Read("settled"), rested = Read("rested");
    ASSERT_TRUE(rested["reduceMotion"].get<bool>());
    ASSERT_EQ(rested["level"], 2) << "the script did not reach the second level";
    ASSERT_EQ(rested["frame"].get<long>() - settled["frame"].get<long>(), kRestFrames);
    EXPECT_EQ(rested["framesPresented"], settled["framesPresented"]) << "frames drawn at rest";
    for (size_t i = 0; i < std::size(kChanges); ++i) {
        SCOPED_TRACE(kChanges[i].name);
        const std::string n = std::to_string(i);
        json changed = Read("changed" + n), s = Read("settled" + n), r = Read("rested" + n);
        EXPECT_GT(changed["framesPresented"].get<long>(), rested["framesPresented"].get<long>())
            << "the change was not drawn within two frames";
        if (kChanges[i].rests) {
            EXPECT_EQ(r["framesPresented"], s["framesPresented"]) << "frames drawn at rest after the change";
        }
        rested = r;
    }
    EXPECT_EQ(rested["moves"], 1) << "the move was not made";
}

TEST_F(RestingFrameTest, TheKeptPictureIsTheOneThatWouldBeDrawn) {
    shots::Shot skipping, drawing;
    shots::LoadShot(dir() / "skipping.png", skipping);
    shots::LoadShot(dir() / "drawing.png", drawing);
    ASSERT_EQ(skipping.px.size(), drawing.px.size());
    // The capture without skipping draws only its last 0.6 s, so what the renderer eases
    // itself may sit a rounding step apart; a kept stale picture would differ by far more.
    size_t differing = 0;
    int worst = 0;
    for (size_t i = 0; i < skipping.px.size(); ++i) {
        const int d = std::abs(int(skipping.px[i]) - int(drawing.px[i]));
        differing += d > 0;
        worst = std::max(worst, d);
    }
    EXPECT_LE(worst, 2) << differing << " bytes differ from the picture drawn in full";
    EXPECT_LT(differing, skipping.px.size() / 1000) << "bytes differ from the picture drawn in full";
    // And it is a picture of the board, not a cleared screen.
    EXPECT_FALSE(skipping.probe["tiles"].empty());
    double spread = 0;
    for (int y = 0; y < skipping.h; y += 16)
        for (int x = 0; x < skipping.w; x += 16) spread = std::max(spread, skipping.Lum(x, y, 0));
    EXPECT_GT(spread, 0.5) << "no bright tile in the picture";
}

}  // namespace
