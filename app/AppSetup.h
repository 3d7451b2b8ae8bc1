#pragma once
// What every front end shares: the command line, the game session (world, stores,
// registrations, first scene) with its single per-frame function, and the input script.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"

namespace lamplight {
class LocalAdSdk;
}

namespace lamplight::app {

struct AppOptions {
    bool headless = false;
    std::string dataDir;      // --data-dir
    std::string levelsDir;    // --levels
    bool levelTexts = false;  // levels packed from their texts on demand (the browser build)
    std::string resourceDir;  // --resources (default: the build's resources)
    std::optional<uint64_t> seed;
    double dt = 1.0 / 60.0;  // --dt
    std::string scene = "splash";
    std::string script;                // --script FILE
    double runSeconds = -1;            // --run
    std::string dumpFile;              // --dump
    std::string screenshot;            // --screenshot FILE
    double at = 0;                     // --at SECONDS
    int width = 720, height = 1280;    // --size WxH
    int benchFrames = 0;               // --bench-frames N
    bool skipUnchanged = false;        // --skip-unchanged (screenshots)
    bool compileInBackground = false;  // --compile-in-background, as the browser build does
    bool debugKeys = false;            // --debug-keys (on by default when headless)
    bool adFill = true;                // --no-ad-fill: the house adverts never become available
    std::string playLevel;             // --play-level CODE: a shared level to open at start-up
};

// Parses argv; false with a message for bad options. --help sets *help.
bool ParseOptions(int argc, char** argv, AppOptions& out, std::string* error, bool* help);
const char* UsageText();

// One run of the game: owns the world. Restart() quits and starts again on the same data.
class Session {
public:
    explicit Session(AppOptions opts);
    ~Session();
    // Registers types, points resources and stores at their folders, loads the first scene.
    bool Boot(std::string* error);
    void Restart();
    // The single per-frame function every front end drives: the world's frame, then taps
    // on the user interface.
    void Frame(double dt);
    engine::World& world() { return *world_; }
    const AppOptions& options() const { return opts_; }
    // The app goes to the background (true) or comes back: passed on to the ad service.
    void SetPaused(bool paused);
    // The house adverts standing in for the ad service (their state is in the dump).
    LocalAdSdk* ads() const { return ads_.get(); }

private:
    // Ends the world and clears the game's singletons, so the next boot starts fresh.
    void EndWorld();

    AppOptions opts_;
    std::unique_ptr<engine::World> world_;
    std::shared_ptr<LocalAdSdk> ads_;
    engine::UIInput ui_;
};

// Plays a script of input commands against a session, one frame at a time.
class ScriptPlayer {
public:
    // Lines: wait S | frames N | key NAME | press X Y | move X Y | release | swipe DIR |
    //        tap NAME | dump FILE | restart | palette INDEX
    //        (X, Y in viewport units from the bottom left; palette: the scene's palette list)
    bool Load(const std::string& text, std::string* error);
    bool LoadFile(const std::string& path, std::string* error);
    // Runs queued commands until one needs frames, then runs that frame on the session;
    // returns false when the script is over or has failed. `dump` writes a dump file.
    bool Step(Session& s, double dt, const std::function<void(const std::string&)>& dump);
    // Why the script stopped before its end (a tap no player could make), or empty.
    const std::string& failure() const { return failure_; }

private:
    struct Cmd {
        std::string op;
        std::vector<std::string> args;
        int line;
    };
    void queueSwipe(engine::World& w, const std::string& dir);
    // Empty when the tap was made (or its object is missing); otherwise why it cannot be.
    std::string tap(engine::World& w, const Cmd& c);
    std::deque<Cmd> cmds_;
    int pendingFrames_ = 0;
    double pendingSeconds_ = 0;
    std::string failure_;
    engine::UIWalker walker_;  // finds whether a tapped control is one a player can reach
};

// The state dump the headless runner writes (JSON).
std::string DumpState(engine::World& w, const LocalAdSdk* ads = nullptr);
// Writes the session's state dump to a file ("-" or /dev/stdout: standard output).
void WriteDump(Session& s, const std::string& file);

}  // namespace lamplight::app
