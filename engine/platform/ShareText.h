#pragma once
// Handing a short text (a level code, a link) to the player to pass on.
#include <functional>
#include <string>

namespace engine {

// In the browser: the page's share sheet where there is one, otherwise the clipboard (both
// only where the page is allowed to use them). Natively the text is put on the recorder
// only; the game prints it. Returns whether the text was handed to the platform.
bool ShareText(const std::string& text);
// Headless runs and tests see each shared text.
void SetShareRecorder(std::function<void(const std::string&)> recorder);

}  // namespace engine
