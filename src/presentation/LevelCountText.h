#pragma once
// A label that states how many levels ship: its text is `format` with "{levels}" replaced
// by the number of level resources (Levels/Level1, Level2, ... without a gap), set as the
// label is shown so no frame shows the placeholder.
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

class LevelCountText : public engine::Component {
public:
    std::string format;
    engine::Ref<engine::Text> label;

    void OnEnable() override;
    // The number of shipped levels: the largest N with Levels/Level1..N all present.
    static int ShippedLevelCount();
    // `format` with each "{levels}" replaced by count.
    static std::string Fill(const std::string& format, int count);

    static void Reflect(engine::TypeBuilder<LevelCountText>& t);
};

}  // namespace lamplight
