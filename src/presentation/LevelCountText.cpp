/*
 * Counts the level resources by probing for their names, then writes the count into a label's text
 * each time the component is enabled.
 */
#include "presentation/LevelCountText.h"

#include "engine/platform/Resources.h"

namespace lamplight {

namespace {
bool LevelExists(int n) { return engine::Resources::Exists("Levels/Level" + std::to_string(n)); }
}  // namespace

int LevelCountText::ShippedLevelCount() {
    if (!LevelExists(1)) return 0;
    // Doubling to a missing level, then halving the gap: a few dozen look-ups, not hundreds.
    int lo = 1, hi = 2;
    while (LevelExists(hi) && hi < (1 << 20)) lo = hi, hi *= 2;
    // Level lo exists and hi is the missing one above it, which holds only while the numbering has
    // no gap. With 300 levels, doubling stops at lo 256, hi 512; 384 is missing, so hi drops to
    // it, and so on down to lo 300.
    while (hi - lo > 1) {
        int mid = lo + (hi - lo) / 2;
        (LevelExists(mid) ? lo : hi) = mid;
    }
    return lo;
}

std::string LevelCountText::Fill(const std::string& format, int count) {
    static const std::string kKey = "{levels}";
    std::string out;
    size_t from = 0;
    // A format without the token skips the loop and comes back unchanged.
    for (size_t at; (at = format.find(kKey, from)) != std::string::npos; from = at + kKey.size())
        out.append(format, from, at - from).append(std::to_string(count));
    out.append(format, from);
    return out;
}

void LevelCountText::OnEnable() {
    engine::Text* t = label ? label.get() : gameObject().GetComponent<engine::Text>().get();
    if (t) t->text = Fill(format, ShippedLevelCount());
}

void LevelCountText::Reflect(engine::TypeBuilder<LevelCountText>& t) {
    t.field("format", &LevelCountText::format).field("label", &LevelCountText::label);
}

}  // namespace lamplight
