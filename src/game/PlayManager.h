#pragma once
// The player's aids on a board: the move counter against the level's par, undo one move
// at a time back to the start, restart, hints from the solver, and stars on completion
// with the best result per level kept in the save store.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "game/PlayRecords.h"
#include "rules/Solver.h"

namespace lamplight {

class Pushable;
class TransformerBlock;

class PlayManager : public engine::Component {
public:
    static engine::Ref<PlayManager> Instance;

    // HUD: "{moves}" and "{par}" are replaced; hudFormatNoPar serves a level without a par.
    engine::Ref<engine::GameObject> hudRoot;              // hidden while a card or a window covers the board
    std::vector<engine::Ref<engine::GameObject>> covers;  // more screens the HUD gives way to
    // Shown on numbered levels only: the level numbers beside the progress bar, which would
    // name the resume level while the daily puzzle or a shared level plays.
    std::vector<engine::Ref<engine::GameObject>> numberedOnly;
    engine::Ref<engine::Text> movesText;
    std::string hudFormat = "Moves {moves}  ·  Par {par}";
    std::string hudFormatNoPar = "Moves {moves}";
    // The level-complete overlay: moves against par and the stars, shown with the card.
    engine::Ref<engine::GameObject> cardRoot;
    engine::Ref<engine::Text> cardText;
    std::string cardFormat = "Moves {moves}  ·  Par {par}";
    std::vector<engine::Ref<engine::Text>> stars;
    engine::Color starEarned{1, 0.84f, 0.3f, 1}, starEmpty{1, 1, 1, 0.25f};
    float starDelay = 0.35f;    // real seconds between the stars
    float starGrowTime = 0.2f;  // real seconds a star takes to grow in
    // The hint arrow, placed over the board on the canvas that holds it.
    engine::Ref<engine::Text> hintArrow;
    engine::Ref<engine::Canvas> hintCanvas;
    float hintOffset = 0.6f;  // world units from the piece toward the hinted slide

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    // Controls (HUD buttons and keys).
    void Undo();
    void Restart();
    void Hint();
    // The reward of a hint video: shows the hint for the board on screen.
    void GrantHint();

    // Called by the pieces when a move begins, before anything changes: a slide (with the
    // piece's rotations before the swipe turned it) or a transformer's quarter turn.
    void NoteSlide(engine::Quat rotationBefore, engine::Quat graphicsRotationBefore);
    void NoteTurn(const engine::Ref<TransformerBlock>& transformer, float quarterTurns);
    // Called by the game manager when the level on screen is completed.
    void NoteLevelComplete(int levelNum);

    int moves() const { return moves_; }
    std::optional<int> par() const { return par_; }
    std::optional<int> lastStars() const { return lastStars_; }
    int hintsUsed() const { return hintsUsed_; }
    bool undoAvailable() const { return !history_.empty() && Idle(); }
    // The move the hint shows, if one is shown ("right", "turn 3 2 right").
    std::string hintText() const;
    const std::optional<Step>& hint() const { return hint_; }
    // The transformer a shown turn hint points at.
    const engine::Ref<TransformerBlock>& hintTransformer() const { return hintTransformer_; }
    const BestResults& bestResults() const { return best_; }
    // Nothing moves: no slide, no turn, input on, no completion running.
    bool Idle() const;
    // The next move of a shortest solution from the board as it stands; nothing when the
    // board is solved, unsolvable or not built. A position on the last solution's path is
    // answered from it; any other is solved afresh.
    std::optional<Step> NextBestMove();

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<PlayManager>& t);

private:
    struct Snapshot {
        engine::Vec2 myPos;
        engine::Vec3 position;
        engine::Quat rotation, graphicsRotation;
        std::vector<bool> lit;                 // per lamp in lamps_
        engine::Ref<TransformerBlock> turned;  // the transformer a turn moved, else empty
        float quarterTurns = 0;
    };
    // A shortest solution from the position it was solved for, with the rules' state before
    // each of its steps, so the positions along it need no new search.
    struct HintPlan {
        BoardModel model;
        std::vector<engine::Ref<Pushable>> lampOf;  // per model lamp
        std::vector<int> turnsAtSolve;              // per live transformer
        struct State {
            int cell;
            LampBits lit;
            int arrangement;
        };
        std::vector<State> states;
        std::vector<Step> steps;
    };
    void OnBoardBuilt();
    std::optional<HintPlan> PlanFromHere() const;
    std::optional<Step> FromPlan() const;
    int& TurnsOf(const TransformerBlock* t);
    Snapshot Capture() const;
    void RefreshHud();
    void ShowHint(const Step& step);
    void ClearHint();
    void PlaceHintArrow();
    engine::Routine StarsRoutine(int earned);

    int moves_ = 0;
    std::optional<int> par_;
    std::optional<int> lastStars_;
    int hintsUsed_ = 0;
    std::vector<Snapshot> history_;
    std::vector<engine::Ref<Pushable>> lamps_;
    std::vector<std::pair<const TransformerBlock*, int>> turns_;  // right quarter turns so far
    std::optional<HintPlan> plan_;
    std::optional<Step> hint_;
    engine::Ref<TransformerBlock> hintTransformer_;
    BestResults best_;
    int builtId_ = 0;
    engine::RoutineHandle starsRoutine_;
    std::vector<float> starSizes_;  // the stars' font sizes from the scene
};

}  // namespace lamplight
