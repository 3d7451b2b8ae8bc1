/*
 * Opens web addresses outside the program: in a new tab under Emscripten, through xdg-open
 * elsewhere. OpenURL checks the address with IsWebAddress, notes it in the opened list, and then
 * gives it either to the recorder, if one is set, or to the platform.
 */
#include "engine/platform/OpenUrl.h"

#include <cctype>

#include "engine/core/Log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>

#include <thread>
extern char** environ;
#endif

namespace engine {
namespace {
std::function<void(const std::string&)>& Recorder() {
    static std::function<void(const std::string&)> r;
    return r;
}
std::vector<std::string>& Opened() {
    static std::vector<std::string> v;
    return v;
}
}  // namespace

bool IsWebAddress(const std::string& url) {
    std::string lower;
    // Eight characters are enough for the longer prefix. The cast matters because tolower is
    // undefined for negative char values.
    for (char c : url.substr(0, 8)) lower += char(std::tolower(static_cast<unsigned char>(c)));
    size_t hostStart;
    if (lower.rfind("https://", 0) == 0) hostStart = 8;
    else if (lower.rfind("http://", 0) == 0) hostStart = 7;
    else return false;
    if (url.size() <= hostStart || url[hostStart] == '/') return false;
    for (unsigned char c : url)
        if (c < 0x21 || c == 0x7f) return false;  // no spaces or control characters
    return true;
}

void SetUrlRecorder(std::function<void(const std::string&)> recorder) { Recorder() = std::move(recorder); }
const std::vector<std::string>& OpenedUrls() { return Opened(); }

bool OpenURL(const std::string& url) {
    if (!IsWebAddress(url)) {
        Log::Warning("Refusing to open an address that is not http or https: " + url);
        return false;
    }
    // Noted before the launch, so an address stays listed even if xdg-open cannot be started.
    Opened().push_back(url);
    if (Recorder()) {
        Recorder()(url);
        return true;
    }
#ifdef __EMSCRIPTEN__
    EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
    return true;
#else
    // argv takes pointers to writable characters, hence the local copies of both strings.
    std::string u = url;
    char prog[] = "xdg-open";
    char* argv[] = {prog, u.data(), nullptr};
    pid_t pid = 0;
    // The address goes over as a single argument with no shell to interpret it. Success means only
    // that the process was started.
    int rc = posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ);
    if (rc != 0) {
        Log::Warning("Cannot start xdg-open for " + url);
        return false;
    }
    // Reap it in the background so it does not linger as a zombie.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
#endif
}

}  // namespace engine
