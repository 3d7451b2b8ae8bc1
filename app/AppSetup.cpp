/*
 * Turns the command line into options, boots a game session from them and feeds that session
 * scripted input. ParseOptions fills an AppOptions, which Session keeps; Boot then sets up
 * process-wide state in order (resources, data folder, random seed, stores, services) before it
 * creates the world and loads the first scene. Because that state outlives a world, EndWorld
 * clears the game's singletons before another Boot. ScriptPlayer checks a script while loading it
 * and keeps the commands in one queue, onto whose front swipes and taps push further steps. Step
 * queues the input and lets Session::Frame run it.
 */
#include "AppSetup.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/Resources.h"
#include "engine/platform/ShareText.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineTypes.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/Widgets.h"
#include "game/DailyPuzzle.h"
#include "game/GameManager.h"
#include "game/GameTypes.h"
#include "game/LevelEditor.h"
#include "game/PlayManager.h"
#include "game/PlayRecords.h"
#include "game/SavedLevels.h"
#include "game/SharedLevel.h"
#include "level/LevelTextProvider.h"
#include "level/PlayerData.h"
#include "presentation/BloomRegistry.h"
#include "presentation/SoundBoard.h"
#include "services/AdManager.h"
#include "services/Services.h"
#include "services/local/LocalServices.h"

#ifndef LAMPLIGHT_RESOURCE_DIR
// The build can define this itself. The fallback is a relative path, so it depends on the working
// directory.
#define LAMPLIGHT_RESOURCE_DIR "resources"
#endif

namespace lamplight::app {

namespace {

// An installed game keeps its resources in ../share/lamplight/resources beside bin/; a game
// run from its build folder has none there and uses the build's resources.
std::string DefaultResourceRoot() {
    // The error_code overloads report failure through ec instead of throwing, so a system without
    // /proc simply falls through to the compiled-in folder.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // For /opt/game/bin/lamplight the two parent_path calls give /opt/game, so the folder
        // tried is /opt/game/share/lamplight/resources.
        auto installed = exe.parent_path().parent_path() / "share" / "lamplight" / "resources";
        if (std::filesystem::is_directory(installed / "Scenes", ec)) return installed.string();
    }
    return LAMPLIGHT_RESOURCE_DIR;
}

}  // namespace

// Written by hand and not built from ParseOptions, so a changed option needs its line here changed
// too.
const char* UsageText() {
    return "usage: lamplight [--headless] [options]\n"
           "  --headless            run without a window, at a fixed step, as fast as possible\n"
           "  --data-dir DIR        the data folder (save store, preferences, event log)\n"
           "  --levels DIR          read level resources from DIR instead of the shipped ones\n"
           "  --resources DIR       the packed resources folder\n"
           "  --seed N              seed of the random generator (runs repeat exactly)\n"
           "  --dt SECONDS          the fixed step (default 1/60)\n"
           "  --scene splash|main   the first scene (default splash)\n"
           "  --script FILE         input script (see README)\n"
           "  --run SECONDS         run this much game time, then quit\n"
           "  --dump FILE           write the state as JSON at the end\n"
           "  --debug-keys          read the Delete and P keys (on when headless)\n"
           "  --no-ad-fill          the house adverts never become available\n"
           "  --play-level CODE     open a shared level (its code) once the game is up\n"
           "  --screenshot FILE     render and write a PNG at --at SECONDS [--size WxH]\n"
           "  --skip-unchanged      with --screenshot: render every frame, leaving undrawn the frames\n"
           "                        equal to the last one drawn, as the window and the browser do\n"
           "  --compile-in-background  leave frames undrawn until the shaders are linked instead of\n"
           "                        waiting for them at start-up, as the browser does\n"
           "  --bench-frames N      render N frames and print frame-time figures\n";
}

namespace {
// The options whose value is stored as given.
struct TextOption {
    const char* name;
    // The member that receives the value, so one branch of ParseOptions serves every row of the
    // table.
    std::string AppOptions::*field;
};
// Values taken through this table are stored unchecked; an option whose value must be tested, such
// as --scene, has its own branch in ParseOptions.
constexpr TextOption kTextOptions[] = {
    {"--data-dir", &AppOptions::dataDir},      {"--levels", &AppOptions::levelsDir},
    {"--resources", &AppOptions::resourceDir}, {"--play-level", &AppOptions::playLevel},
    {"--script", &AppOptions::script},         {"--dump", &AppOptions::dumpFile},
    {"--screenshot", &AppOptions::screenshot},
};
}  // namespace

// Reads the arguments from left to right, so the last of a repeated option wins, and options not
// given leave their fields as the caller set them. After a failure the options before the bad one
// have already been stored.
bool ParseOptions(int argc, char** argv, AppOptions& o, std::string* error, bool* help) {
    *help = false;
    // Takes the argument after the option and moves i onto it, so the loop's own ++i then passes
    // the value. The value is taken whatever it looks like: "--dump --headless" names a file
    // called --headless.
    auto need = [&](int& i, const char* name) -> const char* {
        if (i + 1 >= argc) {
            *error = std::string(name) + " needs a value";
            return nullptr;
        }
        return argv[++i];
    };
    // Accepts the text only if strtod uses all of it: "0.5s" stops at the s, and an empty text
    // leaves end at its start, so both are refused.
    auto number = [&](const char* text, const char* name, double& out) {
        char* end = nullptr;
        out = std::strtod(text, &end);
        if (!end || *end || end == text) {
            *error = std::string(name) + ": not a number: " + text;
            return false;
        }
        return true;
    };
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        const char* v = nullptr;
        double d = 0;
        // Stops reading at once: later arguments go unchecked, while a bad one before it has
        // already returned false.
        if (a == "--help" || a == "-h") {
            *help = true;
            return true;
        } else if (a == "--headless") o.headless = true;
        else if (a == "--debug-keys") o.debugKeys = true;
        else if (a == "--no-ad-fill") o.adFill = false;
        else if (a == "--skip-unchanged") o.skipUnchanged = true;
        else if (a == "--compile-in-background") o.compileInBackground = true;
        else if (auto text = std::find_if(std::begin(kTextOptions), std::end(kTextOptions),
                                          [&](const TextOption& t) { return a == t.name; });
                 text != std::end(kTextOptions)) {
            // A null v means that need has already set the error.
            if (!(v = need(i, text->name))) return false;
            o.*(text->field) = v;
        } else if (a == "--scene") {
            if (!(v = need(i, "--scene"))) return false;
            o.scene = v;
            if (o.scene != "splash" && o.scene != "main") {
                *error = "--scene: splash or main";
                return false;
            }
        } else if (a == "--seed") {
            if (!(v = need(i, "--seed"))) return false;
            char* end = nullptr;
            // Base 10 only: "0x10" stops at the x and is refused by the test below.
            unsigned long long s = std::strtoull(v, &end, 10);
            if (!end || *end) {
                *error = std::string("--seed: not a number: ") + v;
                return false;
            }
            // Filling the optional, even with 0, is what makes Boot use this seed instead of
            // choosing one.
            o.seed = s;
        } else if (a == "--dt") {
            if (!(v = need(i, "--dt")) || !number(v, "--dt", d)) return false;
            // Written as a negated range so that NaN, for which both comparisons are false, is
            // refused as well.
            if (!(d > 0 && d <= 1)) {
                *error = "--dt: between 0 and 1 second";
                return false;
            }
            o.dt = d;
        } else if (a == "--run") {
            if (!(v = need(i, "--run")) || !number(v, "--run", d)) return false;
            // A negative value acts like the default of -1, which RunHeadless takes as no --run at
            // all.
            o.runSeconds = d;
        } else if (a == "--at") {
            if (!(v = need(i, "--at")) || !number(v, "--at", d)) return false;
            o.at = d;
        } else if (a == "--bench-frames") {
            if (!(v = need(i, "--bench-frames")) || !number(v, "--bench-frames", d)) return false;
            // Read as a double first, so "1e3" means 1000 frames; a fraction is dropped.
            o.benchFrames = int(d);
        } else if (a == "--size") {
            if (!(v = need(i, "--size"))) return false;
            int w = 0, h = 0;
            // Both numbers must be found and lie within 16 to 8192: "720x1280" passes, "720"
            // yields only one number and "8x8" is too small.
            if (std::sscanf(v, "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
                *error = std::string("--size: WxH, got ") + v;
                return false;
            }
            o.width = w;
            o.height = h;
        } else {
            *error = "unknown option " + a;
            return false;
        }
    }
    // Tests the field and not the argument, so a caller that set headless before parsing gets the
    // keys too.
    if (o.headless) o.debugKeys = true;
    return true;
}

// ---- session --------------------------------------------------------------------------

Session::Session(AppOptions opts) : opts_(std::move(opts)) {}
// The world goes before the services, so whatever its objects do while being destroyed still finds
// the services in place.
Session::~Session() {
    EndWorld();
    Services::Reset();
}

// The world is destroyed before the statics are reset, so the destructors of its objects still see
// the singletons as they were. It also works with no world, as after a session that never booted.
// A new singleton with static state needs its reset here, or it carries over into the next boot.
void Session::EndWorld() {
    world_.reset();
    GameManager::ResetStatics();
    PlayManager::ResetStatics();
    DailyPuzzle::ResetStatics();
    SharedLevel::ResetStatics();
    LevelEditor::ResetStatics();
    AdManager::ResetStatics();
    SoundBoard::ResetStatics();
}

// When this returns false, the process-wide settings made up to that point stay as they are, and
// world_ already exists but its first scene has not been loaded.
bool Session::Boot(std::string* error) {
    RegisterGameTypes();
    const char* envRes = std::getenv("LAMPLIGHT_RESOURCES");
    // The order of choice is --resources, then LAMPLIGHT_RESOURCES, then the folder found from the
    // program's own place. Testing *envRes makes a variable set to nothing count as unset.
    engine::Resources::SetRoot(!opts_.resourceDir.empty() ? opts_.resourceDir
                                                          : (envRes && *envRes ? envRes : DefaultResourceRoot()));
    // Cleared before this run's override is added; the other way round would remove the one just
    // set.
    engine::Resources::ClearOverrides();
    if (!opts_.levelsDir.empty()) engine::Resources::SetOverride("Levels/", opts_.levelsDir);
    engine::Resources::ClearProviders();
    if (opts_.levelTexts) UseLevelTexts();
    // Chosen before EnsureDataFolder, so that --data-dir decides which folder is prepared. Without
    // the option the current setting stays.
    if (!opts_.dataDir.empty()) engine::Paths::SetDataFolder(opts_.dataDir);
    engine::Paths::EnsureDataFolder();
    // A given seed is used as it is, even 0. Without one, a headless run takes 0, so two such runs
    // start from the same random state, and other runs draw a seed from the system. Since each
    // boot seeds again, Restart with a given seed repeats the sequence from its beginning.
    if (opts_.seed) engine::Random::Seed(*opts_.seed);
    else if (!opts_.headless) engine::Random::Seed(std::random_device{}());
    else engine::Random::Seed(0);
    if (opts_.headless) engine::SetUrlRecorder([](const std::string& url) { engine::Log::Info("Open URL : " + url); });

    engine::SaveStore::ResetDefault();
    engine::Preferences::ResetDefault();
    // The types are registered on the store that Default() returns after the reset, so these calls
    // have to follow it.
    RegisterSaveTypes(engine::SaveStore::Default());
    RegisterPlayRecordTypes(engine::SaveStore::Default());
    RegisterSavedLevelsType(engine::SaveStore::Default());
    LocalServiceSettings services;
    // One option governs the three kinds of advert together.
    services.ads.interstitialFill = services.ads.rewardedFill = services.ads.bannerFill = opts_.adFill;
    ads_ = InstallLocalServices(services);
    // Set on each boot, since Restart has just called ResetStatics on these classes, and before
    // LoadScene, so that the first scene's objects find the values in place.
    GameManager::debugKeys = opts_.debugKeys;
    SharedLevel::startCode = opts_.playLevel;
    if (opts_.headless) engine::SetShareRecorder([](const std::string&) {});
    ApplyBuildSettings();

    BloomRegistry::ResetForNewRun();
    // The sound device stays (the front end chose it); the run's holds and history do not.
    engine::Mixer::SetHold(engine::Mixer::kMuted, false);
    // The kPaused hold is not touched: SetPaused moves it as the app goes to the background and
    // back, and a restart changes nothing about that.
    engine::Mixer::SetHold(engine::Mixer::kAdvert, false);
    engine::Mixer::ClearHistory();
    ui_ = engine::UIInput{};
    world_ = std::make_unique<engine::World>();
    // Set before the scene loads, so that objects reading the size as they start get this run's
    // size.
    world_->screenWidth = opts_.width;
    world_->screenHeight = opts_.height;
    auto list = engine::Resources::LoadText("Scenes/BuildList");
    std::vector<std::string> scenes;
    if (list) {
        // Broken JSON makes parse throw, and an entry that is not a string makes get throw; both
        // end in the catch below with their message.
        try {
            for (auto& s : nlohmann::json::parse(list->data(), list->data() + list->size()))
                scenes.push_back(s.get<std::string>());
        } catch (const std::exception& e) {
            *error = std::string("Scenes/BuildList: ") + e.what();
            return false;
        }
    }
    // A missing list file leaves scenes empty and so fails here too. Entry 0 has to be the splash
    // scene and entry 1 the main one, because LoadScene below is given those indices.
    if (scenes.size() < 2) {
        *error =
            "Scenes/BuildList must name the splash and main scenes (resources at " + engine::Resources::Root() + ")";
        return false;
    }
    world_->SetBuildList(scenes);
    // LoadScene returns an error text on failure and nothing on success, so entering the branch
    // means it failed.
    if (auto err = world_->LoadScene(opts_.scene == "main" ? 1 : 0)) {
        *error = *err;
        return false;
    }
    return true;
}

// Boots with the same opts_, so --play-level and a given seed apply again. A failed boot is only
// logged, and the old world is gone by then.
void Session::Restart() {
    EndWorld();
    std::string err;
    if (!Boot(&err)) engine::Log::Error("Restart failed: " + err);
}

// Sound is held even while no ad manager exists, and only the ad manager's part is skipped.
void Session::SetPaused(bool paused) {
    engine::Mixer::SetHold(engine::Mixer::kPaused, paused);
    if (engine::Present(AdManager::Instance)) AdManager::Instance->OnApplicationPause(paused);
}

// The mixer is given the number of the coming frame (42 when the count is 41) before the world
// runs, so sounds started in that frame are logged under it. Interface input comes last and works
// on the state which that frame has left. Boot must have created world_ first.
void Session::Frame(double dt) {
    engine::Mixer::SetFrame(world_->time.frameCount + 1);
    engine::Mixer::Tick();
    world_->Frame(dt);
    ui_.Process(*world_);
}

// ---- script ---------------------------------------------------------------------------

bool ScriptPlayer::LoadFile(const std::string& path, std::string* error) {
    auto bytes = engine::ReadFile(path);
    if (!bytes) {
        *error = "cannot read script " + path;
        return false;
    }
    return Load(std::string(bytes->begin(), bytes->end()), error);
}

namespace {
// The words of a line, split at spaces and tabs.
std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (true) {
        // Treating \r as a blank keeps Windows line ends from sticking to the last word. A blank
        // line returns an empty list.
        i = line.find_first_not_of(" \t\r\v\f", i);
        if (i == std::string_view::npos) return words;
        // A word that runs to the end of the line gives npos, which min turns into the line's
        // length.
        size_t end = std::min(line.find_first_of(" \t\r\v\f", i), line.size());
        words.emplace_back(line.substr(i, end - i));
        i = end;
    }
}

// The whole text as a finite number, or nullopt ("abc", "1x", "" and "nan" are not numbers).
std::optional<double> Number(const std::string& text) {
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    // Comparing end with the string's full size also refuses a text with a zero byte inside.
    // isfinite refuses overflow such as 1e999, which strtod returns as infinity.
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// What is wrong with a command's numeric arguments, if anything.
std::optional<std::string> BadNumbers(const std::vector<std::string>& args, const std::string& op) {
    // args[0] needs no check here, because Load has compared the number of arguments with kArity
    // before calling this.
    if (op == "wait") {
        auto v = Number(args[0]);
        if (!v || *v < 0) return "wait takes a number of seconds, 0 or more, not " + args[0];
    } else if (op == "frames") {
        auto v = Number(args[0]);
        // A whole number equals its own floor, so 2.5 is refused. The upper limit keeps the count
        // within the int that Step stores it in.
        if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e9)
            return "frames takes a whole number of frames, 0 or more, not " + args[0];
    } else if (op == "press" || op == "move") {
        // The numbers need only be finite: values below 0 or above 1 are let through and give
        // points off the screen.
        for (auto& a : args)
            if (!Number(a)) return op + " takes two numbers (viewport units), not " + a;
    } else if (op == "palette") {
        auto v = Number(args[0]);
        // Only the form is checked. Whether such a palette exists is known once the game runs,
        // when Step warns if it does not.
        if (!v || *v < 0 || *v != std::floor(*v) || *v > 1e6) return "palette takes a palette index, not " + args[0];
    }
    return std::nullopt;
}
}  // namespace

// Checks a line fully before queuing it, so a typing mistake shows at load time with its line
// number and not in the middle of a run. It stops at the first error with the earlier lines
// already queued, and a second call appends to the queue.
bool ScriptPlayer::Load(const std::string& text, std::string* error) {
    int n = 0;
    // Lines as a line reader splits them: a last line without its newline counts.
    for (size_t at = 0; at < text.size();) {
        // Without a final newline find gives npos; min cuts that to the text's size, and at then
        // moves past the end and stops the loop.
        size_t eol = std::min(text.find('\n', at), text.size());
        std::string_view line(text.data() + at, eol - at);
        at = eol + 1;
        ++n;
        // Cut before splitting, so a comment may follow a command on its line, and no argument can
        // contain a #.
        if (auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        // n has counted blank and comment lines too, so the stored number is the one an editor
        // shows.
        Cmd c{std::move(words.front()), {}, n};
        c.args.assign(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
        // Each command with its exact number of arguments. A new command needs a row here and a
        // branch in Step. The internal @press and @move have no row, so a script line using them
        // is refused as unknown.
        static const std::pair<const char*, size_t> kArity[] = {
            {"wait", 1},  {"frames", 1}, {"key", 1},  {"press", 2},   {"move", 2},   {"release", 0},
            {"swipe", 1}, {"tap", 1},    {"dump", 1}, {"restart", 0}, {"palette", 1}};
        bool known = false;
        for (auto& [op, arity] : kArity) {
            if (c.op != op) continue;
            known = true;
            if (c.args.size() != arity) {
                *error = "script line " + std::to_string(n) + ": " + c.op + " takes " + std::to_string(arity) +
                    " argument(s)";
                return false;
            }
        }
        if (!known) {
            *error = "script line " + std::to_string(n) + ": unknown command " + c.op;
            return false;
        }
        if (auto bad = BadNumbers(c.args, c.op)) {
            *error = "script line " + std::to_string(n) + ": " + *bad;
            return false;
        }
        // Key::Count stands for an unknown name. Refusing it here lets Step pass the key on
        // without a check.
        if (c.op == "key" && engine::KeyFromName(c.args[0]) == engine::Key::Count) {
            *error = "script line " + std::to_string(n) + ": unknown key " + c.args[0];
            return false;
        }
        if (c.op == "swipe" && c.args[0] != "right" && c.args[0] != "left" && c.args[0] != "up" &&
            c.args[0] != "down") {
            *error = "script line " + std::to_string(n) + ": swipe right|left|up|down";
            return false;
        }
        cmds_.push_back(std::move(c));
    }
    return true;
}

namespace {
// Scales viewport units by the screen size: at 720 by 1280, "0.5" and "0.25" become (360, 320).
engine::Vec2 ToPixels(engine::World& w, const std::string& x, const std::string& y) {
    return {float(std::atof(x.c_str())) * float(w.screenWidth), float(std::atof(y.c_str())) * float(w.screenHeight)};
}
}  // namespace

// Replaces one swipe by five commands at the head of the queue, each of which Step gives its own
// frame. At 720 by 1280, "right" presses at (360, 640), moves through x = 432, 504 and 576, and
// releases.
void ScriptPlayer::queueSwipe(engine::World& w, const std::string& dir) {
    float dx = dir == "right" ? 1.f : dir == "left" ? -1.f : 0.f;
    float dy = dir == "up" ? 1.f : dir == "down" ? -1.f : 0.f;
    auto at = [&](float f) {
        return engine::Vec2{(0.5f + dx * f) * float(w.screenWidth), (0.5f + dy * f) * float(w.screenHeight)};
    };
    // A press, a drag well beyond any swipe threshold over three frames, a release.
    std::deque<Cmd> steps;
    auto px = [](float v) { return std::to_string(v); };
    // The @ commands carry pixels; plain press and move would multiply these values by the screen
    // size again.
    steps.push_back({"@press", {px(at(0).x), px(at(0).y)}, 0});
    for (float f : {0.1f, 0.2f, 0.3f}) steps.push_back({"@move", {px(at(f).x), px(at(f).y)}, 0});
    steps.push_back({"release", {}, 0});
    // push_front reverses the order, so the steps go in from last to first and @press ends up at
    // the head.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) cmds_.push_front(*it);
}

// A button or toggle is checked and then clicked directly, without the pointer. Other objects get
// a pointer press at their place on the screen together with PressObject.
std::string ScriptPlayer::tap(engine::World& w, const Cmd& c) {
    // "Parent/Child" picks a child of a named object; a plain name the first match.
    const std::string& name = c.args[0];
    engine::GameObject* go = nullptr;
    // Only the first slash splits the name: "A/B/C" looks for A and asks it for "B/C". A missing
    // parent leaves go null and ends in the warning below.
    if (auto slash = name.find('/'); slash != std::string::npos) {
        if (auto* parent = w.FindObject(name.substr(0, slash))) go = parent->Find(name.substr(slash + 1));
    } else {
        go = w.FindObject(name);
    }
    if (!go) {
        engine::Log::Warning("tap: no object named " + name);
        return {};
    }
    auto b = go->GetComponent<engine::Button>();
    auto t = go->GetComponent<engine::Toggle>();
    if (b || t) {
        // Only what a player can tap: a control on an active object that the input walk
        // reaches (an enabled canvas, no hiding window around it), enabled and interactable.
        const std::string where = "script line " + std::to_string(c.line) + ": tap " + name + ": ";
        if (!go->activeInHierarchy()) return where + "the control is inactive";
        engine::Component* control = b ? static_cast<engine::Component*>(b.get()) : t.get();
        if (!control->enabled()) return where + "the control is disabled";
        if (b && !b->interactable) return where + "the button is not interactable";
        bool reached = false;
        // Keeps a match once found, since later visits in the same walk are for other objects.
        walker_.Walk(w, 0, true, [&](const engine::UIVisit& v) { reached = reached || v.go == go; });
        if (!reached) return where + "the control is hidden";
        if (b) b->Click();
        else t->Click();
        return {};
    }
    // A scene object: press the pointer where it is on screen, and press its collider.
    engine::Vec2 px{w.screenWidth * 0.5f, w.screenHeight * 0.5f};
    if (auto* cam = w.mainCamera()) {
        engine::Vec3 s = cam->WorldToScreenPoint(go->position());
        // A depth of 0 or less means the object is not in front of the camera, so its screen point
        // has no use and the press stays at the centre.
        if (s.z > 0) px = {s.x, s.y};
    }
    w.inputQueue.press(px);
    w.PressObject(go);
    // Step gives the press its frame first; the release, at the head of the queue, then takes the
    // next one before the script goes on.
    cmds_.push_front({"release", {}, 0});
    return {};
}

// A call that returns true has run exactly one frame, which lets RunHeadless add dt per call. A
// call that returns false has run none, though it may have carried out dumps or restarts.
bool ScriptPlayer::Step(Session& s, double dt, const std::function<void(const std::string&)>& dump) {
    auto runFrame = [&] { s.Frame(dt); };
    if (!failure_.empty()) return false;
    // Pending frames come before the queue: after "frames 3" this call and the next two run one
    // frame each, and the fourth reads the next command.
    if (pendingFrames_ > 0) {
        --pendingFrames_;
        runFrame();
        return true;
    }
    // The tolerance absorbs rounding from the repeated subtraction, so one second at 1/60 takes 60
    // frames and not 61.
    if (pendingSeconds_ > 1e-9) {
        pendingSeconds_ -= dt;
        runFrame();
        return true;
    }
    while (!cmds_.empty()) {
        Cmd c = cmds_.front();
        cmds_.pop_front();
        // Fetched again for each command, because a restart replaces the world and a reference
        // kept across it would dangle.
        auto& w = s.world();
        if (c.op == "wait") {
            // A wait that is not a multiple of dt rounds up: 0.25 seconds at a step of 0.1 takes
            // three frames.
            pendingSeconds_ = std::atof(c.args[0].c_str());
            if (pendingSeconds_ <= 1e-9) continue;
            // Runs the first waiting frame within this call. It goes one level deep, because the
            // pending time is now above the tolerance.
            return Step(s, dt, dump);
        }
        if (c.op == "frames") {
            pendingFrames_ = std::max(0, std::atoi(c.args[0].c_str()));
            if (pendingFrames_ == 0) continue;
            return Step(s, dt, dump);
        }
        if (c.op == "dump") {
            // Runs no frame, so the dump shows the state as the last frame left it.
            dump(c.args[0]);
            continue;
        }
        if (c.op == "restart") {
            s.Restart();
            continue;
        }
        // Input commands are each followed by one frame.
        if (c.op == "key") w.inputQueue.key(engine::KeyFromName(c.args[0]));
        else if (c.op == "press") w.inputQueue.press(ToPixels(w, c.args[0], c.args[1]));
        else if (c.op == "@press")
            w.inputQueue.press({float(std::atof(c.args[0].c_str())), float(std::atof(c.args[1].c_str()))});
        else if (c.op == "move") w.inputQueue.move(ToPixels(w, c.args[0], c.args[1]));
        else if (c.op == "@move")
            w.inputQueue.move({float(std::atof(c.args[0].c_str())), float(std::atof(c.args[1].c_str()))});
        else if (c.op == "release") w.inputQueue.release();
        else if (c.op == "swipe") {
            queueSwipe(w, c.args[0]);
            continue;
        } else if (c.op == "tap") {
            failure_ = tap(w, c);
            if (!failure_.empty()) {
                // Drops the rest of the script; failure_ stays set and makes later calls return
                // false at once.
                cmds_.clear();
                return false;
            }
        } else if (c.op == "palette") {
            // Unlike a failed tap, a missing palette only warns, and the command still takes its
            // frame.
            if (!Present(lamplight::GameManager::Instance) ||
                !lamplight::GameManager::Instance->UsePalette(std::atoi(c.args[0].c_str())))
                engine::Log::Warning("palette: no palette " + c.args[0]);
        }
        runFrame();
        return true;
    }
    return false;
}

}  // namespace lamplight::app
