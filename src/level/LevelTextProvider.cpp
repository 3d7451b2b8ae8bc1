/*
 * Builds a level resource on request from its text file. The name's suffix picks which part is
 * wanted, the rest locates the text, and the parsed level is then encoded as that part. The text
 * is read and parsed anew for each request.
 */
#include "level/LevelTextProvider.h"

#include <string>

#include "engine/core/Log.h"
#include "rules/LevelText.h"
#include "rules/Nrbf.h"

namespace lamplight {

std::optional<engine::Bytes> PackLevelResource(std::string_view name) {
    enum class Part { Level, Extras, Par };
    Part part = Part::Level;
    std::string_view base = name;
    // The suffix comes off before the lookup because all three names share one text:
    // "Levels/Level12-par" and "Levels/Level12" both lead to Level12.txt.
    if (base.ends_with("-extras")) {
        part = Part::Extras;
        base.remove_suffix(7);
    } else if (base.ends_with("-par")) {
        part = Part::Par;
        base.remove_suffix(4);
    }
    if (!base.starts_with("Levels/")) return std::nullopt;
    const auto where = engine::Resources::LookupBase(base);
    if (!where) return std::nullopt;
    const std::string path = *where + ".txt";
    const auto text = engine::ReadFile(path);
    if (!text) return std::nullopt;
    std::string error;
    const auto src =
        ParseLevelText(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()), path, &error);
    if (!src) {
        engine::Log::Error("Cannot read the level text: " + error);
        return std::nullopt;
    }
    switch (part) {
        case Part::Level:
            return WriteLevelNrbf(src->level);
        case Part::Extras: {
            // A level without extras yields no resource rather than an empty JSON document, so
            // absence is a normal answer here and is not logged.
            if (src->extras.empty()) return std::nullopt;
            const std::string json = WriteLevelExtrasJson(src->extras);
            return engine::Bytes(json.begin(), json.end());
        }
        case Part::Par: {
            // An unknown par is likewise absent, not written as 0.
            if (!src->moves) return std::nullopt;
            const std::string par = std::to_string(*src->moves) + "\n";
            return engine::Bytes(par.begin(), par.end());
        }
    }
    return std::nullopt;
}

void UseLevelTexts() { engine::Resources::SetProvider("Levels/", PackLevelResource); }

}  // namespace lamplight
