/*
 * Opens a level from its code and hands out the code of the board on screen. An incoming code is
 * decoded, then solved, and reaches the game manager once both steps have passed; a refusal ends
 * in the message window instead. Going out, the current level and its extras are encoded, then
 * logged, shared and reported through one common path.
 */
#include "game/SharedLevel.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/ShareText.h"
#include "game/GameManager.h"
#include "obstacles/ObstacleSpawner.h"
#include "rules/BoardRules.h"
#include "rules/EscapeText.h"
#include "rules/ShareCode.h"
#include "rules/Solver.h"
#include "services/AnalyticsManager.h"

namespace lamplight {

using namespace engine;

Ref<SharedLevel> SharedLevel::Instance;
std::string SharedLevel::startCode;

namespace {
// Replaces the first occurrence of key; text without it comes back unchanged.
std::string Fill(std::string text, const std::string& key, const std::string& value) {
    if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}
// Breaks text at spaces into lines of at most `width` characters (a longer word stands alone).
std::string WrapLines(const std::string& text, int width) {
    std::string out, line;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(at, end - at);
        // Steps past the space. After the last word this lands beyond the end of text, which ends
        // the loop.
        at = end + 1;
        // Runs of spaces yield empty words, so they collapse into one space.
        if (word.empty()) continue;
        // The 1 counts the joining space. With width 10, "This level" fits exactly, and adding
        // "has" would make 14, so "has" starts the next line.
        if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return out + line;
}
}  // namespace

void SharedLevel::ResetStatics() { Instance.reset(); }

void SharedLevel::Awake() {
    // The first live instance keeps the slot; a later one does not replace it.
    if (!Present(Instance)) Instance = ref<SharedLevel>();
    if (messageRoot) messageRoot->SetActive(false);
}

void SharedLevel::Start() {
    if (startCode.empty()) return;
    StartRoutine(OpenAtStart());
}

Routine SharedLevel::OpenAtStart() {
    // The manager builds the player's own board in its start-up; the shared one replaces it
    // a frame later, so completing or refusing it leaves that board as the way back.
    co_await WaitNextFrame();
    // Taking the code empties the static, so a later Start in the same run finds nothing to open
    // again.
    const std::string code = std::exchange(startCode, std::string());
    Open(code);
}

void SharedLevel::Update() {
    if (!shareButton) return;
    // activeInHierarchy also covers a hidden parent of the HUD. An open message hides the button
    // too.
    const bool show = hudRoot && hudRoot->activeInHierarchy() && !(messageRoot && messageRoot->activeSelf());
    if (shareButton->activeSelf() != show) shareButton->SetActive(show);
}

// message_ keeps the unwrapped reason, while the window gets the wrapped one. It works without a
// window, since both references are optional.
void SharedLevel::Refuse(const std::string& reason) {
    message_ = reason;
    if (messageText) messageText->text = WrapLines(reason, lineLength);
    if (messageRoot) messageRoot->SetActive(true);
    Log::Warning("Shared level refused: " + EscapeText(reason));
}

// Every refusal returns before CloseMessage, so the board on screen and openedCode_ stay as they
// were when a code fails.
bool SharedLevel::Open(const std::string& code) {
    auto& gm = GameManager::Instance;
    if (!Present(gm)) return false;
    std::string error;
    auto source = DecodeShareCode(code, &error);
    if (!source) {
        Refuse(Fill(refusedFormat, "{reason}", error));
        return false;
    }
    // The transformers go into the model because they take part in the solution and so affect both
    // solvability and par.
    const BoardModel model = FromLevel(source->level, false, source->extras.transformers);
    const Solution s = Solve(model);
    if (s.status == SolveStatus::Invalid) {
        Log::Info("Shared level not playable: " + EscapeText(s.reason));
        Refuse(unplayableText);
        return false;
    }
    if (s.status == SolveStatus::NoSolution) {
        Refuse(unsolvableText);
        return false;
    }
    // A board too large to decide opens without a par, like a level with no recorded moves.
    std::optional<int> par;
    // Par is the number of steps in the solution found.
    if (s.status == SolveStatus::Solved) par = int(s.steps.size());
    CloseMessage();
    openedCode_ = code;
    Log::Info("Opening a shared level, par " + (par ? std::to_string(*par) : std::string("unknown")));
    gm->LoadSharedLevel(*source, par);
    // An unknown par is reported as 0.
    AnalyticsManager::SendAnalyticsEvent("SharedLevelPlayed", AnalyticsObjectMap{}, float(par.value_or(0)));
    return true;
}

std::optional<std::string> SharedLevel::CurrentCode(std::string* error) const {
    auto& gm = GameManager::Instance;
    // error is written without a check here, so callers must pass a valid pointer.
    if (!Present(gm) || !gm->currentLevel()) {
        *error = "no board on screen";
        return std::nullopt;
    }
    LevelSource src;
    src.level = *gm->currentLevel();
    // A shared board takes its extras from the manager, since its code supplied them. A numbered
    // level loads them by number, and a failed load leaves them empty. A daily board is encoded
    // without extras.
    if (gm->playingShared) src.extras = gm->sharedExtras();
    else if (!gm->playingDaily) {
        std::string reason;
        if (auto extras = ObstacleSpawner::LoadLevelExtras(gm->currentLevelNum, &reason)) src.extras = *extras;
    }
    return EncodeShareCode(src, error);
}

std::optional<std::string> SharedLevel::HandOn(const std::optional<std::string>& code, const char* what,
                                               const std::string& error, float value) {
    if (!code) {
        Log::Warning(std::string("No level code for ") + what + ": " + EscapeText(error));
        return std::nullopt;
    }
    // The code is the game's own base64url text; printed as it stands so it can be copied.
    Log::Info("Level code : " + *code);
    ShareText(*code);
    AnalyticsManager::SendAnalyticsEvent("LevelShared", AnalyticsObjectMap{}, value);
    return code;
}

void SharedLevel::Share() {
    std::string error;
    auto code = CurrentCode(&error);
    auto& gm = GameManager::Instance;
    // Daily and shared boards have no level number of their own, so they are reported as 0.
    const float level = float(Present(gm) && !gm->playingUnnumbered() ? gm->currentLevelNum : 0);
    // sharedCode_ keeps the previous code when encoding fails.
    if (auto shared = HandOn(code, "this board", error, level)) sharedCode_ = *shared;
}

void SharedLevel::CloseMessage() {
    message_.clear();
    if (messageRoot) messageRoot->SetActive(false);
}

void SharedLevel::Reflect(TypeBuilder<SharedLevel>& t) {
    t.field("messageRoot", &SharedLevel::messageRoot)
        .field("messageText", &SharedLevel::messageText)
        .field("refusedFormat", &SharedLevel::refusedFormat)
        .field("unsolvableText", &SharedLevel::unsolvableText)
        .field("unplayableText", &SharedLevel::unplayableText)
        .field("lineLength", &SharedLevel::lineLength)
        .field("shareButton", &SharedLevel::shareButton)
        .field("hudRoot", &SharedLevel::hudRoot);
    t.op("Share", &SharedLevel::Share).op("CloseMessage", &SharedLevel::CloseMessage);
}

}  // namespace lamplight
