// The headless runner: the real scenes at a fixed step, as fast as the machine allows,
// driven by an input script, with a JSON dump of the state.
#include <cstdio>
#include <string_view>

#include <nlohmann/json.hpp>

#include "AppSetup.h"
#include "Frontends.h"
#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/audio/Mixer.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Haptics.h"
#include "engine/platform/OpenUrl.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/UILayout.h"
#include "game/DailyPuzzle.h"
#include "game/GameManager.h"
#include "game/LevelEditor.h"
#include "game/PlayManager.h"
#include "game/PlayRecords.h"
#include "game/SharedLevel.h"
#include "obstacles/Obstacle.h"
#include "obstacles/TransformerBlock.h"
#include "player/PlayerController.h"
#include "presentation/LevelSelect.h"
#include "presentation/ScreenLayout.h"
#include "rules/EscapeText.h"
#include "services/AdManager.h"
#include "services/local/LocalAdSdk.h"

namespace lamplight::app {

using nlohmann::json;
using namespace engine;

namespace {
json V2(Vec2 v) { return json::array({v.x, v.y}); }
json V3(Vec3 v) { return json::array({v.x, v.y, v.z}); }
json C4(Color c) { return json::array({c.r, c.g, c.b, c.a}); }
// False for an unset reference and for an object under an inactive parent, so the dump's screen
// flags mean active in the scene and not merely existing.
bool On(const Ref<GameObject>& go) { return go && go->activeInHierarchy(); }
}  // namespace

namespace {
// The last lines of the local event log (what the analytics services received).
json RecentEvents(size_t most) {
    json out = json::array();
    // Read with the engine's file helper, not a stream: the stream library and its
    // locales would otherwise be linked into the browser build for this alone.
    std::vector<std::string> lines;
    // Without a log file the loop is skipped and the result is an empty array.
    if (auto bytes = ReadFile(Paths::DataFolder() + "/events.jsonl")) {
        std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        while (!text.empty()) {
            // A last line without its newline gives npos: substr then takes the rest of the text,
            // and the removal below empties the view.
            size_t end = text.find('\n');
            lines.emplace_back(text.substr(0, end));
            text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
            if (lines.size() > most) lines.erase(lines.begin());
        }
    }
    for (auto& l : lines) out.push_back(json::parse(l.data(), l.data() + l.size(), nullptr, false));
    return out;
}
}  // namespace

// A file that cannot be opened is logged and nothing more, so a script goes on after a dump that
// could not be written.
void WriteDump(Session& session, const std::string& file) {
    std::string text = DumpState(session.world(), session.ads());
    // Standard output is left open, since the headless log goes there too and more dumps may
    // follow.
    if (file == "-" || file == "/dev/stdout") {
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        return;
    }
    // Replaces an existing file, so of two dumps to the same name the later one stays. Binary mode
    // keeps the line ends as written.
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) {
        Log::Error("Cannot write the dump " + file);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), out);
    std::fputc('\n', out);
    std::fclose(out);
}

// Builds one JSON object from the live world, the game's singletons and the stores. Without a
// GameManager it returns early with "level" null and none of the keys below, so a reader has to
// look at "level" first. Parts that may be absent either leave out their key or give null, as
// noted where it matters.
std::string DumpState(World& w, const LocalAdSdk* ads) {
    json d;
    d["frame"] = w.time.frameCount;
    d["framesPresented"] = w.presentedFrames();
    d["time"] = w.time.time;
    d["realtime"] = w.time.realtime;
    d["qualityLevel"] = w.qualityLevel;
    d["reduceMotion"] = w.reduceMotion;
    // The sounds played this run (the last ones, oldest first), with their pitch and frame.
    json sounds = json::array(), soundLog = json::array();
    for (const auto& p : Mixer::History()) {
        sounds.push_back(Mixer::Name(p.sound));
        soundLog.push_back({{"name", Mixer::Name(p.sound)}, {"pitch", p.pitch}, {"gain", p.gain}, {"frame", p.frame}});
    }
    d["sounds"] = sounds;
    d["soundLog"] = soundLog;
    d["sound"] = {{"device", Mixer::deviceName()},
                  {"muted", Mixer::holding(Mixer::kMuted)},
                  {"paused", Mixer::holding(Mixer::kPaused)},
                  {"advert", Mixer::holding(Mixer::kAdvert)}};
    auto gm = GameManager::Instance;
    d["scene"] = w.activeScene() ? w.activeScene()->name : "";
    if (!Present(gm)) {
        d["level"] = nullptr;
        return d.dump(1);
    }
    d["level"] = gm->currentLevelNum;
    d["canMove"] = gm->canMove;
    d["vibrate"] = gm->vibrate;
    d["didRate"] = gm->didRate;
    // With no player object, or one without a PlayerController, the "player" key is left out and
    // not set to null.
    if (auto p = gm->playerGo ? gm->playerGo->GetComponent<PlayerController>() : nullptr) {
        d["player"] = {{"myPos", V2(p->myPos)},
                       {"midMove", p->midMove},
                       {"isWalking", p->isWalking},
                       {"position", V3(p->gameObject().position())},
                       {"facing", p->gameObject().eulerAngles().y},
                       {"haptics", Haptics::count()}};
    }
    if (gm->levelContainer) d["container"] = {{"position", V3(gm->levelContainer->position())}};
    json tiles = json::array();
    for (auto& b : GameManager::currentLevelBlocks) {
        // An empty reference is left out, while a block that is set but fails Present is listed
        // with "present" false, so a reader can tell the two apart.
        if (!b) continue;
        tiles.push_back({{"myPos", V2(b->myPos)},
                         {"present", Present(b)},
                         {"isBlocker", b->isBlocker},
                         {"position", V3(b->gameObject().position())}});
    }
    d["tiles"] = tiles;
    json lamps = json::array();
    for (auto& p : w.FindObjectsOfType<Pushable>()) {
        json lamp = {{"myPos", V2(p->myPos)},
                     {"isLit", p->isLit},
                     {"ChangingColor", p->ChangingColor},
                     {"position", V3(p->gameObject().position())}};
        // The colours come from the material being drawn. A lamp without graphics, renderer or
        // material is still listed, but without these two keys.
        if (p->graphics)
            if (auto mr = p->graphics->GetComponent<MeshRenderer>(); mr && mr->drawMaterial()) {
                lamp["color"] = C4(mr->drawMaterial()->color());
                lamp["emission"] = C4(mr->drawMaterial()->GetColor("_EmissionColor"));
            }
        lamps.push_back(lamp);
    }
    d["lamps"] = lamps;
    // Transformers with where they are on the screen (viewport units, origin bottom left),
    // so a script or a page can press on them; figures with their kind and position.
    json transformers = json::array();
    Camera* cam = w.mainCamera();
    for (auto& t : w.FindObjectsOfType<TransformerBlock>()) {
        // A transformer whose block is not present gets a null myPos, so t->b is not read in that
        // case.
        json tj = {{"myPos", Present(t->b) ? V2(t->b->myPos) : json(nullptr)},
                   {"reach", t->reach},
                   {"isUsed", t->isUsed},
                   {"position", V3(t->gameObject().position())}};
        if (cam) {
            // Goes from world to pixels and then to viewport units, which are what the script's
            // press command takes: a "viewport" of 0.5, 0.25 can be pressed with "press 0.5 0.25".
            // Without a main camera the key is missing.
            const Vec3 px = cam->WorldToScreenPoint(t->gameObject().position());
            const Vec2 v = cam->ScreenToViewportPoint({px.x, px.y});
            tj["viewport"] = {v.x, v.y};
        }
        transformers.push_back(tj);
    }
    d["transformers"] = transformers;
    json figures = json::array();
    for (auto& o : w.FindObjectsOfType<Obstacle>())
        figures.push_back({{"name", o->gameObject().name}, {"position", V3(o->gameObject().position())}});
    d["figures"] = figures;
    // A missing bar or label gives 0 and an empty text, so both keys are there for a reader in
    // either case.
    d["progress"] = {{"fill", gm->progressBar ? gm->progressBar->fillAmount : 0.0f},
                     {"percent", gm->progressBarPercent ? gm->progressBarPercent->text : ""}};
    auto select = w.FindObjectOfType<LevelSelect>();
    d["screens"] = {{"start", On(gm->gameStartScreen)},
                    {"levelComplete", On(gm->levelCompleteScreen)},
                    {"moreLevels", On(gm->moreLevelsComingSoonScreen)},
                    {"levelSelect", Present(select) && select->isOpen()}};
    // Where the interface and the board are on screen (pixels, origin top left): what the
    // page's tests check against the safe area and the 44 pt rule.
    {
        const float H = float(w.screenHeight);
        // The world's y axis points up and the output's points down, so top and bottom swap. On a
        // screen 1280 high, a box from y0 = 100 to y1 = 300 is written with its top at 980 and its
        // bottom at 1180.
        auto box = [H](const UIBox& b) { return json::array({b.x0, H - b.y1, b.x1, H - b.y0}); };
        json layout;
        layout["screen"] = {w.screenWidth, w.screenHeight};
        // Written in the order left, top, right, bottom as the world holds them, without the flip
        // that box makes.
        layout["safeArea"] = {w.safeArea.left, w.safeArea.top, w.safeArea.right, w.safeArea.bottom};
        if (auto sl = w.FindObjectOfType<ScreenLayout>()) {
            // The "board" key is missing when BoardOnScreen has no box to give.
            if (auto b = sl->BoardOnScreen()) layout["board"] = box(*b);
            layout["free"] = box(sl->freeRect());
        }
        json texts = json::array(), controls = json::array();
        UIWalker walker;
        // The same walk, with the same arguments, that ScriptPlayer::tap uses to decide whether a
        // control can be reached, so a control missing from this list cannot be tapped by a script
        // either.
        walker.Walk(w, 0, true, [&](const UIVisit& v) {
            if (auto t = v.go->GetComponent<Text>(); t && t->enabled() && !t->text.empty())
                texts.push_back({{"name", v.go->name}, {"text", t->text}, {"box", box(v.screenBox())}});
            // Unlike the texts above, controls are not tested for being enabled, so a listed one
            // may still refuse a tap.
            if (v.go->GetComponent<Button>() || v.go->GetComponent<Toggle>())
                controls.push_back({{"name", v.go->name}, {"box", box(v.screenBox())}});
        });
        layout["texts"] = texts;
        layout["controls"] = controls;
        d["layout"] = layout;
    }
    d["skipShown"] = gm->skipAnim ? gm->skipAnim->GetBool("Show") : false;
    d["levelText"] = gm->levelDisplayText ? gm->levelDisplayText->text : "";
    d["palette"] = {{"mainColor", C4(gm->chosenPalette.mainColor)},
                    {"basePushableColor", C4(gm->chosenPalette.basePushableColor)}};
    json saved;
    auto& store = SaveStore::Default();
    // Null in both fields means that no player data was found or that it did not load, which
    // differs from a saved value of false. The comma joins the two assignments into the single
    // statement that the else needs.
    if (auto pd = store.Exists("PlayerData") ? store.Load<PlayerData>("PlayerData") : std::nullopt)
        saved["lastLevel"] = pd->lastLevel, saved["showAds"] = pd->showAds;
    else saved["lastLevel"] = nullptr, saved["showAds"] = nullptr;
    // This is the stored setting, null when there is none; the "vibrate" key above gives the value
    // in use.
    if (auto v = store.Exists("Vibrate") ? store.LoadBool("Vibrate") : std::nullopt) saved["Vibrate"] = *v;
    else saved["Vibrate"] = nullptr;
    auto& prefs = Preferences::Default();
    saved["didRate"] = prefs.HasKey("didRate") ? json(prefs.GetInt("didRate", 0)) : json(nullptr);
    if (auto play = PlayManager::Instance; Present(play)) {
        d["moves"] = play->moves();
        // Par, stars and hint are null while they have no value. Wrapping both sides in json gives
        // the conditional operator one common type.
        d["par"] = play->par() ? json(*play->par()) : json(nullptr);
        d["stars"] = play->lastStars() ? json(*play->lastStars()) : json(nullptr);
        d["undoAvailable"] = play->undoAvailable();
        d["hint"] = play->hintText().empty() ? json(nullptr) : json(play->hintText());
        d["hintsUsed"] = play->hintsUsed();
    }
    if (auto sl = SharedLevel::Instance; Present(sl)) {
        d["shared"] = {{"playing", gm->playingShared},
                       {"opened", sl->openedCode()},
                       {"levelCode", sl->sharedCode()},
                       {"message", sl->message().empty() ? json(nullptr) : json(sl->message())}};
    }
    if (auto ed = LevelEditor::Instance; Present(ed)) {
        // A separate list that hides the outer saved object within this block; it ends up under
        // "editor" and not under the top-level "saved" key.
        json saved = json::array();
        for (const std::string& c : ed->saved().codes) saved.push_back(EscapeText(c));
        d["editor"] = {{"open", ed->isOpen()},       {"playing", ed->playing()},
                       {"width", ed->width()},       {"height", ed->height()},
                       {"verdict", ed->verdict()},   {"thinking", ed->thinking()},
                       {"turnMode", ed->turnMode()}, {"saved", saved}};
    }
    if (auto daily = DailyPuzzle::Instance; Present(daily)) {
        d["daily"] = {{"playing", gm->playingDaily}, {"date", daily->playingDate()}};
        // A record that is missing or does not load becomes a default DailyRecord, so the fields
        // below then hold default values and not null as "lastLevel" does.
        const DailyRecord r =
            store.Exists(kDailyKey) ? store.Load<DailyRecord>(kDailyKey).value_or(DailyRecord{}) : DailyRecord{};
        saved["daily"] = {{"lastDate", r.lastDate},
                          {"lastMoves", r.lastMoves},
                          {"lastStars", r.lastStars},
                          {"streak", r.streak},
                          {"bestStreak", r.bestStreak}};
    }
    // Starts as an empty object, so that a player without results gets {} and not null. JSON keys
    // are strings, so level 12 is found under "12".
    json best = json::object();
    if (auto b = store.Exists(kBestResultsKey) ? store.Load<BestResults>(kBestResultsKey) : std::nullopt)
        for (auto& [num, r] : b->levels)
            best[std::to_string(num)] = {{"moves", r.moves}, {"stars", r.stars}, {"hints", r.hints}};
    saved["bestResults"] = best;
    // Added only now, because assignment copies the value and the daily and best results were
    // still being put into it above.
    d["saved"] = saved;
    d["openedUrls"] = OpenedUrls();
    // The parameter defaults to null, in which case the "ads" key is left out.
    if (ads) {
        const HouseAdState& a = ads->state();
        d["ads"] = {{"bannerLoaded", a.bannerLoaded},
                    {"bannerVisible", a.bannerVisible},
                    {"interstitialReady", a.interstitialReady},
                    {"interstitialShowing", a.interstitialShowing},
                    {"rewardedAvailable", a.rewardedAvailable},
                    {"rewardedPlaying", a.rewardedPlaying},
                    {"rewardNum", Present(AdManager::Instance) ? AdManager::Instance->rewardNum : 0}};
    }
    d["events"] = RecentEvents(50);
    return d.dump(1);
}

// Returns the program's exit code: 0 for a finished run, 1 when the session does not boot, and 2
// when the script does not load or stops at a failed tap. After a failure the --dump file is not
// written, although dump commands that ran earlier in the script have written theirs.
int RunHeadless(const AppOptions& opts) {
    // Comes first, so that lines logged during the boot go to standard output as well.
    Log::UseStdout();
    // Installed before Boot, which resets the mixer's holds and history but does not choose a
    // device.
    Mixer::Install(MakeSilentDevice());
    Log::Info("Sound: headless, playing silently");
    Session session(opts);
    std::string err;
    if (!session.Boot(&err)) {
        std::fprintf(stderr, "lamplight: %s\n", err.c_str());
        return 1;
    }
    ScriptPlayer script;
    if (!opts.script.empty() && !script.LoadFile(opts.script, &err)) {
        std::fprintf(stderr, "lamplight: %s\n", err.c_str());
        return 2;
    }
    // Holds the session by reference, so it must not outlive it. The same function serves the
    // script's dump commands and --dump.
    auto writeDump = [&session](const std::string& file) { WriteDump(session, file); };
    // Game time played so far. Frames run by the script count towards --run as well.
    double elapsed = 0;
    while (script.Step(session, opts.dt, writeDump)) elapsed += opts.dt;
    if (!script.failure().empty()) {
        std::fprintf(stderr, "lamplight: %s\n", script.failure().c_str());
        return 2;
    }
    // Without a script, --run decides how long to play (3 seconds by default).
    double total = opts.runSeconds >= 0 ? opts.runSeconds : (opts.script.empty() ? 3.0 : 0.0);
    // Plays only what the script has left over: with --run 10 and a script of 4 seconds, 6 more
    // seconds follow, while a script longer than --run is not cut short. The small margin keeps
    // rounding in the sum from adding a frame, so 1 second at 1/60 is 60 frames.
    while (elapsed + 1e-9 < total) {
        session.Frame(opts.dt);
        elapsed += opts.dt;
    }
    // Written after the extra frames, so it shows the state at the very end of the run.
    if (!opts.dumpFile.empty()) writeDump(opts.dumpFile);
    return 0;
}

}  // namespace lamplight::app
