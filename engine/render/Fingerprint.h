#pragma once
// A 64-bit running hash of the exact inputs a frame hands the graphics device: two frames
// with equal fingerprints draw equal pictures, so the second need not be drawn. Bytes are
// taken as they are (a float's bits, not its value): any change at all tells.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace engine {

class Fingerprint {
public:
    void Bytes(const void* data, size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            Mix(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, n - i);
        Mix(tail ^ (uint64_t(n) << 56));
    }
    template <class T>
    void Value(const T& v) {
        Bytes(&v, sizeof v);
    }
    template <class T>
    void List(const std::vector<T>& v) {
        Value(v.size());
        if (!v.empty()) Bytes(v.data(), v.size() * sizeof(T));
    }
    uint64_t value() const { return h_; }
    void Reset() { h_ = kSeed; }

private:
    static constexpr uint64_t kSeed = 0x9e3779b97f4a7c15ULL;
    // One word in: multiply-xorshift keeps every input bit spread over the whole state.
    void Mix(uint64_t w) {
        h_ ^= w + 0x9e3779b97f4a7c15ULL + (h_ << 6) + (h_ >> 2);
        h_ *= 0xff51afd7ed558ccdULL;
        h_ ^= h_ >> 33;
    }
    uint64_t h_ = kSeed;
};

}  // namespace engine
