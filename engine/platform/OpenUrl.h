#pragma once
// Opening a web page in the system's browser or store.
#include <functional>
#include <string>
#include <vector>

namespace engine {

// True for an http:// or https:// address with a host and no control characters.
bool IsWebAddress(const std::string& url);
// Opens the address: natively through the desktop's opener started with an argument
// vector (never a shell), in the browser in a new tab. Other schemes are refused with a
// warning. Returns whether an opener was started.
bool OpenURL(const std::string& url);
// Headless runs and tests record the addresses instead of starting anything.
void SetUrlRecorder(std::function<void(const std::string&)> recorder);
const std::vector<std::string>& OpenedUrls();

}  // namespace engine
