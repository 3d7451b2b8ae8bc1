// Synthesis of a sound recipe: length, pitch, envelope ends, and recipes that are refused.
#include <gtest/gtest.h>

#include <cmath>

#include "presentation/SoundSynth.h"

namespace lamplight {
namespace {

// Zero crossings upward per second: the frequency of a pure tone.
double Frequency(const std::vector<float>& s, size_t from, size_t to, int rate) {
    int ups = 0;
    for (size_t i = from + 1; i < to; ++i) ups += s[i - 1] < 0 && s[i] >= 0;
    return ups * double(rate) / double(to - from);
}

TEST(SoundSynthTest, AToneHasItsPitchLengthAndSilentEnds) {
    SoundRecipe r;
    r.frequency = 440;
    r.duration = 0.5f;
    r.decay = 1.0f;
    const int rate = 22050;
    auto s = SynthesizeSound(r, rate);
    ASSERT_EQ(s.size(), size_t(0.5 * rate) + 1);
    EXPECT_NEAR(Frequency(s, 0, s.size() / 2, rate), 440, 10);
    EXPECT_EQ(s.front(), 0.0f);
    EXPECT_LT(std::fabs(s.back()), 1e-4f);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    EXPECT_NEAR(peak, r.volume, 0.05f);

    // A glide ends where it says; an arpeggio lasts its notes' spacing longer and climbs.
    r.frequencyEnd = 880;
    s = SynthesizeSound(r, rate);
    EXPECT_GT(Frequency(s, s.size() * 3 / 4, s.size(), rate), 700);
    r.frequencyEnd = 0;
    r.notes = {0, 12};
    r.noteSpacing = 0.25f;
    s = SynthesizeSound(r, rate);
    EXPECT_EQ(s.size(), size_t(0.75 * rate) + 1);

    // Noise is the same every time for the same seed.
    r.wave = "noise";
    r.notes.clear();
    EXPECT_EQ(SynthesizeSound(r, rate, 3), SynthesizeSound(r, rate, 3));
    EXPECT_NE(SynthesizeSound(r, rate, 3), SynthesizeSound(r, rate, 4));
}

TEST(SoundSynthTest, RecipesWithImpossibleValuesAreRefusedWithAReason) {
    struct Case {
        const char* what;
        void (*change)(SoundRecipe&);
        const char* reason;
    };
    const Case cases[] = {
        {"unknown wave", [](SoundRecipe& r) { r.wave = "square"; }, "wave"},
        {"no duration", [](SoundRecipe& r) { r.duration = 0; }, "duration"},
        {"endless", [](SoundRecipe& r) { r.duration = 60; }, "duration"},
        {"no pitch", [](SoundRecipe& r) { r.frequency = 0; }, "frequency"},
        {"negative glide", [](SoundRecipe& r) { r.frequencyEnd = -1; }, "frequencyEnd"},
        {"no decay", [](SoundRecipe& r) { r.decay = 0; }, "decay"},
        {"too loud", [](SoundRecipe& r) { r.volume = 2; }, "volume"},
        {"not a number", [](SoundRecipe& r) { r.volume = std::nanf(""); }, "volume"},
    };
    EXPECT_EQ(CheckSoundRecipe(SoundRecipe{}), "");
    for (const auto& c : cases) {
        SoundRecipe r;
        c.change(r);
        EXPECT_NE(CheckSoundRecipe(r).find(c.reason), std::string::npos) << c.what;
        EXPECT_TRUE(SynthesizeSound(r, 22050).empty()) << c.what;
    }
}

}  // namespace
}  // namespace lamplight
