// The mixer: what reaches the device, the holds that keep it quiet, the history the
// runner's dump lists, and the WAV writer.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "engine/audio/Mixer.h"

namespace engine {
namespace {

// Kept apart from the device because the mixer owns the device and may destroy it; the log can
// still be read afterwards.
struct DeviceLog {
    std::vector<std::pair<int, float>> plays;  // buffer, pitch
    std::vector<size_t> uploads;               // sample counts
    int stops = 0, releases = 0;
};

class RecordingDevice final : public AudioDevice {
public:
    explicit RecordingDevice(DeviceLog& log) : log_(log) {}
    // The buffer number is the position in the upload list, so numbers run 0, 1, 2 and a released
    // one is not given out again. That lets a test tell a redefined sound from its first upload.
    int Upload(const std::vector<float>& s, int) override {
        log_.uploads.push_back(s.size());
        return int(log_.uploads.size() - 1);
    }
    void Release(int) override { ++log_.releases; }
    void Play(int buffer, float, float pitch) override { log_.plays.push_back({buffer, pitch}); }
    void StopAll() override { ++log_.stops; }
    const char* name() const override { return "recording"; }

private:
    DeviceLog& log_;
};

class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The mixer's state is static and would carry over from one test to the next, so it is
        // reset on both sides of each.
        Mixer::Reset();
        Mixer::Install(std::make_unique<RecordingDevice>(log));
    }
    // The device holds a reference to a log in this fixture, so it has to go before the fixture's
    // members do.
    void TearDown() override { Mixer::Reset(); }
    DeviceLog log, second;  // the fixture outlives the devices installed on them
};

TEST_F(MixerTest, SoundsDefinedByNameReachTheDeviceAndARedefinitionReplacesThem) {
    const int a = Mixer::Define("a", std::vector<float>(10, 0.1f), 22050);
    const int b = Mixer::Define("b", std::vector<float>(20, 0.1f), 22050);
    EXPECT_EQ(Mixer::Find("b"), b);
    EXPECT_EQ(Mixer::Find("missing"), -1);
    EXPECT_EQ(Mixer::Define("a", std::vector<float>(30, 0.1f), 22050), a) << "same name, same handle";
    // The first "a" went to buffer 0 and "b" to buffer 1. Redefining "a" releases one buffer and
    // uploads to number 2, while the handle callers hold stays the same.
    EXPECT_EQ(log.releases, 1);
    EXPECT_EQ(Mixer::Samples(a).size(), 30u);
    EXPECT_TRUE(Mixer::Play(a, 1, 1.5f));
    // Handles outside the defined range, such as the -1 that Find gives for a missing name, are
    // refused and leave no play in the device's log.
    EXPECT_FALSE(Mixer::Play(-1));
    EXPECT_FALSE(Mixer::Play(99));
    ASSERT_EQ(log.plays.size(), 1u);
    EXPECT_EQ(log.plays[0], (std::pair<int, float>{2, 1.5f})) << "the redefined buffer plays";

    // A new device gets every sound uploaded again.
    Mixer::Install(std::make_unique<RecordingDevice>(second));
    // Uploads follow handle order and use the current samples: 30 for the redefined "a", then 20
    // for "b". The first ten-sample version is not sent.
    EXPECT_EQ(second.uploads, (std::vector<size_t>{30, 20}));
    EXPECT_EQ(log.stops, 1) << "the old device was silenced";
}

TEST_F(MixerTest, AnyHoldDropsPlaysAndSilencesWhatSoundsOnce) {
    const int a = Mixer::Define("a", std::vector<float>(10, 0.1f), 22050);
    Mixer::SetHold(Mixer::kPaused, true);
    Mixer::SetHold(Mixer::kAdvert, true);
    // The second hold finds the mixer already quiet and causes no further stop.
    EXPECT_EQ(log.stops, 1) << "stopped when the first hold began";
    EXPECT_FALSE(Mixer::Play(a));
    Mixer::SetHold(Mixer::kPaused, false);
    EXPECT_FALSE(Mixer::Play(a)) << "the advert still holds";
    EXPECT_TRUE(Mixer::holding(Mixer::kAdvert));
    Mixer::SetHold(Mixer::kAdvert, false);
    EXPECT_TRUE(Mixer::Play(a));
    EXPECT_EQ(log.plays.size(), 1u);
    EXPECT_EQ(Mixer::History().size(), 1u) << "dropped plays are not in the history";
}

TEST_F(MixerTest, HistoryKeepsTheLastPlaysInOrderWithGainAndFrame) {
    const int a = Mixer::Define("a", {0.f}, 22050), b = Mixer::Define("b", {0.f}, 22050);
    Mixer::SetMasterVolume(0.5f);
    // Five plays more than the history holds, so frames 0 to 4 fall out and the front entry is
    // frame 5.
    const size_t n = Mixer::kHistory + 5;
    for (size_t i = 0; i < n; ++i) {
        Mixer::SetFrame(int64_t(i));
        Mixer::Play(i % 2 ? b : a, 0.8f, 1.0f);
    }
    auto h = Mixer::History();
    ASSERT_EQ(h.size(), Mixer::kHistory);
    // The count covers the plays that fell out of the history as well.
    EXPECT_EQ(Mixer::playedCount(), n);
    EXPECT_EQ(h.front().frame, 5) << "the oldest entries made room";
    EXPECT_EQ(h.back().frame, int64_t(n - 1));
    EXPECT_EQ(h.back().sound, (n - 1) % 2 ? b : a);
    EXPECT_FLOAT_EQ(h.back().gain, 0.4f) << "gain times the master volume";
    Mixer::ClearHistory();
    EXPECT_TRUE(Mixer::History().empty());
}

TEST(WavTest, WritesA16BitMonoFileAndReportsAnUnwritablePath) {
    const std::string path = ::testing::TempDir() + "/mixer-test.wav";
    std::string err;
    ASSERT_TRUE(WriteWav(path, {0.0f, 1.0f, -1.0f, 2.0f}, 22050, &err)) << err;
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), {});
    // A 44-byte header, then four samples of two bytes each.
    ASSERT_EQ(bytes.size(), 44u + 8u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    // WAV numbers are stored low byte first, so the second byte is shifted up by eight bits.
    auto u16 = [&](size_t at) { return int(bytes[at] | (bytes[at + 1] << 8)); };
    // The cast brings back the sign: the unsigned value 32769 becomes -32767.
    auto s16 = [&](size_t at) { return int16_t(u16(at)); };
    EXPECT_EQ(u16(22), 1) << "mono";
    EXPECT_EQ(u16(24) | (u16(26) << 16), 22050);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(s16(44), 0);
    EXPECT_EQ(s16(46), 32767);
    // Both signs scale by 32767, so -1 gives -32767 and not the lowest 16-bit value, -32768.
    EXPECT_EQ(s16(48), -32767);
    EXPECT_EQ(s16(50), 32767) << "out-of-range samples are clipped";
    std::remove(path.c_str());
    EXPECT_FALSE(WriteWav("/nonexistent-dir/x.wav", {0.0f}, 22050, &err));
    EXPECT_NE(err.find("/nonexistent-dir/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace engine
