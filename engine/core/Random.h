#pragma once
// One seedable generator for the whole engine, so a run with a seed repeats exactly.
#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    // Uniform float in [min, max], both ends possible.
    static float Range(float min, float max);
    // Uniform integer in [min, max), the upper end excluded; returns min when max <= min.
    static int Range(int min, int max);
    static float Value() { return Range(0.0f, 1.0f); }
    static std::mt19937_64& Generator();
};

}  // namespace engine
