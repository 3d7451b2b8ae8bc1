/*
 * Lets the player draw a small board, has a solver check that it can be completed, and then plays,
 * shares or stores it. A change to the board ends in Edited(), which turns the cells into a level
 * through Source() and starts a new search; Update() advances that search a little per frame and
 * ShowVerdict() reports the outcome. Play, Share and Save go ahead only on a solved board. Stored
 * boards are kept as share codes and decoded again for listing and loading. Start() has to come
 * first, as it sets the size, creates the cell objects and starts the first search.
 */
#include "game/LevelEditor.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/SaveStore.h"
#include "engine/ui/UILayout.h"
#include "game/GameManager.h"
#include "game/SharedLevel.h"
#include "presentation/LevelSelect.h"
#include "rules/BoardRules.h"
#include "rules/EscapeText.h"
#include "rules/ShareCode.h"

namespace lamplight {

using namespace engine;

Ref<LevelEditor> LevelEditor::Instance;

namespace {
// Replaces the first occurrence of the key and no later one; a text without the key comes back
// unchanged. Calls are nested to fill several keys.
std::string Fill(std::string text, const std::string& key, const std::string& value) {
    if (auto at = text.find(key); at != std::string::npos) text.replace(at, key.size(), value);
    return text;
}

// The order must match LevelEditor::Kind: Source() uses a kind as an index into this list, and
// Load() turns the index found here back into a kind. Reordering one without the other would
// change what the cells mean.
constexpr CellType kCellTypes[] = {CellType::Tile, CellType::PushableUnlit, CellType::PushableLit,
                                   CellType::Wall, CellType::None,          CellType::Player};

// A kind beyond the end of the scene's colour list is drawn white instead of reading past the
// list.
Color ColorOf(const std::vector<Color>& colors, LevelEditor::Kind kind) {
    return size_t(kind) < colors.size() ? colors[size_t(kind)] : Color{1, 1, 1, 1};
}
}  // namespace

void LevelEditor::ResetStatics() { Instance.reset(); }

void LevelEditor::Awake() {
    // The first editor to wake keeps the static reference; a later one does not replace it while
    // the first is present.
    if (!Present(Instance)) Instance = ref<LevelEditor>();
    for (auto* go : {screen.get(), savedScreen.get(), confirmRoot.get(), editButton.get()})
        if (go) go->SetActive(false);
}

void LevelEditor::Start() {
    w_ = std::clamp(defaultWidth, kMinSide, kMaxWidth);
    h_ = std::clamp(defaultHeight, kMinSide, kMaxHeight);
    // Index 0 is the cell (0, 0), so a new board already has its start.
    cells_[0] = Kind::Start;
    auto& store = SaveStore::Default();
    if (store.Exists(kSavedLevelsKey)) {
        if (auto saved = store.Load<SavedLevels>(kSavedLevelsKey)) saved_ = std::move(*saved);
        else Log::Warning("The saved levels could not be read; the editor starts with none");
    }
    BuildCells();
    // Remembers two placements for each named control: the upright one as the scene has it, and
    // the sideways one from the parallel lists. This must happen before the first Layout(), which
    // overwrites the rectangles. A name without an entry in a list keeps its upright value for
    // that part.
    for (size_t i = 0; controls && i < sidewaysNames.size(); ++i) {
        auto* go = controls->gameObject().Find(sidewaysNames[i]);
        auto r = go ? go->GetComponent<UIRect>() : nullptr;
        if (!r) {
            Log::Warning("The editor has no control " + sidewaysNames[i] + " to place sideways");
            continue;
        }
        placements_.push_back({r, r->anchoredPosition, r->sizeDelta,
                               i < sidewaysPositions.size() ? sidewaysPositions[i] : r->anchoredPosition,
                               i < sidewaysSizes.size() ? sidewaysSizes[i] : r->sizeDelta});
    }
    Edited();
}

// Creates objects for the largest board once; ShowCells() later hides those outside the current
// size. They are added row by row, so an object's position in cellObjects_ equals its cell's index
// in cells_, which the other methods rely on.
void LevelEditor::BuildCells() {
    if (!cellTemplate || !gridArea) return;
    for (int y = 0; y < kMaxHeight; ++y)
        for (int x = 0; x < kMaxWidth; ++x) {
            auto go = world().Instantiate(cellTemplate.root, &gridArea->gameObject());
            go->name = "Cell_" + std::to_string(x) + "_" + std::to_string(y);
            // The tap carries the cell's index. The row stride is kMaxWidth and not the current
            // width, so the cell (2, 1) is kMaxWidth + 2 at any board size and the binding never
            // needs renewing.
            if (auto b = go->GetComponent<Button>())
                b->onClick = {Binding{gameObject().ref(), "TapCell", Value(x + y * kMaxWidth)}};
            cellObjects_.push_back(go);
        }
}

bool LevelEditor::HasTransformer(int x, int y) const {
    return std::any_of(transformers_.begin(), transformers_.end(),
                       [&](const GridCell& t) { return t.x == x && t.y == y; });
}

// Builds a level from the current width and height; cells kept outside that size are left out.
LevelSource LevelEditor::Source() const {
    LevelSource src;
    src.level.width = w_;
    src.level.height = h_;
    CellGrid grid(w_, h_);
    std::vector<CellRef> shared;
    // One immutable Cell per type is shared by all grid positions of that type, so a large board
    // needs no object per cell.
    for (CellType t : kCellTypes) shared.push_back(std::make_shared<const Cell>(t));
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y) grid.at(x, y) = shared[size_t(KindAt(x, y))];
    src.level.levelLayout = std::move(grid);
    for (const GridCell& t : transformers_) src.extras.transformers.push_back({t.x, t.y, 1});
    // The move count is filled in only once the search has solved the board; until then src.moves
    // keeps its default.
    if (job_.done() && job_.status() == SolveStatus::Solved) src.moves = job_.par();
    return src;
}

// Takes over a level if the editor can represent it. All checks come before the first change, so a
// false result leaves the board being edited as it was.
bool LevelEditor::Load(const LevelSource& level) {
    const auto& grid = level.level.levelLayout;
    if (!grid || grid->width() < kMinSide || grid->width() > kMaxWidth || grid->height() < kMinSide ||
        grid->height() > kMaxHeight || !level.extras.walkers.empty() || !level.extras.patrols.empty() ||
        !level.extras.passengers.empty())
        return false;
    // Source() writes every transformer with reach 1, so another reach would be lost on the way
    // back out.
    for (const TransformerPlacement& t : level.extras.transformers)
        if (t.reach != 1) return false;
    w_ = grid->width();
    h_ = grid->height();
    // Clears the whole array, including cells outside the loaded size, so that widening the board
    // afterwards does not bring back pieces of the previous one.
    std::fill(cells_.begin(), cells_.end(), Kind::Tile);
    for (int x = 0; x < w_; ++x)
        for (int y = 0; y < h_; ++y) {
            const CellRef& c = grid->at(x, y);
            // An empty reference, or a type missing from kCellTypes, becomes a gap in the board.
            Kind k = Kind::NoTile;
            for (size_t i = 0; c && i < std::size(kCellTypes); ++i)
                if (kCellTypes[i] == c->myType) k = Kind(i);
            cells_[size_t(x + y * kMaxWidth)] = k;
        }
    transformers_.clear();
    for (const TransformerPlacement& t : level.extras.transformers) transformers_.push_back({t.x, t.y});
    Edited();
    return true;
}

// The common end of every change to the board. Replacing job_ drops a search still running for the
// old board, and the verdict shown next belongs to the new one.
void LevelEditor::Edited() {
    // job_ still belongs to the previous board here, so src.moves may hold that board's count; the
    // solver is given just the level and the transformers.
    const LevelSource src = Source();
    job_ = SolveJob(FromLevel(src.level, false, src.extras.transformers), size_t(std::max(1, stateLimit)));
    ShowCells();
    ShowVerdict();
}

void LevelEditor::Update() {
    auto& gm = GameManager::Instance;
    if (!Present(gm)) return;
    // Watches an edited board that is being played. It has ended when the shared board is gone and
    // no completion is running. The editor reopens only if a completion was seen; leaving for
    // another board in some other way just ends the watch.
    if (playing_) {
        // Completing the level goes back to the player's own board; the editor comes back
        // once that is up.
        sawComplete_ = sawComplete_ || gm->levelCompleteRunning();
        if (!gm->playingShared && !gm->levelCompleteRunning()) {
            playing_ = false;
            if (sawComplete_) Open();
        }
    }
    if (editButton) {
        const bool show = playing_ && gm->playingShared && hudRoot && hudRoot->activeInHierarchy();
        if (editButton->activeSelf() != show) editButton->SetActive(show);
    }
    if (!isOpen()) return;
    gm->canMove = false;  // the board keeps still under the screen, whatever else enables it
    Layout();
    // The search is spread over frames, with stepBudget as the share for one frame (at least 1),
    // so the screen keeps responding. It advances only while the editor is open.
    if (!job_.done() && job_.Step(size_t(std::max(1, stepBudget)))) ShowVerdict();
}

// Finds how far the active bottom bars reach above the canvas's lower edge, taking the highest
// one. The boxes are divided by the scale factor to get canvas units: a bar top 150 pixels up at a
// factor of 1.5 gives 100. With no active bar the result is 0.
float LevelEditor::BottomInset(const Canvas& canvas) const {
    const UIBox box = CanvasBox(world(), canvas);
    const float k = canvas.ScaleFactor(world().screenWidth, world().screenHeight);
    float inset = 0;
    for (const auto& bar : bottomBar)
        if (bar && bar->gameObject().activeInHierarchy() && k > 0)
            if (auto b = LayoutBoxOf(world(), bar->gameObject())) inset = std::max(inset, (b->y1 - box.y0) / k);
    return inset;
}

void LevelEditor::Layout() {
    if (!gridArea || !controls) return;
    auto canvas = gridArea->gameObject().GetComponentInParent<Canvas>();
    if (!canvas) return;
    const int sw = world().screenWidth, sh = world().screenHeight;
    const float bottomNow = BottomInset(*canvas);
    // Runs every frame while the editor is open, so it stops here unless the screen, the board
    // size or the bottom bar has changed. Callers set layoutW_ to 0 to force a new layout.
    if (sw == layoutW_ && sh == layoutH_ && w_ == laidW_ && h_ == laidH_ && bottomNow == insetBottom_) return;
    layoutW_ = sw, layoutH_ = sh, laidW_ = w_, laidH_ = h_;
    const UIBox box = CanvasBox(world(), *canvas);
    const float k = canvas->ScaleFactor(sw, sh);
    if (k <= 0) return;
    // The banner stays visible: the body keeps clear of it.
    const float bottom = bottomNow;
    insetBottom_ = bottom;
    // Stretches the body over its parent, less the strip at the bottom. With a strip of 100 the
    // height shrinks by 100 and the centre rises by 50, so the upper edge stays in place.
    if (body) {
        body->anchorMin = {0, 0};
        body->anchorMax = {1, 1};
        body->pivot = {0.5f, 0.5f};
        body->sizeDelta = {0, -bottom};
        body->anchoredPosition = {0, bottom / 2};
    }
    // From here on sizes are in canvas units. A usable area wider than it is high puts the
    // controls beside the board, otherwise below it.
    const float W = box.width() / k, H = box.height() / k - bottom;
    const bool sideways = W > H;
    UIRect& c = *controls;
    const float cw = sideways ? sidewaysWidth : controlsWidth, ch = sideways ? sidewaysHeight : controlsHeight;
    c.sizeDelta = {cw, ch};
    for (const Placement& p : placements_) {
        p.rect->anchoredPosition = sideways ? p.sideways : p.upright;
        p.rect->sizeDelta = sideways ? p.sidewaysSize : p.uprightSize;
    }
    UIRect& g = *gridArea;
    g.anchorMin = {0, 0};
    g.anchorMax = {1, 1};
    g.pivot = {0.5f, 0.5f};
    float gw, gh;
    // The board's area gets equal gaps on its left and towards the controls, (sideMargin + margin)
    // / 2 each. With a width of 1000, cw 300, sideMargin 20 and margin 40, the area is 620 wide
    // and centred at 340: it runs from 30 to 650, and the controls begin at 680.
    if (sideways) {
        c.anchorMin = c.anchorMax = {1, 0.5f};
        c.pivot = {1, 0.5f};
        c.anchoredPosition = {-sideMargin, 0};
        // The cells may reach the top and the banner: sideways height is what limits them.
        g.sizeDelta = {-(cw + 2 * sideMargin + margin), -2 * sidewaysMargin};
        g.anchoredPosition = {-(cw + margin) / 2 + (margin - sideMargin) / 2, 0};
        gw = W - cw - 2 * sideMargin - margin, gh = H - 2 * sidewaysMargin;
    } else {
        // Stacks the two with one margin below the controls, one between them and the board, and
        // one above. With ch 400 and margin 20 the controls end at 420 and the board's area begins
        // at 440.
        c.anchorMin = c.anchorMax = {0.5f, 0};
        c.pivot = {0.5f, 0};
        c.anchoredPosition = {0, margin};
        g.sizeDelta = {-2 * sideMargin, -(ch + 3 * margin)};
        g.anchoredPosition = {0, (ch + margin) / 2};
        gw = W - 2 * sideMargin, gh = H - ch - 3 * margin;
    }
    // The board turns a quarter when that gives bigger cells (a tall board on a wide screen).
    const float straight = std::min(gw / float(w_), gh / float(h_));
    const float turned = std::min(gw / float(h_), gh / float(w_));
    // Turning has to gain more than 5 percent, so a nearly equal fit keeps the board upright.
    const bool turn = turned > straight * 1.05f;
    const float cell = std::min(maxCell, turn ? turned : straight);
    const int cols = turn ? h_ : w_, rows = turn ? w_ : h_;
    for (int y = 0; y < kMaxHeight; ++y)
        for (int x = 0; x < kMaxWidth; ++x) {
            const size_t i = size_t(x + y * kMaxWidth);
            if (i >= cellObjects_.size()) continue;
            auto r = cellObjects_[i]->GetComponent<UIRect>();
            if (!r) continue;
            // Turned a quarter clockwise: the board's up points right on screen.
            const int col = turn ? y : x, row = turn ? (w_ - 1 - x) : y;
            r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
            // Centres the board on the area's middle: four columns of 50 lie at -75, -25, 25 and
            // 75.
            r->anchoredPosition = {(float(col) - float(cols - 1) / 2) * cell,
                                   (float(row) - float(rows - 1) / 2) * cell};
            r->sizeDelta = {cell, cell};  // the whole cell takes taps; its face leaves the gap
            if (auto* face = cellObjects_[i]->Find("Face"))
                if (auto fr = face->GetComponent<UIRect>()) fr->sizeDelta = {-cellGap, -cellGap};
            if (auto* label = cellObjects_[i]->Find("Label"))
                if (auto t = label->GetComponent<Text>()) t->fontSize = cell * 0.45f;
        }
}

// Brings the cell objects, size texts and mode button in line with the state, without touching the
// board or the search.
void LevelEditor::ShowCells() {
    for (int y = 0; y < kMaxHeight; ++y)
        for (int x = 0; x < kMaxWidth; ++x) {
            const size_t i = size_t(x + y * kMaxWidth);
            if (i >= cellObjects_.size()) continue;
            GameObject& go = *cellObjects_[i];
            const bool inside = x < w_ && y < h_;
            // Hiding a cell leaves its entry in cells_, so a board made smaller and then larger
            // again shows its old cells.
            if (go.activeSelf() != inside) go.SetActive(inside);
            if (!inside) continue;
            const Kind kind = KindAt(x, y);
            if (auto* face = go.Find("Face"))
                if (auto img = face->GetComponent<Image>()) img->color = ColorOf(kindColors, kind);
            if (auto* mark = go.Find("Mark"))
                if (auto img = mark->GetComponent<Image>()) img->color = ColorOf(markColors, kind);
            if (auto* label = go.Find("Label"))
                if (auto t = label->GetComponent<Text>()) t->text = HasTransformer(x, y) ? transformerMark : "";
        }
    if (widthText) widthText->text = Fill(widthFormat, "{n}", std::to_string(w_));
    if (heightText) heightText->text = Fill(heightFormat, "{n}", std::to_string(h_));
    if (modeText) modeText->text = turnMode_ ? modeOnText : modeOffText;
    if (turnButton)
        if (auto img = turnButton->gameObject().GetComponent<Image>()) {
            // The scene's own colour is kept at the first call, before the tint below can
            // overwrite it; later calls restore it when the mode is off.
            if (!turnOffColor_) turnOffColor_ = img->color;
            img->color = turnMode_ ? turnOnColor : *turnOffColor_;
        }
}

// Turns the state of the search into a text and unlocks the play, share and save buttons for a
// solved board only. Also called while a search runs, which locks them again after an edit.
void LevelEditor::ShowVerdict() {
    const bool solved = job_.done() && job_.status() == SolveStatus::Solved;
    if (!job_.done()) verdict_ = thinkingText;
    else if (solved) {
        const std::string& format = job_.solutionCount() == 1 ? solvedOneFormat : solvedFormat;
        std::string count = std::to_string(job_.solutionCount());
        // A count at the cap may stand for more solutions, so it is shown with a plus sign.
        if (job_.solutionCount() >= SolveJob::kCountCap) count += "+";
        verdict_ = Fill(Fill(format, "{par}", std::to_string(job_.par())), "{count}", count);
    } else if (job_.status() == SolveStatus::NoSolution) verdict_ = unsolvableText;
    else if (job_.status() == SolveStatus::LimitReached) verdict_ = tooManyText;
    else {
        // The search ended without a result about solvability, so the reason is read from the
        // board itself. The first that applies is named: no start, no lamp, no dark lamp, and
        // otherwise a general text. A board with a start and three lit lamps gets allLitText.
        bool hasStart = false;
        int dark = 0, lamps = 0;
        for (int x = 0; x < w_; ++x)
            for (int y = 0; y < h_; ++y) {
                hasStart |= KindAt(x, y) == Kind::Start;
                dark += KindAt(x, y) == Kind::DarkLamp;
                lamps += KindAt(x, y) == Kind::DarkLamp || KindAt(x, y) == Kind::LitLamp;
            }
        verdict_ = !hasStart ? noStartText : lamps == 0 ? noLampText : dark == 0 ? allLitText : unplayableText;
    }
    if (verdictText) verdictText->text = verdict_;
    Button* const buttons[] = {playButton.get(), shareButton.get(), saveButton.get()};
    // The normal colours are recorded once, before the first greying. An absent button still adds
    // an entry, so the indices keep matching the buttons array.
    if (enabledColors_.empty())
        for (Button* b : buttons) {
            auto img = b ? b->gameObject().GetComponent<Image>() : nullptr;
            enabledColors_.push_back(img ? img->color : Color{1, 1, 1, 1});
        }
    for (size_t i = 0; i < std::size(buttons); ++i) {
        Button* b = buttons[i];
        if (!b) continue;
        b->interactable = solved;
        if (auto img = b->gameObject().GetComponent<Image>()) img->color = solved ? enabledColors_[i] : disabledColor;
    }
}

// Does nothing while a completion sequence runs, since that sequence is about to change the board
// underneath.
void LevelEditor::Open() {
    auto& gm = GameManager::Instance;
    if (!Present(gm) || gm->levelCompleteRunning()) return;
    if (auto select = world().FindObjectOfType<LevelSelect>(); select && select->isOpen()) select->Close();
    // Set after the level select has closed, so the board ends up still whatever closing does to
    // this flag.
    gm->canMove = false;
    if (screen) screen->SetActive(true);
    layoutW_ = 0;  // lay out again for the screen as it is now
    Layout();
    ShowCells();
    ShowVerdict();
}

// Leaves for the level select. Play() hides the screen itself instead of calling this, because it
// must go to the board.
void LevelEditor::Close() {
    if (!isOpen()) return;
    CloseSaved();
    screen->SetActive(false);
    auto& gm = GameManager::Instance;
    if (!Present(gm)) return;
    gm->canMove = true;
    if (auto select = world().FindObjectOfType<LevelSelect>()) select->Open();
}

// Handles a tap in one of two ways: in turn mode it adds or removes a transformer, otherwise it
// moves the cell on to its next kind. Taps outside the current size are ignored.
void LevelEditor::TapCell(int index) {
    if (!isOpen() || index < 0) return;
    const int x = index % kMaxWidth, y = index / kMaxWidth;
    if (x >= w_ || y >= h_) return;
    Kind& kind = cells_[size_t(index)];
    if (turnMode_) {
        // A transformer turns the 3 x 3 square around its tile: it needs the whole square on
        // the board, clear of every other transformer's square.
        if (HasTransformer(x, y)) {
            std::erase_if(transformers_, [&](const GridCell& t) { return t.x == x && t.y == y; });
        } else {
            // The centre must be a plain tile at least one cell from each edge: on a board 5 wide,
            // x may be 1 to 3. The kinds of the eight cells around it do not matter here.
            const bool roomy = kind == Kind::Tile && x >= 1 && y >= 1 && x <= w_ - 2 && y <= h_ - 2;
            const bool clear = std::none_of(transformers_.begin(), transformers_.end(), [&](const GridCell& t) {
                // Squares overlap when the centres are at most 2 apart in both directions. Centres
                // at x 2 and 5 in one row cover 1 to 3 and 4 to 6 and are allowed; 2 and 4 would
                // share column 3.
                return std::abs(t.x - x) <= 2 && std::abs(t.y - y) <= 2;
            });
            // A refused tap changes nothing, so the running search and its verdict stay valid.
            if (!roomy || !clear || int(transformers_.size()) >= kMaxTransformers) return;
            transformers_.push_back({x, y});
        }
        Edited();
        return;
    }
    // kind is a reference into cells_, so this changes the board at once. The last kind wraps
    // round to the first.
    kind = Kind((int(kind) + 1) % int(Kind::Count));
    // Goes through the whole array and not just the visible part: a start hidden by making the
    // board smaller would otherwise return as a second one when it grows.
    if (kind == Kind::Start)  // one start: placing it takes it from where it was
        for (int i = 0; i < int(cells_.size()); ++i)
            if (i != index && cells_[size_t(i)] == Kind::Start) cells_[size_t(i)] = Kind::Tile;
    // A transformer needs a plain tile under it, so it goes when the tile changes.
    if (kind != Kind::Tile) std::erase_if(transformers_, [&](const GridCell& t) { return t.x == x && t.y == y; });
    Edited();
}

void LevelEditor::ToggleTurnMode() {
    turnMode_ = !turnMode_;
    // The mode is not part of the board, so the search is not restarted.
    ShowCells();
}

// Keeps the lower left corner fixed and adds or removes cells at the right and top. A size already
// at its limit is clamped back to itself and returns early, without a new search.
void LevelEditor::Resize(int w, int h) {
    w = std::clamp(w, kMinSide, kMaxWidth);
    h = std::clamp(h, kMinSide, kMaxHeight);
    if (w == w_ && h == h_) return;
    w_ = w, h_ = h;
    // Drops transformers whose square no longer fits. Going from width 6 to 5 removes one at x 4
    // (4 > 3) and keeps one at x 3, whose square ends at column 4.
    std::erase_if(transformers_, [&](const GridCell& t) { return t.x > w_ - 2 || t.y > h_ - 2; });
    Edited();
    Layout();
}

void LevelEditor::Wider() { Resize(w_ + 1, h_); }
void LevelEditor::Narrower() { Resize(w_ - 1, h_); }
void LevelEditor::Taller() { Resize(w_, h_ + 1); }
void LevelEditor::Shorter() { Resize(w_, h_ - 1); }

void LevelEditor::Play() {
    auto& gm = GameManager::Instance;
    if (!isOpen() || !Present(gm) || !job_.done() || job_.status() != SolveStatus::Solved) return;
    const LevelSource src = Source();
    CloseSaved();
    screen->SetActive(false);
    // Chosen before the edited board is loaded: the numbered level on screen if there is one,
    // otherwise the player's last level. BackToEditor() loads it again.
    returnLevel_ = gm->playerData.lastLevel;
    if (!gm->playingUnnumbered() && gm->currentLevelNum > 0) returnLevel_ = gm->currentLevelNum;
    playing_ = true;
    sawComplete_ = false;
    Log::Info("Playing an edited level, par " + std::to_string(job_.par()));
    gm->LoadSharedLevel(src, job_.par());
    // Update() held this at false while the editor was open, so it has to be released for play.
    gm->canMove = true;
}

void LevelEditor::BackToEditor() {
    auto& gm = GameManager::Instance;
    if (!playing_ || !Present(gm) || gm->levelCompleteRunning()) return;
    // Cleared before the load, so Update() no longer takes the change of board for the end of a
    // game.
    playing_ = false;
    gm->LoadLevel(returnLevel_);
    Open();
}

void LevelEditor::Share() {
    if (!job_.done() || job_.status() != SolveStatus::Solved) return;
    std::string error;
    auto code = EncodeShareCode(Source(), &error);
    // The code and the error text are both passed on, whether or not encoding worked; sharedCode_
    // changes only when a code comes back.
    if (auto shared = SharedLevel::HandOn(code, "the edited board", error, 0.0f)) sharedCode_ = *shared;
}

void LevelEditor::StoreSaved() {
    if (!SaveStore::Default().Save(kSavedLevelsKey, saved_)) Log::Warning("The saved levels could not be stored");
}

// Stores the board as a share code. A code already in the list is not added twice, and a full list
// loses its oldest entry, the first, to make room.
void LevelEditor::Save() {
    if (!job_.done() || job_.status() != SolveStatus::Solved) return;
    std::string error;
    auto code = EncodeShareCode(Source(), &error);
    if (!code) {
        Log::Warning("The edited board cannot be saved: " + EscapeText(error));
        return;
    }
    if (std::find(saved_.codes.begin(), saved_.codes.end(), *code) == saved_.codes.end()) {
        if (int(saved_.codes.size()) >= SavedLevels::kMaxLevels) saved_.codes.erase(saved_.codes.begin());
        saved_.codes.push_back(*code);
        StoreSaved();
    }
    OpenSaved();
    const int size = std::max(1, int(savedSlots.size()));
    // Turns to the last page, where a new code is: 9 codes in 4 slots give (9 - 1) / 4 = 2, the
    // third page. The size is at least 1 to avoid dividing by zero.
    savedPage_ = (int(saved_.codes.size()) - 1) / size;
    ShowSaved();
}

void LevelEditor::OpenSaved() {
    if (!isOpen() || !savedScreen) return;
    savedScreen->SetActive(true);
    ShowSaved();
}

// Also withdraws an open delete question, so it cannot outlast the list it refers to.
void LevelEditor::CloseSaved() {
    CancelDelete();
    if (savedScreen) savedScreen->SetActive(false);
}

void LevelEditor::SavedNextPage() {
    // Moves on only if the next page would hold something: with 8 codes and 4 slots, page 1 stays
    // because 2 * 4 is not below 8.
    if ((savedPage_ + 1) * int(savedSlots.size()) < int(saved_.codes.size())) ++savedPage_;
    ShowSaved();
}

void LevelEditor::SavedPreviousPage() {
    if (savedPage_ > 0) --savedPage_;
    ShowSaved();
}

void LevelEditor::ShowSaved() {
    const int size = int(savedSlots.size()), count = int(saved_.codes.size());
    if (size == 0) return;
    // A deletion can empty the last page. With 4 slots, going from 9 codes to 8 moves page 2 back
    // to page 1; an empty list gives page 0.
    savedPage_ = std::clamp(savedPage_, 0, std::max(0, (count - 1) / size));
    const int first = savedPage_ * size;
    for (int i = 0; i < size; ++i) {
        const int n = first + i;
        if (savedSlots[size_t(i)]) savedSlots[size_t(i)]->SetActive(n < count);
        if (n >= count || size_t(i) >= savedLabels.size() || !savedLabels[size_t(i)]) continue;
        std::string error;
        // Codes are decoded for display just when their page is shown. One that fails keeps its
        // slot and number under a different label, so it can still be picked for deletion.
        auto src = DecodeShareCode(saved_.codes[size_t(n)], &error);
        std::string label;
        if (src && src->level.levelLayout) {
            label = Fill(savedLabelFormat, "{n}", std::to_string(n + 1));
            label = Fill(Fill(label, "{w}", std::to_string(src->level.levelLayout->width())), "{h}",
                         std::to_string(src->level.levelLayout->height()));
        } else {
            label = Fill(savedDamagedFormat, "{n}", std::to_string(n + 1));
        }
        savedLabels[size_t(i)]->text = label;
    }
    if (savedEmptyText) savedEmptyText->gameObject().SetActive(count == 0);
    if (savedPageText) {
        // Shows the range on this page: page 1 of 9 codes in 4 slots reads 5, 8 and 9, and page 2
        // is cut off by the count to 9, 9 and 9.
        const std::string text = count == 0 ? std::string()
                                            : Fill(Fill(Fill(savedPageFormat, "{first}", std::to_string(first + 1)),
                                                        "{last}", std::to_string(std::min(count, first + size))),
                                                   "{count}", std::to_string(count));
        savedPageText->text = text;
    }
    if (savedPrevious) savedPrevious->SetActive(savedPage_ > 0);
    if (savedNext) savedNext->SetActive(first + size < count);
}

// Replaces the board being edited with a stored one. If decoding or Load() fails, the board stays
// as it was and the list stays open.
void LevelEditor::LoadSaved(int slot) {
    const int n = savedPage_ * int(savedSlots.size()) + slot;
    if (slot < 0 || n >= int(saved_.codes.size())) return;
    std::string error;
    auto src = DecodeShareCode(saved_.codes[size_t(n)], &error);
    if (!src || !Load(*src)) {
        Log::Warning("Saved level " + std::to_string(n + 1) + " cannot be opened: " + EscapeText(error));
        return;
    }
    CloseSaved();
    layoutW_ = 0;
    Layout();
}

void LevelEditor::AskDelete(int slot) {
    const int n = savedPage_ * int(savedSlots.size()) + slot;
    if (slot < 0 || n >= int(saved_.codes.size()) || !confirmRoot) return;
    // Keeps the position in the whole list, not the slot, so turning the page before confirming
    // does not change which level is meant. Nothing is deleted yet.
    deleting_ = n;
    if (confirmText) confirmText->text = Fill(confirmFormat, "{n}", std::to_string(n + 1));
    confirmRoot->SetActive(true);
}

void LevelEditor::ConfirmDelete() {
    // Checked again at the moment of deletion; -1 means that no question is open.
    if (deleting_ < 0 || deleting_ >= int(saved_.codes.size())) return CancelDelete();
    saved_.codes.erase(saved_.codes.begin() + deleting_);
    // The shortened list is stored before the display is renewed, and ShowSaved() then corrects
    // the page number if needed.
    StoreSaved();
    CancelDelete();
    ShowSaved();
}

void LevelEditor::CancelDelete() {
    deleting_ = -1;
    if (confirmRoot) confirmRoot->SetActive(false);
}

// Registers the fields and operations under text names. A name here must stay the same as the one
// used by whatever refers to it, as with the button bindings.
void LevelEditor::Reflect(TypeBuilder<LevelEditor>& t) {
    // Fields of one type register through one loop: each registration call is a sizeable
    // piece of code in the page, and the editor has many fields.
    static const std::pair<const char*, engine::Ref<engine::GameObject> LevelEditor::*> kFields0[] = {
        {"screen", &LevelEditor::screen},           {"editButton", &LevelEditor::editButton},
        {"hudRoot", &LevelEditor::hudRoot},         {"savedScreen", &LevelEditor::savedScreen},
        {"confirmRoot", &LevelEditor::confirmRoot}, {"savedPrevious", &LevelEditor::savedPrevious},
        {"savedNext", &LevelEditor::savedNext},
    };
    for (const auto& [name, member] : kFields0) t.field(name, member);
    static const std::pair<const char*, engine::Ref<engine::UIRect> LevelEditor::*> kFields1[] = {
        {"body", &LevelEditor::body},
        {"gridArea", &LevelEditor::gridArea},
        {"controls", &LevelEditor::controls},
    };
    for (const auto& [name, member] : kFields1) t.field(name, member);
    // Fields that are alone in their type are registered directly, without a table.
    t.field("bottomBar", &LevelEditor::bottomBar);
    static const std::pair<const char*, float LevelEditor::*> kFields2[] = {
        {"sidewaysWidth", &LevelEditor::sidewaysWidth},
        {"sidewaysHeight", &LevelEditor::sidewaysHeight},
        {"controlsWidth", &LevelEditor::controlsWidth},
        {"controlsHeight", &LevelEditor::controlsHeight},
        {"margin", &LevelEditor::margin},
        {"sideMargin", &LevelEditor::sideMargin},
        {"sidewaysMargin", &LevelEditor::sidewaysMargin},
        {"cellGap", &LevelEditor::cellGap},
        {"maxCell", &LevelEditor::maxCell},
    };
    for (const auto& [name, member] : kFields2) t.field(name, member);
    t.field("sidewaysNames", &LevelEditor::sidewaysNames);
    static const std::pair<const char*, std::vector<engine::Vec2> LevelEditor::*> kFields3[] = {
        {"sidewaysPositions", &LevelEditor::sidewaysPositions},
        {"sidewaysSizes", &LevelEditor::sidewaysSizes},
    };
    for (const auto& [name, member] : kFields3) t.field(name, member);
    static const std::pair<const char*, engine::Color LevelEditor::*> kFields4[] = {
        {"disabledColor", &LevelEditor::disabledColor},
        {"turnOnColor", &LevelEditor::turnOnColor},
    };
    for (const auto& [name, member] : kFields4) t.field(name, member);
    static const std::pair<const char*, engine::Ref<engine::Button> LevelEditor::*> kFields5[] = {
        {"turnButton", &LevelEditor::turnButton},
        {"playButton", &LevelEditor::playButton},
        {"shareButton", &LevelEditor::shareButton},
        {"saveButton", &LevelEditor::saveButton},
    };
    for (const auto& [name, member] : kFields5) t.field(name, member);
    t.field("cellTemplate", &LevelEditor::cellTemplate);
    static const std::pair<const char*, std::vector<engine::Color> LevelEditor::*> kFields6[] = {
        {"kindColors", &LevelEditor::kindColors},
        {"markColors", &LevelEditor::markColors},
    };
    for (const auto& [name, member] : kFields6) t.field(name, member);
    static const std::pair<const char*, std::string LevelEditor::*> kFields7[] = {
        {"transformerMark", &LevelEditor::transformerMark},
        {"thinkingText", &LevelEditor::thinkingText},
        {"unsolvableText", &LevelEditor::unsolvableText},
        {"solvedFormat", &LevelEditor::solvedFormat},
        {"solvedOneFormat", &LevelEditor::solvedOneFormat},
        {"tooManyText", &LevelEditor::tooManyText},
        {"noStartText", &LevelEditor::noStartText},
        {"noLampText", &LevelEditor::noLampText},
        {"allLitText", &LevelEditor::allLitText},
        {"unplayableText", &LevelEditor::unplayableText},
        {"widthFormat", &LevelEditor::widthFormat},
        {"heightFormat", &LevelEditor::heightFormat},
        {"modeOffText", &LevelEditor::modeOffText},
        {"modeOnText", &LevelEditor::modeOnText},
        {"savedLabelFormat", &LevelEditor::savedLabelFormat},
        {"savedDamagedFormat", &LevelEditor::savedDamagedFormat},
        {"confirmFormat", &LevelEditor::confirmFormat},
        {"savedPageFormat", &LevelEditor::savedPageFormat},
    };
    for (const auto& [name, member] : kFields7) t.field(name, member);
    static const std::pair<const char*, int LevelEditor::*> kFields8[] = {
        {"defaultWidth", &LevelEditor::defaultWidth},
        {"defaultHeight", &LevelEditor::defaultHeight},
        {"stepBudget", &LevelEditor::stepBudget},
        {"stateLimit", &LevelEditor::stateLimit},
    };
    for (const auto& [name, member] : kFields8) t.field(name, member);
    static const std::pair<const char*, engine::Ref<engine::Text> LevelEditor::*> kFields9[] = {
        {"verdictText", &LevelEditor::verdictText},       {"widthText", &LevelEditor::widthText},
        {"heightText", &LevelEditor::heightText},         {"modeText", &LevelEditor::modeText},
        {"savedPageText", &LevelEditor::savedPageText},   {"confirmText", &LevelEditor::confirmText},
        {"savedEmptyText", &LevelEditor::savedEmptyText},
    };
    for (const auto& [name, member] : kFields9) t.field(name, member);
    t.field("savedSlots", &LevelEditor::savedSlots);
    t.field("savedLabels", &LevelEditor::savedLabels);
    // Operations without an argument, kept apart from those below because a table holds member
    // pointers of one signature.
    static const std::pair<const char*, void (LevelEditor::*)()> kOps[] = {
        {"Open", &LevelEditor::Open},
        {"Close", &LevelEditor::Close},
        {"ToggleTurnMode", &LevelEditor::ToggleTurnMode},
        {"Wider", &LevelEditor::Wider},
        {"Narrower", &LevelEditor::Narrower},
        {"Taller", &LevelEditor::Taller},
        {"Shorter", &LevelEditor::Shorter},
        {"Play", &LevelEditor::Play},
        {"BackToEditor", &LevelEditor::BackToEditor},
        {"Share", &LevelEditor::Share},
        {"Save", &LevelEditor::Save},
        {"OpenSaved", &LevelEditor::OpenSaved},
        {"CloseSaved", &LevelEditor::CloseSaved},
        {"SavedNextPage", &LevelEditor::SavedNextPage},
        {"SavedPreviousPage", &LevelEditor::SavedPreviousPage},
        {"ConfirmDelete", &LevelEditor::ConfirmDelete},
        {"CancelDelete", &LevelEditor::CancelDelete},
    };
    for (const auto& [name, op] : kOps) t.op(name, op);
    // These take an index: a cell for TapCell, a slot on the current page for the other two.
    // BuildCells() binds the cells to "TapCell" by this very text.
    static const std::pair<const char*, void (LevelEditor::*)(int)> kIndexOps[] = {
        {"TapCell", &LevelEditor::TapCell},
        {"LoadSaved", &LevelEditor::LoadSaved},
        {"AskDelete", &LevelEditor::AskDelete},
    };
    for (const auto& [name, op] : kIndexOps) t.op(name, op);
}

}  // namespace lamplight
