#pragma once
// The level editor: a board of up to 7 x 10 cells edited by taps, with a live verdict from
// the solver (run a slice per frame, so no frame waits for it), played at once as a level
// without a number, shared as a code and kept among the player's own levels.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "game/SavedLevels.h"
#include "rules/LevelText.h"
#include "rules/SolveJob.h"

namespace lamplight {

class LevelEditor : public engine::Component {
public:
    static engine::Ref<LevelEditor> Instance;
    static constexpr int kMaxWidth = 7, kMaxHeight = 10;
    static constexpr int kMinSide = 3;

    // What a tap cycles a cell through, in order.
    enum class Kind : int { Tile = 0, DarkLamp, LitLamp, Wall, NoTile, Start, Count };

    // The screen, the area the cells fill and the panel of controls; the panel goes below
    // the cells upright and beside them sideways.
    engine::Ref<engine::GameObject> screen;
    // What the screen holds, kept clear of the banner and the other bars of the board's frame.
    engine::Ref<engine::UIRect> body;
    std::vector<engine::Ref<engine::UIRect>> bottomBar;  // the banner: the body stays above these
    // Sideways the panel is narrower and taller: its size, and where the named controls go
    // (position and size in the panel, anchored as upright). Upright they stay as the scene has them.
    float sidewaysWidth = 460, sidewaysHeight = 450;
    std::vector<std::string> sidewaysNames;
    std::vector<engine::Vec2> sidewaysPositions, sidewaysSizes;
    engine::Ref<engine::UIRect> gridArea;
    engine::Ref<engine::UIRect> controls;
    float controlsWidth = 600, controlsHeight = 250, margin = 6, sideMargin = 28, sidewaysMargin = 0, cellGap = 6,
          maxCell = 110;
    // One cell: a Button over the whole cell, with children "Face" (an Image in the kind's
    // colour, inset by cellGap), "Mark" (an Image: a lamp or the ball) and "Label" (a Text:
    // a transformer's mark).
    engine::Template cellTemplate;
    std::vector<engine::Color> kindColors;  // per Kind
    std::vector<engine::Color> markColors;  // per Kind; alpha 0 hides the mark
    std::string transformerMark = "T";
    int defaultWidth = 5, defaultHeight = 7;

    engine::Ref<engine::Text> verdictText, widthText, heightText, modeText;
    std::string thinkingText = "Thinking…";
    std::string unsolvableText = "Unsolvable";
    std::string solvedFormat = "Par {par} · {count} shortest solutions";
    std::string solvedOneFormat = "Par {par} · 1 shortest solution";
    std::string tooManyText = "Too many ways to check";
    std::string noStartText = "Place the ball's start";
    std::string noLampText = "Add a dark lamp";
    std::string allLitText = "Leave a lamp dark";
    std::string unplayableText = "This board cannot be played";
    std::string widthFormat = "W {n}", heightFormat = "H {n}";
    std::string modeOffText = "Turn: off", modeOnText = "Turn: on";
    // The control that switches taps to placing transformers, and its colour while on.
    engine::Ref<engine::Button> turnButton;
    engine::Color turnOnColor{0.62f, 0.45f, 0.12f, 1};
    // States the search expands per frame, and at most in all.
    int stepBudget = 2000;
    int stateLimit = 500'000;

    // Controls that need a solvable board.
    engine::Ref<engine::Button> playButton, shareButton, saveButton;
    engine::Color disabledColor{1, 1, 1, 0.06f};  // their background while they cannot be used
    // The way back from playing an edited level, shown with the play HUD.
    engine::Ref<engine::GameObject> editButton;
    engine::Ref<engine::GameObject> hudRoot;

    // The saved levels: a window listing a page of them, and the delete confirmation.
    engine::Ref<engine::GameObject> savedScreen, confirmRoot;
    std::vector<engine::Ref<engine::GameObject>> savedSlots;  // each a row with Load and Delete
    std::vector<engine::Ref<engine::Text>> savedLabels;
    engine::Ref<engine::Text> savedPageText, confirmText, savedEmptyText;
    engine::Ref<engine::GameObject> savedPrevious, savedNext;
    std::string savedLabelFormat = "{n}. {w} × {h} · par {par}";
    std::string savedDamagedFormat = "{n}. (damaged)";
    std::string confirmFormat = "Delete level {n}?";
    std::string savedPageFormat = "{first} – {last} of {count}";

    void Awake() override;
    void Start() override;
    void Update() override;

    void Open();
    void Close();
    // A tap on the cell x + y * kMaxWidth.
    void TapCell(int index);
    void ToggleTurnMode();
    void Wider();
    void Narrower();
    void Taller();
    void Shorter();
    void Play();
    void BackToEditor();
    void Share();
    void Save();
    void OpenSaved();
    void CloseSaved();
    void SavedNextPage();
    void SavedPreviousPage();
    void LoadSaved(int slot);
    void AskDelete(int slot);
    void ConfirmDelete();
    void CancelDelete();

    bool isOpen() const { return screen && screen->activeSelf(); }
    bool playing() const { return playing_; }
    int width() const { return w_; }
    int height() const { return h_; }
    Kind KindAt(int x, int y) const { return cells_[size_t(x + y * kMaxWidth)]; }
    bool HasTransformer(int x, int y) const;
    bool turnMode() const { return turnMode_; }
    const std::string& verdict() const { return verdict_; }
    bool thinking() const { return !job_.done(); }
    const SolveJob& job() const { return job_; }
    // The board as a level: its grid and transformers, its par when known.
    LevelSource Source() const;
    const SavedLevels& saved() const { return saved_; }
    // The last code this editor shared.
    const std::string& sharedCode() const { return sharedCode_; }
    // Loads a level into the editor; false when it does not fit its limits.
    bool Load(const LevelSource& level);

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<LevelEditor>& t);

private:
    void Edited();
    void Resize(int w, int h);
    void BuildCells();
    void Layout();
    float BottomInset(const engine::Canvas& canvas) const;
    void ShowCells();
    void ShowVerdict();
    void ShowSaved();
    void StoreSaved();

    std::vector<Kind> cells_ = std::vector<Kind>(size_t(kMaxWidth * kMaxHeight), Kind::Tile);
    std::vector<GridCell> transformers_;
    int w_ = 5, h_ = 7;
    bool turnMode_ = false;
    bool playing_ = false, sawComplete_ = false;
    int returnLevel_ = 1;
    SolveJob job_;
    std::string verdict_;
    std::vector<engine::Ref<engine::GameObject>> cellObjects_;
    int layoutW_ = 0, layoutH_ = 0, laidW_ = 0, laidH_ = 0;
    float insetBottom_ = -1;
    std::optional<engine::Color> turnOffColor_;
    struct Placement {
        engine::Ref<engine::UIRect> rect;
        engine::Vec2 upright, uprightSize, sideways, sidewaysSize;
    };
    std::vector<Placement> placements_;
    std::vector<engine::Color> enabledColors_;  // of playButton, shareButton, saveButton
    SavedLevels saved_;
    int savedPage_ = 0, deleting_ = -1;
    std::string sharedCode_;
};

}  // namespace lamplight
