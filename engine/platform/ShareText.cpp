#include "engine/platform/ShareText.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace engine {
namespace {
std::function<void(const std::string&)>& Recorder() {
    static std::function<void(const std::string&)> r;
    return r;
}
}  // namespace

void SetShareRecorder(std::function<void(const std::string&)> recorder) { Recorder() = std::move(recorder); }

bool ShareText(const std::string& text) {
    if (Recorder()) {
        Recorder()(text);
        return true;
    }
#ifdef __EMSCRIPTEN__
    // Both calls are promises that may be refused (no user gesture, no permission); a refusal
    // leaves the text printed by the game as the fallback.
    return EM_ASM_INT(
               {
                   const t = UTF8ToString($0);
                   const nav = globalThis.navigator;
                   if (!nav) return 0;
                   if (nav.share && (!nav.canShare || nav.canShare({text : t}))) {
                       nav.share({text : t}).catch(function(){});
                       return 1;
                   }
                   if (nav.clipboard && nav.clipboard.writeText) {
                       nav.clipboard.writeText(t).catch(function(){});
                       return 1;
                   }
                   return 0;
               },
               text.c_str()) != 0;
#else
    return false;
#endif
}

}  // namespace engine
