// Sound through the real main scene: the cues a move plays, the lamp's pitch, the quiet
// times (sound off, paused or hidden, an advert on screen), the shipped sounds themselves,
// and the Sound and Reduce motion switches.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/audio/Mixer.h"
#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Motions.h"
#include "engine/ui/Widgets.h"
#include "obstacles/TransformerBlock.h"
#include "presentation/Floater.h"
#include "presentation/Rotate.h"
#include "presentation/RotateR.h"
#include "presentation/SoundBoard.h"
#include "services/PlayerSettings.h"

namespace lamplight::testing {
namespace {

using engine::Mixer;

// Cue names in the order they were played. The history keeps growing until Mixer::ClearHistory(),
// so a test that wants only the cues of one step clears it first.
std::vector<std::string> Played() {
    std::vector<std::string> out;
    for (const auto& p : Mixer::History()) out.push_back(Mixer::Name(p.sound));
    return out;
}
// Keeps play order and gives an empty list when the cue never played, so check the size or the
// cue's presence before indexing or calling back().
std::vector<float> PitchesOf(const std::string& name) {
    std::vector<float> out;
    for (const auto& p : Mixer::History())
        if (Mixer::Name(p.sound) == name) out.push_back(p.pitch);
    return out;
}

class SoundTest : public GameTest {
protected:
    // Looked up in the current world on each call and dereferenced at once: it needs a booted
    // scene, and nothing is held over a Restart().
    PlayerSettings& settings() { return *world().FindObject("PlayerSettings")->GetComponent<PlayerSettings>(); }
    engine::Toggle& ToggleNamed(const std::string& name) {
        return *world().FindObject(name)->GetComponent<engine::Toggle>();
    }
};

// Three lamps: the first stop lights one, the second the other two.
constexpr const char* kRisingLevel =
    "o.o\n"
    "...\n"
    "P.o\n";

// The ball starts at (0,0). Right stops it at (1,0) beside the lamp at (2,0); up takes it to
// (1,2), between the lamps at (0,2) and (2,2). So one stop lights one lamp and the next lights
// two, which gives the cue list two lampOn entries in a row.
TEST_F(SoundTest, AMoveSlidesStopsAndSwitchesLampsPitchedByTheLitShare) {
    WriteLevel(1, kRisingLevel);
    WriteLevel(2, kRisingLevel);
    Boot();
    EXPECT_TRUE(Played().empty()) << "nothing plays before the player does anything";
    Swipe("right");
    EXPECT_EQ(Played(), (std::vector<std::string>{"slide", "stop", "lampOn"}));
    auto log = Mixer::History();
    EXPECT_LT(log[0].frame, log[1].frame) << "the slide sounds when the move starts";
    EXPECT_EQ(log[1].frame, log[2].frame) << "the lamp sounds with the stop";

    Swipe("up");  // stops below the two top lamps: the level is complete
    Seconds(1);
    EXPECT_EQ(
        Played(),
        (std::vector<std::string>{"slide", "stop", "lampOn", "slide", "stop", "lampOn", "lampOn", "levelComplete"}));
    // The three lamps bring the lit share to 1/3, 2/3 and 1. The last two light at the same stop
    // and still differ in pitch, so the share has to be counted lamp by lamp, not once per stop.
    auto pitches = PitchesOf("lampOn");
    ASSERT_EQ(pitches.size(), 3u);
    EXPECT_LT(pitches[0], pitches[1]);
    EXPECT_LT(pitches[1], pitches[2]) << "each lamp lit sounds higher than the one before";
    // The runner's dump lists them the same way.
    auto dump = Dump();
    EXPECT_EQ(dump["sounds"].get<std::vector<std::string>>(), Played());
    // Entry 2 of the log is the first lampOn, after slide and stop, so it pairs with pitches[0].
    EXPECT_FLOAT_EQ(dump["soundLog"][2]["pitch"].get<float>(), pitches[0]);
    // The history fills even though the device is silent, which lets these tests check sound
    // without any output.
    EXPECT_EQ(dump["sound"]["device"], "silent");
    auto& board = *SoundBoard::Instance;
    EXPECT_FLOAT_EQ(pitches[2], board.LampPitch(1.0f)) << "the last lamp of a board sounds the top of the scale";
    EXPECT_GT(board.LampPitch(1.0f), board.LampPitch(0.0f));
}

// The second lamp at (2,2) is never reached, so the board stays unfinished and the first lamp can
// be switched on and off again.
TEST_F(SoundTest, ALampSwitchedOffSoundsItsOwnSoundAndAShutSwipeIsSilent) {
    WriteLevel(1,
               "..o\n"
               "o..\n"
               ".P.\n");
    Boot();
    Swipe("left");  // stops at (0,0): lights (0,1)
    Swipe("down");  // no tile below: shut, nothing happens
    EXPECT_EQ(Played(), (std::vector<std::string>{"slide", "stop", "lampOn"}));
    // The ball runs to (2,0), which has no lamp next to it. It has to leave (0,0) and return,
    // because a lamp switches when the ball stops beside it.
    Swipe("right");
    Swipe("left");  // back at (0,0): (0,1) goes dark
    auto played = Played();
    ASSERT_FALSE(played.empty());
    EXPECT_EQ(played.back(), "lampOff");
    // With its only lit lamp dark again the board has 0 of 2 lit, so the pitch is the one for a
    // share of 0.
    EXPECT_EQ(PitchesOf("lampOff").back(), SoundBoard::Instance->LampPitch(0.0f));
}

TEST_F(SoundTest, ATransformerTurnAndATapOnAControlHaveTheirSounds) {
    Boot(true);
    gm().LoadLevel(42);  // a transformer in the middle of the board
    Seconds(1);
    auto transformers = world().FindObjectsOfType<TransformerBlock>();
    ASSERT_FALSE(transformers.empty());
    // Drops whatever loading the level may have played, so that the exact comparison below sees
    // the turn alone.
    Mixer::ClearHistory();
    transformers.front()->Rotate({1, 0});
    Seconds(1);
    EXPECT_EQ(Played(), (std::vector<std::string>{"turn"}));
    world().FindObject("SettingsButton")->GetComponent<engine::Button>()->Click();
    EXPECT_EQ(Played().back(), "tap");
}

TEST_F(SoundTest, NothingPlaysWhilePausedHiddenOrMutedOrWhileAnAdvertShows) {
    WriteLevel(1, kRisingLevel);
    for (int n = 16; n <= 17; ++n) WriteLevel(n, "P.o\n");
    Boot();
    // This reference is used again after LoadLevel(16), so loading a level has to leave the
    // scene's controls in place.
    auto& settingsButton = *world().FindObject("SettingsButton")->GetComponent<engine::Button>();

    session_->SetPaused(true);  // in the background, or the page hidden
    settingsButton.Click();
    Swipe("right");
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(player().myPos == (engine::Vec2{1, 0})) << "the game itself goes on";
    session_->SetPaused(false);
    settingsButton.Click();
    // Exactly one tap: the sounds asked for during the pause were dropped, not saved up for later.
    EXPECT_EQ(Played(), (std::vector<std::string>{"tap"}));

    // Sound off in the settings window: its own tap is the last sound heard.
    Mixer::ClearHistory();
    ToggleNamed("SoundToggle").Click();
    settingsButton.Click();
    // This stop lights the last two lamps and completes the level, so the silence covers the
    // game's own cues as well as the button's.
    Swipe("up");
    // The history was cleared before the toggle was clicked, so the click that turns sound off
    // must be silent too. Together with the tap expected when it is turned back on, this means the
    // new setting applies before the click's own sound is played.
    EXPECT_TRUE(Played().empty());
    ToggleNamed("SoundToggle").Click();
    EXPECT_EQ(Played(), (std::vector<std::string>{"tap"})) << "turning sound on is heard";

    // Completing level 16 shows an interstitial; the game keeps quiet while it shows.
    gm().LoadLevel(16);
    Seconds(1);
    Key(engine::Key::C);
    Seconds(1.1);
    // Without an advert on screen the silence below would prove nothing, so the test stops here if
    // none shows.
    ASSERT_TRUE(session_->ads()->state().interstitialShowing);
    Mixer::ClearHistory();
    settingsButton.Click();
    // Asks for a cue directly, without a control, so the quiet has to hold for any caller of Play
    // and not just for buttons.
    SoundBoard::Play(SoundBoard::kLevelComplete);
    Frames(2);
    EXPECT_TRUE(Played().empty());
    CloseAdverts();
    settingsButton.Click();
    EXPECT_EQ(Played(), (std::vector<std::string>{"tap"}));
}

TEST_F(SoundTest, TheSwitchesAreSavedAsPreferencesAndReadAtStartUp) {
    WriteLevel(1, kRisingLevel);
    Boot();
    EXPECT_TRUE(settings().soundOn);
    EXPECT_FALSE(settings().reduceMotion);
    EXPECT_TRUE(ToggleNamed("SoundToggle").isOn);
    EXPECT_FALSE(ToggleNamed("ReduceMotionToggle").isOn);
    // The defaults checked above therefore come from missing keys, not from stored values.
    EXPECT_FALSE(engine::Preferences::Default().HasKey("Sound")) << "nothing is written before a change";

    ToggleNamed("SoundToggle").Click();
    ToggleNamed("ReduceMotionToggle").Click();
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(engine::Preferences::Default().GetInt("Sound", -1), 0);
    EXPECT_EQ(engine::Preferences::Default().GetInt("ReduceMotion", -1), 1);
    EXPECT_TRUE(world().reduceMotion);
    EXPECT_FALSE(engine::SaveStore::Default().Exists("Vibrate")) << "the vibration setting is not touched";

    Restart();
    EXPECT_FALSE(settings().soundOn);
    EXPECT_TRUE(settings().reduceMotion);
    EXPECT_FALSE(ToggleNamed("SoundToggle").isOn);
    EXPECT_TRUE(ToggleNamed("ReduceMotionToggle").isOn);
    // The saved preference has to reach the world's flag at start-up, not only the toggle's
    // picture.
    EXPECT_TRUE(world().reduceMotion);
    Swipe("right");
    EXPECT_TRUE(Played().empty()) << "sound stays off in the next run";
    EXPECT_TRUE(gm().vibrate);
}

TEST_F(SoundTest, TheShippedSoundsAreShortQuietAndFreeOfClicks) {
    Boot(true);
    auto& board = *SoundBoard::Instance;
    const auto dir = std::filesystem::path(LAMPLIGHT_BINARY_DIR) / "sounds";
    std::filesystem::create_directories(dir);
    for (const char* cue : SoundBoard::kCueNames) {
        SCOPED_TRACE(cue);
        const int id = Mixer::Find(cue);
        ASSERT_GE(id, 0) << "every cue has a sound";
        const auto& s = Mixer::Samples(id);
        const int rate = Mixer::SampleRate(id);
        ASSERT_EQ(rate, board.sampleRate);
        ASSERT_FALSE(s.empty());
        // The cast keeps the division from being done in whole numbers, which would round a sound
        // of 1.9 seconds down to 1 and let it pass.
        EXPECT_LE(double(s.size()) / rate, 1.2) << "effects are short";
        float peak = 0, jump = 0;
        for (size_t i = 0; i < s.size(); ++i) {
            peak = std::max(peak, std::fabs(s[i]));
            if (i) jump = std::max(jump, std::fabs(s[i] - s[i - 1]));
        }
        EXPECT_GT(peak, 0.05f) << "audible";
        // The samples are stored before the master volume, so the limit applies to the product.
        EXPECT_LE(peak * board.masterVolume, 0.35f) << "mixed quietly";
        // A click is a jump from or to silence: the ends are silent and the first and last
        // 2 ms rise and fall smoothly.
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
        auto recipe = std::find_if(board.sounds.begin(), board.sounds.end(), [&](auto& r) { return r.name == cue; });
        ASSERT_NE(recipe, board.sounds.end());
        // Number of samples in 2 ms, rounded down: a rate of 44100 would give 88.
        const size_t edge = size_t(rate / 500);
        const float level = 1.8f * recipe->volume;  // filtered noise may overshoot its volume a little
        for (size_t i = 0; i < edge; ++i) {
            // A straight line from near zero up to the full level. With 88 edge samples and a
            // volume of 0.5 the level is 0.9, so sample 0 may reach about 0.010, sample 43 0.45
            // and sample 87 0.9. The same limit is applied from the end backwards.
            const float ramp = level * float(i + 1) / float(edge);
            EXPECT_LE(std::fabs(s[i]), ramp) << "rises too fast at sample " << i;
            EXPECT_LE(std::fabs(s[s.size() - 1 - i]), ramp) << "falls too fast at sample -" << i;
        }
        std::string err;
        // The EXPECT checks above do not end the test, so a cue that fails the ramp is still
        // written out and can be listened to. A failed ASSERT leaves no file for that cue or for
        // those after it.
        EXPECT_TRUE(engine::WriteWav((dir / (std::string(cue) + ".wav")).string(), s, rate, &err)) << err;
    }
}

// Checks that reduced motion changes the look and not the play. Play() runs the same keys with the
// switch on or off and returns a Trace, and two traces can be compared whole. A second test
// measures the decor, the camera and the shockwave directly.
class ReduceMotionTest : public SoundTest {
protected:
    // One scripted session over two levels, recorded frame by frame: what the game decides
    // (positions, flags, lamps, shockwave), never how it looks.
    struct Trace {
        // One formatted line per recorded frame, so a mismatch shows the frame number and the
        // values that differ.
        std::vector<std::string> frames;
        std::vector<std::string> log;
        std::vector<std::string> sounds;
    };
    Trace Play(bool reduce) {
        WriteLevel(1, kRisingLevel);
        WriteLevel(2,
                   "P..o\n"
                   "....\n"
                   "o..o\n");
        WriteLevel(3, kRisingLevel);
        Boot();
        // Clicked before the log and the sound history are cleared, so the switch's own traces do
        // not count as a difference. The click steps no frame either, which keeps the frame
        // numbers of both runs aligned.
        if (reduce) ToggleNamed("ReduceMotionToggle").Click();
        engine::Log::ClearCapture();
        Mixer::ClearHistory();
        Trace tr;
        auto record = [&] {
            const auto& p = player();
            char line[256];
            // The frame number is part of the line, so an event that comes even one frame late
            // makes the traces differ. World positions are compared to four decimals.
            std::snprintf(line, sizeof line, "%ld L%d move%d mid%d (%g,%g) pos(%.4f,%.4f,%.4f) lit%d shock%d",
                          world().time.frameCount, gm().currentLevelNum, int(gm().canMove), int(p.midMove), p.myPos.x,
                          p.myPos.y, p.gameObject().position().x, p.gameObject().position().y,
                          p.gameObject().position().z, LitCount(), Shocked());
            tr.frames.push_back(line);
        };
        using engine::Key;
        // Count stands for the press that ends the level-complete screen.
        const Key steps[] = {Key::Right, Key::Up, Key::Count, Key::Down, Key::Right, Key::Up, Key::Left};
        // Right and Up complete level 1. On level 2 the ball starts at (0,2): Down stops it at
        // (0,1) above one lamp, and Right takes it to (3,1) between the other two.
        for (Key k : steps) {
            if (k == Key::Count) {
                for (int i = 0; i < 90; ++i) Frames(1), record();
                Press();
                for (int i = 0; i < 90; ++i) Frames(1), record();
                continue;
            }
            // Queued directly, since the Swipe helper steps frames by itself and those would be
            // missing from the trace.
            world().inputQueue.key(k);
            for (int i = 0; i < 150; ++i) Frames(1), record();
        }
        for (const auto& l : engine::Log::Captured()) tr.log.push_back(l.text);
        tr.sounds = Played();
        return tr;
    }
    int Shocked() {
        int n = 0;
        // Present() is tested first so that didShockwave is not read through an entry whose block
        // is gone.
        for (auto& b : GameManager::currentLevelBlocks) n += engine::Present(b) && b->didShockwave;
        return n;
    }
};

TEST_F(ReduceMotionTest, TheGamesTimingsAndEventsAreTheSameWithReducedMotion) {
    const Trace plain = Play(false);
    // Both runs must begin from the same state, since saved progress, preferences and the frame
    // count would all show up in the second trace.
    TearDown();
    SetUp();
    const Trace reduced = Play(true);
    // Two empty traces would compare equal.
    ASSERT_FALSE(plain.frames.empty());
    EXPECT_EQ(plain.frames, reduced.frames);
    EXPECT_EQ(plain.log, reduced.log);
    EXPECT_EQ(plain.sounds, reduced.sounds);
    EXPECT_NE(std::find(plain.log.begin(), plain.log.end(), "Level Complete!"), plain.log.end())
        << "the run completed a level";
}

TEST_F(ReduceMotionTest, DecorHoldsStillTheCameraCutsAndTheShockwaveDoesNotMove) {
    WriteLevel(1, kRisingLevel);
    WriteLevel(2,
               ".......\n"
               "P.....o\n");
    Boot(false);
    // Seven numbers per piece, always in the same order of component types, so two calls can be
    // compared element by element.
    auto decorPose = [&] {
        std::vector<float> out;  // position and rotation of every moving decor piece
        auto add = [&](engine::GameObject& go) {
            const engine::Vec3 p = go.position();
            const engine::Quat q = go.rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
        };
        for (auto& c : world().FindObjectsOfType<Floater>()) add(c->gameObject());
        for (auto& c : world().FindObjectsOfType<Rotate>()) add(c->gameObject());
        for (auto& c : world().FindObjectsOfType<RotateR>()) add(c->gameObject());
        return out;
    };
    auto camPos = [&] { return world().mainCamera()->gameObject().position(); };
    // Counts the frames in which the camera moved while the next level is framed.
    auto cameraMoves = [&] {
        // The starting position is read after the load. A cut made inside LoadLevel counts as 0
        // moves and one made in a following frame as 1, while easing counts once for each frame it
        // lasts.
        gm().LoadLevel(2);
        int moved = 0;
        engine::Vec3 last = camPos();
        for (int i = 0; i < 120; ++i) {
            Frames(1);
            if ((camPos() - last).length() > 1e-5f) ++moved;
            last = camPos();
        }
        return moved;
    };
    // Fires the shockwave on the tile at (0,0), which both levels have, and reads how far its
    // motion has lifted it six frames later.
    auto shockLift = [&] {
        auto b = GameManager::GetBlock({0, 0});
        b->anim->SetTrigger("Trigger");
        Frames(6);
        return engine::AdvanceMotion3D(*b->anim, world().time.time, 0).offset.y;
    };

    Seconds(0.5);
    auto before = decorPose();
    // 7 numbers for each of at least three pieces, 21 in all.
    ASSERT_GE(before.size(), 7u * 3) << "the scene has decor";
    Seconds(0.5);
    EXPECT_NE(before, decorPose()) << "decor moves by default";
    EXPECT_GT(shockLift(), 0.01f);
    EXPECT_GT(cameraMoves(), 3) << "the camera eases by default";

    ToggleNamed("ReduceMotionToggle").Click();
    // cameraMoves() left the wide level 2 on screen. Going back to the 3 by 3 board makes the next
    // call reframe again; otherwise the camera would have no reason to move and the last check
    // would pass for nothing.
    gm().LoadLevel(1);
    Seconds(0.5);
    before = decorPose();
    Seconds(0.5);
    // Compared exactly, with no tolerance: the decor has to stand still, not just move less.
    EXPECT_EQ(before, decorPose());
    EXPECT_EQ(shockLift(), 0.0f);
    EXPECT_LE(cameraMoves(), 1) << "one cut to the new framing";
}

}  // namespace
}  // namespace lamplight::testing
