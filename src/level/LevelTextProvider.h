#pragma once
// Level resources made from the level texts: the browser build ships assets/levels/LevelN.txt
// (a fraction of the size of the packed files) and packs each into the level file format
// when the game asks for it, so the game reads the same bytes as from a packed build.
#include <optional>
#include <string_view>

#include "engine/platform/Resources.h"

namespace lamplight {

// The resource "Levels/LevelN" (the level file), "Levels/LevelN-extras" (its companion JSON,
// when the level has figures or transformers) or "Levels/LevelN-par" (its par, when known),
// made from the text beside it (LevelN.txt under the resource folder). Nothing for another
// name, a missing text, or a text that does not parse (logged, with the reason).
std::optional<engine::Bytes> PackLevelResource(std::string_view name);

// Serves "Levels/" through PackLevelResource.
void UseLevelTexts();

}  // namespace lamplight
