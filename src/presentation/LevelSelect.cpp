/*
 * Runs a paged level picker over a fixed row of slots. Open works out the furthest level on offer
 * and the page holding the current one, then Show redraws the slots from page_ and furthest_, as
 * it does after each page turn. While the screen is up the game manager's canMove is false; Close
 * sets it back, and PlaySlot goes through Close before loading.
 */
#include "presentation/LevelSelect.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/Resources.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"

namespace lamplight {

using namespace engine;

namespace {
// Replaces the first occurrence only; a format without the token comes back as it was.
std::string Fill(std::string format, const std::string& token, const std::string& value) {
    if (auto at = format.find(token); at != std::string::npos) format.replace(at, token.size(), value);
    return format;
}
bool LevelExists(int n) { return Resources::Exists("Levels/Level" + std::to_string(n)); }
}  // namespace

void LevelSelect::Start() {
    if (screen) screen->SetActive(false);
}

void LevelSelect::Open() {
    auto& gm = GameManager::Instance;
    // The check for empty slots also keeps the page division below from dividing by zero.
    if (!Present(gm) || !gm->canMove || gm->levelCompleteRunning() || slots.empty()) return;
    // Levels past the last shipped one are not offered (the resume point may lie beyond).
    furthest_ = std::max(1, gm->playerData.lastLevel);
    while (furthest_ > 1 && !LevelExists(furthest_)) --furthest_;
    const int current = std::clamp(gm->currentLevelNum, 1, furthest_);
    // With 9 slots, level 13 gives (13 - 1) / 9 = 1, the second page, which holds levels 10 to 18.
    page_ = (current - 1) / PageSize();
    gm->canMove = false;  // the board keeps still under the screen
    if (screen) screen->SetActive(true);
    Show();
}

void LevelSelect::Close() {
    // A call while the screen is closed must not set canMove, which something else may be holding
    // false.
    if (!isOpen()) return;
    screen->SetActive(false);
    if (auto& gm = GameManager::Instance; Present(gm)) gm->canMove = true;
}

void LevelSelect::NextPage() {
    // With 9 slots and furthest level 18, page 1 is the last, since 2 * 9 is not below 18.
    if ((page_ + 1) * PageSize() < furthest_) ++page_;
    Show();
}

void LevelSelect::PreviousPage() {
    if (page_ > 0) --page_;
    Show();
}

void LevelSelect::PlaySlot(int slot) {
    if (!isOpen() || slot < 0 || slot >= PageSize()) return;
    // The reverse of the sum in Open: slot 3 on page 1 of 9 slots is 9 + 3 + 1 = 13.
    const int n = page_ * PageSize() + slot + 1;
    if (n > furthest_) return;
    Close();
    if (auto& gm = GameManager::Instance; Present(gm)) gm->LoadLevel(n);
}

void LevelSelect::Show() {
    const int first = page_ * PageSize() + 1;
    const int last = std::min(furthest_, first + PageSize() - 1);
    if (pageText)
        pageText->text = Fill(Fill(pageFormat, "{first}", std::to_string(first)), "{last}", std::to_string(last));
    const auto& play = PlayManager::Instance;
    for (int i = 0; i < PageSize(); ++i) {
        const int n = first + i;
        const bool offered = n <= furthest_;
        if (slots[size_t(i)]) slots[size_t(i)]->gameObject().SetActive(offered);
        // The number and star lists may be shorter than slots, so each index is checked first.
        if (size_t(i) < slotNumbers.size() && slotNumbers[size_t(i)]) slotNumbers[size_t(i)]->text = std::to_string(n);
        if (size_t(i) < slotStars.size() && slotStars[size_t(i)]) {
            const int stars = Present(play) ? play->bestResults().StarsOf(n) : 0;
            std::string s;
            // No stars leaves the text blank, not three empty stars; two stars give on, on, off.
            for (int k = 0; k < 3 && stars > 0; ++k) s += k < stars ? starOn : starOff;
            slotStars[size_t(i)]->text = s;
        }
    }
    if (previousButton) previousButton->SetActive(page_ > 0);
    if (nextButton) nextButton->SetActive(last < furthest_);
}

void LevelSelect::Reflect(TypeBuilder<LevelSelect>& t) {
    t.field("screen", &LevelSelect::screen)
        .field("pageText", &LevelSelect::pageText)
        .field("pageFormat", &LevelSelect::pageFormat)
        .field("slots", &LevelSelect::slots)
        .field("slotNumbers", &LevelSelect::slotNumbers)
        .field("slotStars", &LevelSelect::slotStars)
        .field("starOn", &LevelSelect::starOn)
        .field("starOff", &LevelSelect::starOff)
        .field("previousButton", &LevelSelect::previousButton)
        .field("nextButton", &LevelSelect::nextButton);
    t.op("Open", &LevelSelect::Open)
        .op("Close", &LevelSelect::Close)
        .op("NextPage", &LevelSelect::NextPage)
        .op("PreviousPage", &LevelSelect::PreviousPage)
        .op("PlaySlot", &LevelSelect::PlaySlot);
}

}  // namespace lamplight
