#pragma once
// Level codes: a level written as a short URL-safe text that a link or a message can carry.
//
// A code is base64url (A-Z a-z 0-9 - _, no padding). Its first character is the format
// version, so a newer format is recognised before anything else is read. The rest is a bit
// stream, least significant bit first: width - 1 and height - 1 (4 bits each), then every
// grid element in file order (3 bits: 0 the empty element, 1 + the cell's kind), then an
// optional level number, then the companion's transformers, walkers, patrols and passengers
// (counts and coordinates, 4 bits a coordinate). The last four characters are a 24-bit
// checksum of everything before them. A 7 x 10 board takes about 45 characters.
#include <optional>
#include <string>
#include <string_view>

#include "rules/LevelText.h"

namespace lamplight {

inline constexpr int kShareCodeVersion = 1;
inline constexpr int kShareCodeMaxSide = 16;  // a coordinate takes 4 bits

// The code of a level, or nullopt with *error when it cannot be written as one (no grid, a
// side of more than 16 cells, a figure or transformer outside the board).
std::optional<std::string> EncodeShareCode(const LevelSource& level, std::string* error);

// The level a code holds (its moves unknown), or nullopt with a message for the player in
// *error: a character that does not belong, a code that is cut short or damaged, or one
// written by a newer version of the game. The message never repeats the code itself.
std::optional<LevelSource> DecodeShareCode(std::string_view code, std::string* error);

}  // namespace lamplight
