#pragma once
// The level select screen: levels 1 up to the furthest reached, a page of slots at a time,
// each with its number and the stars of its best result. Picking one plays it; the resume
// point stays where it is.
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

class LevelSelect : public engine::Component {
public:
    engine::Ref<engine::GameObject> screen;
    engine::Ref<engine::Text> pageText;
    std::string pageFormat = "{first} - {last}";
    // The slots of one page in order; each has a Button, and Texts for the number and stars.
    std::vector<engine::Ref<engine::Button>> slots;
    std::vector<engine::Ref<engine::Text>> slotNumbers;
    std::vector<engine::Ref<engine::Text>> slotStars;
    std::string starOn = "\u2605", starOff = "\u2606";
    engine::Ref<engine::GameObject> previousButton, nextButton;

    void Start() override;

    void Open();
    void Close();
    void NextPage();
    void PreviousPage();
    // Plays the level in the slot (0 the first of the page).
    void PlaySlot(int slot);

    bool isOpen() const { return screen && screen->activeSelf(); }
    int page() const { return page_; }
    // The highest level that can be picked: the resume point, or the last shipped level.
    int furthestLevel() const { return furthest_; }
    static void Reflect(engine::TypeBuilder<LevelSelect>& t);

private:
    void Show();
    int PageSize() const { return int(slots.size()); }
    int page_ = 0;
    int furthest_ = 1;
};

}  // namespace lamplight
