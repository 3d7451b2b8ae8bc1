// Feeds arbitrary bytes to the level file reader. A decoded level must also survive a trip
// through the writer and back unchanged.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "rules/Nrbf.h"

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
    auto result = lamplight::ReadLevelNrbf(std::span(data, size));
    if (result.outcome != lamplight::NrbfOutcome::Ok) return 0;
    auto again = lamplight::ReadLevelNrbf(lamplight::WriteLevelNrbf(*result.level));
    if (again.outcome != lamplight::NrbfOutcome::Ok || !SameLevel(*result.level, *again.level)) std::abort();
    return 0;
}
