/*
 * Turns draws from one shared generator with a fixed default seed into floats and integers within
 * a range.
 */
#include "engine/core/Random.h"

namespace engine {

std::mt19937_64& Random::Generator() {
    static std::mt19937_64 gen(0x5eed);
    return gen;
}

void Random::Seed(uint64_t seed) { Generator().seed(seed); }

float Random::Range(float min, float max) {
    // 24 random bits mapped onto [0, 1] inclusive of both ends.
    uint64_t bits = Generator()() >> 40;
    float u = float(bits) / float((1u << 24) - 1);
    return min + (max - min) * u;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widening first keeps INT_MIN to INT_MAX from overflowing; for (-2, 3) the span is 5, giving
    // -2 to 2.
    uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t(Generator()() % span));
}

}  // namespace engine
