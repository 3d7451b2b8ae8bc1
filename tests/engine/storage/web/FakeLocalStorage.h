#pragma once
// The stand-in for the page's localStorage in the web backend's native tests.
#include <map>
#include <string>

namespace web_test {
// Every entry, as the page's localStorage would hold it.
std::map<std::string, std::string>& LocalStorage();
// While true, writes are refused (a full quota or storage switched off).
bool& LocalStorageRefuses();
}  // namespace web_test
