/*
 * Counts the moves on the board in play, takes them back one at a time, shows hints worked out by
 * the solver, and turns a completion into stars and a stored result. A newly built board clears
 * all of this state in OnBoardBuilt; from then on a slide or turn stores a snapshot, adds a move
 * and drops the shown hint, and Undo reverses one such step. Hints come from a plan kept between
 * calls: it is reused while the live board matches a state on its path and is solved anew
 * otherwise. The per-frame update reads the keys and hides the HUD under cards and windows.
 */
#include "game/PlayManager.h"

#include <algorithm>
#include <cmath>

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/Resources.h"
#include "engine/render/Camera.h"
#include "engine/storage/SaveStore.h"
#include "game/DailyPuzzle.h"
#include "game/GameManager.h"
#include "obstacles/ObstacleSpawner.h"
#include "obstacles/TransformerBlock.h"
#include "player/PlayerController.h"
#include "rules/BoardRules.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"

namespace lamplight {

using namespace engine;

Ref<PlayManager> PlayManager::Instance;

namespace {

// Switches the drawing of an object's images and texts, its own and its children's.
void ShowDrawing(GameObject& go, bool show) {
    // This runs every frame, so SetEnabled is called only where the state really differs.
    for (auto& c : go.components())
        if ((ComponentCast<Image>(c.get()) || ComponentCast<Text>(c.get())) && c->enabled() != show)
            c->SetEnabled(show);
    for (auto& ch : go.children()) ShowDrawing(*ch, show);
}

Ref<PlayerController> Player() {
    auto& gm = GameManager::Instance;
    return Present(gm) && gm->playerGo ? gm->playerGo->GetComponent<PlayerController>() : nullptr;
}

std::string Fill(std::string format, const std::string& token, const std::string& value) {
    // The search resumes after the inserted value, so a value that contains the token is not
    // filled again.
    for (size_t at = format.find(token); at != std::string::npos; at = format.find(token, at + value.size()))
        format.replace(at, token.size(), value);
    return format;
}

// Board positions are floats that may be slightly off after movement: 2.9999 becomes cell 3, where
// a plain cast would give 2.
int CellOf(float v) { return int(std::lround(v)); }

// A turn by a fraction of a quarter leaves the cells as they were.
int WholeTurns(float quarters) { return quarters == std::round(quarters) ? int(quarters) : 0; }

// The transformers of the board on screen, in the order the spawner placed them.
std::vector<Ref<TransformerBlock>> LiveTransformers(World& w) {
    // The place in this list is the transformer's number in the solver's model, in a hint's step
    // and in turnsAtSolve, so these must all use the same order.
    std::vector<Ref<TransformerBlock>> out;
    if (auto spawner = w.FindObjectOfType<ObstacleSpawner>())
        for (auto& t : spawner->transformers())
            if (Present(t)) out.push_back(t);
    return out;
}

// The par of level n: its recorded shortest solution, carried by the build into the
// resource "Levels/LevelN-par".
std::optional<int> LoadPar(int levelNum) {
    auto text = Resources::LoadText("Levels/Level" + std::to_string(levelNum) + "-par");
    if (!text) return std::nullopt;
    // A missing resource just means no par, without a warning. Text that does not start with a
    // number, or gives zero or less, is logged and also treated as no par. stoi stops at the first
    // character that is not a digit, so "12" followed by a line break still gives 12.
    int par = 0;
    size_t used = 0;
    try {
        par = std::stoi(*text, &used);
    } catch (const std::exception&) { used = 0; }
    if (used == 0 || par <= 0) {
        Log::Warning("Level " + std::to_string(levelNum) + " has an unreadable par file");
        return std::nullopt;
    }
    return par;
}

}  // namespace

void PlayManager::ResetStatics() { Instance.reset(); }

void PlayManager::Awake() {
    if (!Present(Instance)) Instance = ref<PlayManager>();
    // The subscription holds a weak reference, so it does not keep the manager alive, and a call
    // after its destruction does nothing.
    std::weak_ptr<PlayManager> self = ref<PlayManager>();
    builtId_ = GameManager::OnLevelBuilt.Subscribe([self] {
        if (auto m = self.lock(); m && !m->destroyed()) m->OnBoardBuilt();
    });
}

void PlayManager::OnDestroy() { GameManager::OnLevelBuilt.Unsubscribe(builtId_); }

void PlayManager::Start() {
    auto& store = SaveStore::Default();
    if (store.Exists(kBestResultsKey)) best_ = store.Load<BestResults>(kBestResultsKey).value_or(BestResults{});
    // The scene's font sizes are taken before StarsRoutine starts changing them. An empty slot
    // stores 0 so that both lists keep the same indices.
    for (auto& s : stars) starSizes_.push_back(s ? s->fontSize : 0.0f);
    if (cardRoot) cardRoot->SetActive(false);
    ClearHint();
    RefreshHud();
}

void PlayManager::Update() {
    // The keys need no conditions here, because Undo, Restart and Hint each return early when they
    // cannot act.
    const InputState& in = world().input;
    if (in.keyDown(Key::Backspace) || in.keyDown(Key::Z)) Undo();
    if (in.keyDown(Key::R)) Restart();
    if (in.keyDown(Key::H)) Hint();
    // The overlay follows the level-complete card; the HUD gives way to the title (until the
    // first touch, it stands where the buttons are), every card and every window.
    auto& gm = GameManager::Instance;
    if (!Present(gm)) return;
    auto on = [](const Ref<GameObject>& go) { return go && go->activeInHierarchy(); };
    const bool card = on(gm->levelCompleteScreen);
    if (cardRoot && cardRoot->activeSelf() != card) cardRoot->SetActive(card);
    const bool covered = card || on(gm->moreLevelsComingSoonScreen) || on(gm->gameStartScreen) ||
        (gm->rateUsBackground && gm->rateUsBackground->gameObject().activeInHierarchy()) ||
        (gm->settingsAnim && gm->settingsAnim->GetBool("State")) || std::any_of(covers.begin(), covers.end(), on);
    // Equality means the HUD is in the wrong state: active while covered, or inactive while
    // uncovered.
    if (hudRoot && hudRoot->activeSelf() == covered) hudRoot->SetActive(!covered);
    // The first level's swipe hint gives way to the card as well: it would pulse on below it,
    // round the moves panel's edge. Only its drawing is switched, so the hint keeps the state
    // the level gave it.
    if (gm->fingerGo) ShowDrawing(*gm->fingerGo, !card);
    const bool numbered = !gm->playingUnnumbered();
    for (auto& go : numberedOnly)
        if (go && go->activeSelf() != numbered) go->SetActive(numbered);
}

// The arrow is placed again every frame while a hint shows, as the camera, the screen size or the
// hinted object's position may change under it.
void PlayManager::LateUpdate() {
    if (hint_) PlaceHintArrow();
}

// Runs for every built board. Snapshots store lamp states by index into lamps_, and the plan
// points at this board's lamps, so neither may outlive the board they were made on.
void PlayManager::OnBoardBuilt() {
    auto& gm = GameManager::Instance;
    moves_ = 0;
    hintsUsed_ = 0;
    lastStars_.reset();
    history_.clear();
    lamps_.clear();
    turns_.clear();
    plan_.reset();
    for (auto& b : GameManager::currentLevelBlocks)
        if (Present(b))
            if (auto p = b->gameObject().GetComponentInChildren<Pushable>()) lamps_.push_back(p);
    // The par comes from the daily puzzle, the shared level or the numbered level's resource, in
    // that order. Without one, the HUD uses its format without par and a completion earns no
    // stars.
    if (Present(gm) && gm->playingDaily)
        par_ = Present(DailyPuzzle::Instance) ? DailyPuzzle::Instance->par() : std::nullopt;
    else if (Present(gm) && gm->playingShared) par_ = gm->sharedPar();
    else par_ = Present(gm) ? LoadPar(gm->currentLevelNum) : std::nullopt;
    ClearHint();
    RefreshHud();
}

// Hints read the piece, tiles and lamps as whole cells, so they wait until nothing is sliding,
// walking or turning and the level is not finishing.
bool PlayManager::Idle() const {
    auto& gm = GameManager::Instance;
    if (!Present(gm) || !gm->canMove || gm->levelCompleteRunning() || !gm->currentLevel()) return false;
    auto p = Player();
    if (!p || p->midMove || p->isWalking) return false;
    bool turning = false;
    world().ForEachObjectOfType<TransformerBlock>([&](TransformerBlock& t) { turning |= t.isUsed; });
    return !turning;
}

PlayManager::Snapshot PlayManager::Capture() const {
    Snapshot s;
    if (auto p = Player()) {
        s.myPos = p->myPos;
        s.position = p->gameObject().position();
        s.rotation = p->gameObject().rotation();
        s.graphicsRotation = p->graphicsGo ? p->graphicsGo->rotation() : Quat{};
    }
    // A lamp that is gone still gets an entry, as unlit, so that lit[i] keeps belonging to
    // lamps_[i].
    s.lit.reserve(lamps_.size());
    for (auto& l : lamps_) s.lit.push_back(Present(l) && l->isLit);
    return s;
}

// Must be called while the piece's cell and position and the lamps are still as before the slide,
// because Capture reads them now. The rotations are passed in and replace the captured ones, so
// the piece may already have turned to face its new direction.
void PlayManager::NoteSlide(Quat rotationBefore, Quat graphicsRotationBefore) {
    Snapshot s = Capture();
    s.rotation = rotationBefore;
    s.graphicsRotation = graphicsRotationBefore;
    history_.push_back(std::move(s));
    ++moves_;
    ClearHint();
    RefreshHud();
}

void PlayManager::NoteTurn(const Ref<TransformerBlock>& transformer, float quarterTurns) {
    Snapshot s = Capture();
    s.turned = transformer;
    s.quarterTurns = quarterTurns;
    TurnsOf(transformer.get()) += WholeTurns(quarterTurns);
    history_.push_back(std::move(s));
    ++moves_;
    ClearHint();
    RefreshHud();
}

void PlayManager::Undo() {
    if (!undoAvailable()) return;
    Snapshot s = std::move(history_.back());
    history_.pop_back();
    // The square turns back at once; then the piece and the lamps take their earlier state.
    if (Present(s.turned)) {
        s.turned->TurnAtOnce({-s.quarterTurns, 0});
        // The count goes back with the square, so a plan made earlier can recognise the
        // arrangement again.
        TurnsOf(s.turned.get()) -= WholeTurns(s.quarterTurns);
    }
    for (size_t i = 0; i < lamps_.size() && i < s.lit.size(); ++i)
        if (Present(lamps_[i]) && lamps_[i]->isLit != s.lit[i]) lamps_[i]->SetLitAtOnce(s.lit[i]);
    if (auto p = Player()) {
        p->myPos = s.myPos;
        // The parent is looked up by cell only after the square has turned back, so it is the tile
        // that stands there on the restored board. Position and rotation are set after the new
        // parent, which makes them final whatever the change of parent did.
        if (auto b = GameManager::GetBlock(s.myPos); Present(b))
            p->gameObject().SetParent(b->foreignContainer ? b->foreignContainer.get() : &b->gameObject(), true);
        p->gameObject().SetPosition(s.position);
        p->gameObject().SetRotation(s.rotation);
        if (p->graphicsGo) p->graphicsGo->SetRotation(s.graphicsRotation);
    }
    // Only the move is taken back. hintsUsed_ stays, so undoing does not bring back the free hint.
    --moves_;
    Log::Info("Undo : " + std::to_string(moves_) + " moves");
    ClearHint();
    RefreshHud();
    if (auto& gm = GameManager::Instance; Present(gm)) gm->UpdateProgressBar();
}

// The move count and history are not touched here; OnBoardBuilt clears them when a board is built.
void PlayManager::Restart() {
    auto& gm = GameManager::Instance;
    if (!Present(gm) || !gm->canMove || gm->levelCompleteRunning()) return;
    gm->ResetLevel();
}

// Net whole quarter turns of a transformer since the board was built, with an entry added at 0 on
// first use. The const methods search turns_ themselves, as they cannot add an entry, and take a
// missing one as 0.
int& PlayManager::TurnsOf(const TransformerBlock* t) {
    for (auto& [k, n] : turns_)
        if (k == t) return n;
    return turns_.emplace_back(t, 0).second;
}

// Solves the board from its present state and records every state along the solution, so that
// later hints can be looked up instead of searched. Gives nothing when the board is incomplete,
// the model reports a problem, or there is no step left to take.
std::optional<PlayManager::HintPlan> PlayManager::PlanFromHere() const {
    auto& gm = GameManager::Instance;
    auto p = Player();
    if (!Present(gm) || !p || !gm->currentLevel() || !gm->currentLevel()->levelLayout) return std::nullopt;
    // The board as it stands: tiles where they are now, lamps in their states, the piece's
    // cell; the squares' present arrangement is the model's arrangement 0.
    const CellGrid& built = *gm->currentLevel()->levelLayout;
    LevelData live;
    live.levelNum = gm->currentLevelNum;
    live.width = built.width();
    live.height = built.height();
    CellGrid grid(built.width(), built.height());
    // A tile standing outside the level's grid is skipped rather than written out of range.
    auto put = [&](int x, int y, CellType type) {
        if (x >= 0 && y >= 0 && x < grid.width() && y < grid.height()) grid.at(x, y) = std::make_shared<Cell>(type);
    };
    for (auto& b : GameManager::currentLevelBlocks) {
        if (!Present(b)) continue;
        CellType type = CellType::Tile;
        if (Present(b->pushable)) type = b->pushable->isLit ? CellType::PushableLit : CellType::PushableUnlit;
        put(CellOf(b->myPos.x), CellOf(b->myPos.y), type);
    }
    // Written after the tiles, so the piece's mark replaces the tile below it.
    put(CellOf(p->myPos.x), CellOf(p->myPos.y), CellType::Player);
    live.levelLayout = std::move(grid);
    const auto transformers = LiveTransformers(world());
    std::vector<TransformerPlacement> placements;
    for (auto& t : transformers)
        if (Present(t->b)) placements.push_back({CellOf(t->b->myPos.x), CellOf(t->b->myPos.y), t->reach});
    // A transformer without its block was skipped above, which would shift the numbers of those
    // after it, so no plan is made.
    if (placements.size() != transformers.size()) return std::nullopt;

    HintPlan plan;
    plan.model = FromLevel(live, false, placements);
    if (!plan.model.problem.empty()) return std::nullopt;
    // Searching from both ends finds a shortest solution with far fewer states, so a hint
    // off the known path stays quick on the hardest boards.
    SolveOptions options;
    options.search = SolveSearch::BothEnds;
    Solution solution = Solve(plan.model, options);
    // Refusing an empty solution guarantees that a plan has a first step, which NextBestMove takes
    // without checking.
    if (solution.status != SolveStatus::Solved || solution.steps.empty()) return std::nullopt;
    const BoardModel& m = plan.model;
    // Entry i is the lamp behind bit i of the model's lit set. The object is kept rather than its
    // cell, as a turn may carry the lamp elsewhere.
    for (int cell : m.lampCell) {
        auto b = GameManager::GetBlock({float(m.X(cell)), float(m.Y(cell))});
        plan.lampOf.push_back(Present(b) ? b->pushable : nullptr);
    }
    // The present arrangement is the model's 0, so later turns are measured from the counts noted
    // here.
    for (auto& t : transformers) {
        int turns = 0;
        for (auto& [k, n] : turns_)
            if (k == t.get()) turns = n;
        plan.turnsAtSolve.push_back(turns);
    }
    // Replays the solution so that states[i] is the board just before steps[i]. Three steps give
    // three states; the solved board is not stored, as nothing follows it. A turn can change the
    // arrangement and the piece's cell, a slide the cell and the lit lamps.
    HintPlan::State at{m.start, m.initialLit, 0};
    for (const Step& step : solution.steps) {
        plan.states.push_back(at);
        if (step.turn) {
            const TurnResult r = ApplyTurn(m, at.arrangement, at.cell, step.transformer, step.right);
            at.arrangement = r.arrangement;
            at.cell = r.cell;
        } else {
            const MoveResult r = ApplyMoveIn(m, at.arrangement, at.cell, at.lit, step.move);
            at.cell = r.cell;
            at.lit = r.lit;
        }
    }
    plan.steps = std::move(solution.steps);
    return plan;
}

// Describes the live board in the plan's terms and returns the step that follows from it. A move
// off the path finds no match, while undoing back onto the path finds the old step again without a
// search.
std::optional<Step> PlayManager::FromPlan() const {
    auto p = Player();
    if (!plan_ || !p) return std::nullopt;
    const HintPlan& plan = *plan_;
    const BoardModel& m = plan.model;
    const int x = CellOf(p->myPos.x), y = CellOf(p->myPos.y);
    if (!m.Inside(x, y)) return std::nullopt;
    LampBits lit = 0;
    for (size_t i = 0; i < plan.lampOf.size(); ++i) {
        if (!Present(plan.lampOf[i])) return std::nullopt;
        if (plan.lampOf[i]->isLit) lit |= LampBits(1) << i;
    }
    const auto transformers = LiveTransformers(world());
    if (transformers.size() != plan.turnsAtSolve.size()) return std::nullopt;
    int arrangement = 0;
    // Each transformer is one base-4 digit, with the first as the lowest, hence the walk from the
    // last down. With two transformers turned +1 and -1 since the solve, the second gives 3 and
    // the first 1, so the arrangement is 3 * 4 + 1 = 13. Adding 4 before the second remainder is
    // needed because -1 % 4 is -1 in C++.
    for (size_t k = transformers.size(); k-- > 0;) {
        int turns = 0;
        for (auto& [t, n] : turns_)
            if (t == transformers[k].get()) turns = n;
        arrangement = arrangement * 4 + (((turns - plan.turnsAtSolve[k]) % 4) + 4) % 4;
    }
    const int cell = m.CellAt(x, y);
    for (size_t i = 0; i < plan.states.size(); ++i)
        if (plan.states[i].cell == cell && plan.states[i].lit == lit && plan.states[i].arrangement == arrangement)
            return plan.steps[i];
    return std::nullopt;
}

// A new search replaces the old plan, and a failed one leaves plan_ empty, so the next request
// searches again.
std::optional<Step> PlayManager::NextBestMove() {
    if (auto step = FromPlan()) return step;
    plan_ = PlanFromHere();
    if (!plan_) return std::nullopt;
    return plan_->steps.front();
}

// The first hint on each board is free, and so is every hint when the player's showAds is off.
// Otherwise a rewarded ad is requested and no hint is given here. While a hint is already showing,
// nothing happens.
void PlayManager::Hint() {
    if (!Idle() || hint_) return;
    auto& gm = GameManager::Instance;
    const bool free = hintsUsed_ == 0 || !gm->playerData.showAds;
    if (free) {
        GrantHint();
        return;
    }
    if (!Present(AdManager::Instance)) return;
    Log::Info("Hint : rewarded video");
    AdManager::Instance->ShowRewardedAd(AdManager::kRewardHint);
}

// Checks Idle itself, because the board may have changed since the hint was asked for. A hint is
// counted only once a step has been found, so a failed search does not use up the free one.
void PlayManager::GrantHint() {
    if (!Idle()) return;
    auto step = NextBestMove();
    if (!step) return;
    ++hintsUsed_;
    // The daily puzzle has no level number: its hints are sent with 0.
    const auto& gm = GameManager::Instance;
    AnalyticsManager::SendAnalyticsEvent("HintUsed", AnalyticsObjectMap{},
                                         float(gm->playingDaily ? 0 : gm->currentLevelNum));
    ShowHint(*step);
}

void PlayManager::ShowHint(const Step& step) {
    hint_ = step;
    hintTransformer_.reset();
    if (step.turn) {
        // The step's number was given by this same list when the plan was made, so it picks out
        // the same transformer as long as none has gone since.
        auto live = LiveTransformers(world());
        if (step.transformer >= 0 && size_t(step.transformer) < live.size())
            hintTransformer_ = live[size_t(step.transformer)];
    }
    if (hintArrow) {
        hintArrow->text = step.turn ? (step.right ? "↻" : "↺")
                                    : std::string(step.move == Move::Right      ? "→"
                                                      : step.move == Move::Left ? "←"
                                                      : step.move == Move::Up   ? "↑"
                                                                                : "↓");
        hintArrow->gameObject().SetActive(true);
    }
    PlaceHintArrow();
    Log::Info("Hint : " + hintText());
}

// A hint holds only for the state it was found in, so every noted move, undo, new board and
// completion ends here.
void PlayManager::ClearHint() {
    hint_.reset();
    hintTransformer_.reset();
    if (hintArrow) hintArrow->gameObject().SetActive(false);
}

void PlayManager::PlaceHintArrow() {
    if (!hint_ || !hintArrow) return;
    Camera* cam = world().mainCamera();
    auto rect = hintArrow->GetComponent<UIRect>();
    if (!cam || !rect) return;
    Vec3 at;
    if (hint_->turn) {
        if (!Present(hintTransformer_)) return;
        at = hintTransformer_->gameObject().position() + Vec3{0, 0.6f, 0};
    } else if (auto p = Player()) {
        const Direction& d = DirectionOf(hint_->move);
        // Grid y runs along world z.
        at = p->gameObject().position() + Vec3{float(d.dx) * hintOffset, 0.3f, float(d.dy) * hintOffset};
    }
    // Converts screen pixels to canvas units. With a safe area starting 40 pixels from the left
    // and a scale of 2, a point at x = 540 lands at (540 - 40) / 2 = 250. Both anchors sit at the
    // bottom left corner so that the position is measured from there.
    const Vec3 px = cam->WorldToScreenPoint(at);
    const float k = hintCanvas ? hintCanvas->ScaleFactor(world().screenWidth, world().screenHeight) : 1.0f;
    // A canvas laid out in the safe area has its origin at the safe area's bottom left.
    const bool safe = hintCanvas && hintCanvas->inSafeArea;
    const Vec2 origin = safe ? Vec2{world().safeArea.left, world().safeArea.bottom} : Vec2{0, 0};
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = {(px.x - origin.x) / k, (px.y - origin.y) / k};
}

// Gives the slide's direction name, or for a turn the transformer's cell, such as "turn 3 4
// right". Without its block, the transformer's number stands in for the cell.
std::string PlayManager::hintText() const {
    if (!hint_) return "";
    if (!hint_->turn) return DirectionOf(hint_->move).name;
    std::string where = Present(hintTransformer_) && Present(hintTransformer_->b)
        ? std::to_string(CellOf(hintTransformer_->b->myPos.x)) + " " +
            std::to_string(CellOf(hintTransformer_->b->myPos.y))
        : std::to_string(hint_->transformer);
    return "turn " + where + (hint_->right ? " right" : " left");
}

void PlayManager::RefreshHud() {
    if (!movesText) return;
    std::string t = Fill(par_ ? hudFormat : hudFormatNoPar, "{moves}", std::to_string(moves_));
    // Without a par the token is filled with nothing, so a format that still contains it does not
    // show it raw.
    movesText->text = Fill(std::move(t), "{par}", par_ ? std::to_string(*par_) : "");
}

void PlayManager::NoteLevelComplete(int levelNum) {
    ClearHint();
    const int earned = par_ ? StarsFor(moves_, *par_) : 0;
    lastStars_ = earned;
    // Each kind of level keeps its result differently: the daily puzzle takes its own, a shared
    // level stores none, and a numbered level is recorded and saved only if it has a par.
    if (auto& gm = GameManager::Instance; Present(gm) && gm->playingDaily) {
        if (Present(DailyPuzzle::Instance)) DailyPuzzle::Instance->NoteComplete(moves_, earned);
    } else if (par_ && !(Present(gm) && gm->playingShared)) {
        best_.Record(levelNum, {moves_, earned, hintsUsed_});
        SaveStore::Default().Save(kBestResultsKey, best_);
    }
    if (cardText) {
        std::string t = Fill(par_ ? cardFormat : hudFormatNoPar, "{moves}", std::to_string(moves_));
        cardText->text = Fill(std::move(t), "{par}", par_ ? std::to_string(*par_) : "");
    }
    // An earlier run is stopped first, or two routines would resize the same stars at once.
    if (starsRoutine_) starsRoutine_.Stop();
    starsRoutine_ = StartRoutine(StarsRoutine(earned));
}

Routine PlayManager::StarsRoutine(int earned) {
    // A local copy lives in the coroutine's frame, so the sizes stay the same across its waits.
    const std::vector<float> sizes = starSizes_;
    for (auto& s : stars)
        if (s) s->gameObject().SetActive(false);
    // The card comes up half a second after the completion; the stars follow it.
    co_await WaitRealSeconds(0.5);
    for (size_t i = 0; i < stars.size() && i < sizes.size(); ++i) {
        co_await WaitRealSeconds(starDelay);
        auto& s = stars[i];
        if (!s) continue;
        // With 2 stars earned out of 3, indices 0 and 1 take the earned colour and index 2 the
        // empty one.
        s->color = int(i) < earned ? starEarned : starEmpty;
        s->gameObject().SetActive(true);
        // Grows the star from nothing on unscaled time, so a slowed or paused game clock does not
        // hold it up. At size 60 and a grow time of 0.4, it is 15 after 0.1 seconds. A grow time
        // of 0 skips the loop and so never divides by it.
        for (float t = 0; t < starGrowTime; t += world().time.unscaledDeltaTime) {
            s->fontSize = sizes[i] * std::min(1.0f, t / starGrowTime);
            co_await WaitEndOfFrame();
        }
        // The loop usually ends on a frame short of full size, so the exact size is set here.
        s->fontSize = sizes[i];
    }
}

// The strings are the names the type description carries, separate from the C++ members, so
// renaming a member should leave its string alone wherever something refers to it by that name.
void PlayManager::Reflect(TypeBuilder<PlayManager>& t) {
    t.field("hudRoot", &PlayManager::hudRoot)
        .field("covers", &PlayManager::covers)
        .field("numberedOnly", &PlayManager::numberedOnly)
        .field("movesText", &PlayManager::movesText)
        .field("hudFormat", &PlayManager::hudFormat)
        .field("hudFormatNoPar", &PlayManager::hudFormatNoPar)
        .field("cardRoot", &PlayManager::cardRoot)
        .field("cardText", &PlayManager::cardText)
        .field("cardFormat", &PlayManager::cardFormat)
        .field("stars", &PlayManager::stars)
        .field("starEarned", &PlayManager::starEarned)
        .field("starEmpty", &PlayManager::starEmpty)
        .field("starDelay", &PlayManager::starDelay)
        .field("starGrowTime", &PlayManager::starGrowTime)
        .field("hintArrow", &PlayManager::hintArrow)
        .field("hintCanvas", &PlayManager::hintCanvas)
        .field("hintOffset", &PlayManager::hintOffset);
    t.op("Undo", &PlayManager::Undo).op("Restart", &PlayManager::Restart).op("Hint", &PlayManager::Hint);
}

}  // namespace lamplight
