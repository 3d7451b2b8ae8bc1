#pragma once
// A tile that turns the square of tiles around it by a quarter turn: the player presses on
// it and drags left or right; it lifts itself and the square one unit, turns them by 90
// degrees about its vertical axis and sets them down. From the press until the release
// the drag belongs to the transformer, not to the player piece.
//
// At the end of a turn every controlled tile, its lamp and a riding player piece take the
// cell where they now stand, so the board, GetBlock and the pieces agree.
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/core/Routine.h"

namespace lamplight {

class Block;

class TransformerBlock : public engine::Component {
public:
    int reach = 1;
    std::vector<engine::Ref<Block>> ControlledBlocks;
    engine::Template reverseTemplateGo;
    engine::Vec2 threshold{0, 0};
    engine::Ref<engine::GameObject> graphicsGo;
    engine::Vec3 swipeStart;
    engine::Vec3 currentSwipe;
    bool isSelected = false;
    bool isUsed = false;
    engine::Ref<Block> b;

    void Start() override;
    void Update() override { SwipeDetection(); }
    void OnMouseDown() override;
    // Appends the tiles of the square (2 * reach + 1 on a side) to ControlledBlocks.
    void Init();
    // Starts a turn at once, whatever isUsed says: 90 * dir.x degrees.
    void Rotate(engine::Vec2 dir);
    // Rotate((x, 0)), for controls (their arguments are plain numbers).
    void RotateBy(float x) { Rotate({x, 0}); }
    // The same turn done at once, without lift, animation or counting as a move (an undo).
    void TurnAtOnce(engine::Vec2 dir);
    // The marker created before the first frame (absent without a template).
    const engine::Ref<engine::GameObject>& marker() const { return marker_; }
    static void Reflect(engine::TypeBuilder<TransformerBlock>& t);

private:
    void SwipeDetection();
    engine::Routine StartRotation(engine::Vec2 dir);
    // Hangs the square's tiles under the transformer; returns where each stood before.
    std::vector<engine::Vec3> TakeSquare();
    // Gives the tiles back to the board and moves them onto their turned cells.
    void SetSquareDown(engine::Vec2 dir, const std::vector<engine::Vec3>& startLocal, engine::Vec3 centreLocal);
    // Gives the controlled tiles, their lamps and a riding piece the cells they now stand on.
    void TakeNewCells(int quarterTurns, const std::vector<engine::Vec3>& startLocal, engine::Vec3 centreLocal);
    engine::Ref<engine::GameObject> marker_;
};

}  // namespace lamplight
