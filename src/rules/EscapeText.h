#pragma once
// Text taken from a file, a store or the network, made safe to put in a log line, a message
// or a dump: it cannot end a line, move the cursor, send terminal escapes or reorder what a
// reader sees.
#include <string>
#include <string_view>

namespace lamplight {

// Printable UTF-8 stays as it is; every other byte is written as \xNN (two lowercase hex
// digits). Escaped are control bytes (below 0x20, and 0x7F), bytes that are not part of a
// well-formed UTF-8 sequence (overlong forms, surrogates, beyond U+10FFFF, cut short), and
// the bytes of code points that only steer text: C1 controls, zero-width and bidirectional
// format marks, line and paragraph separators, the byte-order mark and noncharacters.
// Escaping an escaped text changes nothing.
std::string EscapeText(std::string_view text);

}  // namespace lamplight
