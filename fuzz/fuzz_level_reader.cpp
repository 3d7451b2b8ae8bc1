// Feeds arbitrary bytes to the level file reader. The shortcut for the writer's own layout
// must agree with the general reader on every input it accepts, and a decoded level must
// survive a trip through the writer and back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/Nrbf.h"
#include "rules/NrbfRecords.h"

namespace {
bool SameLevel(const lamplight::LevelData& a, const lamplight::LevelData& b) {
    if (a.levelNum != b.levelNum || bool(a.levelLayout) != bool(b.levelLayout)) return false;
    if (!a.levelLayout) return a.width == b.width && a.height == b.height;
    const auto &ga = *a.levelLayout, &gb = *b.levelLayout;
    if (ga.width() != gb.width() || ga.height() != gb.height()) return false;
    for (size_t i = 0; i < ga.elements().size(); ++i) {
        const auto &ea = ga.elements()[i], &eb = gb.elements()[i];
        if (bool(ea) != bool(eb) || (ea && ea->myType != eb->myType)) return false;
    }
    return true;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span bytes(data, size);
    auto general = lamplight::ReadLevelNrbfGeneral(bytes);
    lamplight::NrbfReadResult layout;
    if (lamplight::nrbf::ReadWriterLayout(bytes, layout)) {
        if (layout.outcome != lamplight::NrbfOutcome::Ok || general.outcome != lamplight::NrbfOutcome::Ok ||
            !SameLevel(*layout.level, *general.level) || layout.level->width != general.level->width ||
            layout.level->height != general.level->height)
            std::abort();
    }
    if (general.outcome != lamplight::NrbfOutcome::Ok) return 0;
    auto again = lamplight::ReadLevelNrbf(lamplight::WriteLevelNrbf(*general.level));
    if (again.outcome != lamplight::NrbfOutcome::Ok || !SameLevel(*general.level, *again.level)) std::abort();
    return 0;
}
