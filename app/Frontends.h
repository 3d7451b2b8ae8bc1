#pragma once
// The front ends of the game program; each drives Session::Frame.
#include "AppSetup.h"

namespace lamplight::app {
int RunHeadless(const AppOptions& opts);
// The program's sound device: OpenAL where the build has it and a device opens, otherwise
// the silent one with an information line. CloseSound lets the device go before exit.
void OpenSound();
void CloseSound();
#ifdef LAMPLIGHT_WITH_WINDOW
int RunWindow(const AppOptions& opts);
int RunScreenshot(const AppOptions& opts);
int RunBenchFrames(const AppOptions& opts);
#endif
#ifdef LAMPLIGHT_WITH_WEB
int RunWeb(const AppOptions& opts);
#endif
}  // namespace lamplight::app
