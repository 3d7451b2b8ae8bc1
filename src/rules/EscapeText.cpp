#include "rules/EscapeText.h"

#include <cstdint>

namespace lamplight {
namespace {

// Code points that are well-formed but steer or hide text instead of showing it.
bool Steers(uint32_t cp) {
    return (cp >= 0x80 && cp <= 0x9F)         // C1 controls (0x9B starts a terminal sequence)
        || cp == 0x061C                       // Arabic letter mark
        || (cp >= 0x200B && cp <= 0x200F)     // zero-width spaces and joiners, LRM, RLM
        || (cp >= 0x2028 && cp <= 0x202E)     // line and paragraph separators, bidi embeddings
        || (cp >= 0x2060 && cp <= 0x206F)     // word joiner, bidi isolates, invisible operators
        || cp == 0xFEFF                       // byte-order mark
        || (cp >= 0xFFF9 && cp <= 0xFFFB)     // interlinear annotation
        || (cp & 0xFFFE) == 0xFFFE            // noncharacters at the end of each plane
        || (cp >= 0xFDD0 && cp <= 0xFDEF)     // noncharacters
        || (cp >= 0xE0000 && cp <= 0xE007F);  // tag characters
}

// Length of the well-formed UTF-8 sequence at s[i] of two to four bytes, and its code point;
// 0 when the bytes there are not one.
size_t Sequence(std::string_view s, size_t i, uint32_t& cp) {
    const auto at = [&](size_t k) { return uint8_t(s[i + k]); };
    const uint8_t b = at(0);
    size_t n = 0;
    uint8_t lo = 0x80, hi = 0xBF;  // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF) n = 2, cp = b & 0x1F;
    else if (b >= 0xE0 && b <= 0xEF) n = 3, cp = b & 0x0F, lo = b == 0xE0 ? 0xA0 : 0x80, hi = b == 0xED ? 0x9F : 0xBF;
    else if (b >= 0xF0 && b <= 0xF4) n = 4, cp = b & 0x07, lo = b == 0xF0 ? 0x90 : 0x80, hi = b == 0xF4 ? 0x8F : 0xBF;
    else return 0;
    if (s.size() - i < n) return 0;
    for (size_t k = 1; k < n; ++k) {
        const uint8_t c = at(k);
        if (k == 1 ? (c < lo || c > hi) : (c < 0x80 || c > 0xBF)) return 0;
        cp = cp << 6 | (c & 0x3F);
    }
    return n;
}

void Escape(std::string& out, uint8_t b) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const uint8_t b = uint8_t(text[i]);
        if (b >= 0x20 && b < 0x7F) {
            out += char(b);
            ++i;
            continue;
        }
        uint32_t cp = 0;
        const size_t n = b >= 0x80 ? Sequence(text, i, cp) : 0;
        if (n == 0) {
            Escape(out, b);
            ++i;
        } else if (Steers(cp)) {
            for (size_t k = 0; k < n; ++k) Escape(out, uint8_t(text[i + k]));
            i += n;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

}  // namespace lamplight
