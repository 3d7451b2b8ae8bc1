/*
 * Turns a square of tiles about its centre tile. Init gathers the tiles once the board stands; a
 * press followed by a sideways swipe, or a call to Rotate, starts StartRotation, which lifts,
 * turns and lowers the square over several frames. TurnAtOnce reaches the same end in one call.
 * Both put the work between TakeSquare, which hangs the tiles under the centre, and SetSquareDown,
 * which releases them and updates their cells.
 */
#include "obstacles/TransformerBlock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"
#include "player/PlayerController.h"
#include "player/Swipe.h"
#include "presentation/SoundBoard.h"
#include "rules/BoardRules.h"

namespace lamplight {

using namespace engine;

namespace {
// "(3.0, 2.0)": the cell as the log writes it.
std::string CellText(Vec2 c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "(%.1f, %.1f)", double(c.x), double(c.y));
    return buf;
}

// An offset from the square's centre after q right quarter turns.
Vec2 TurnRight(Vec2 o, int q) {
    BasicOffset<float> t{o.x, o.y};
    for (int i = 0; i < q; ++i) t = TurnOffset(t, true);
    return {t.dx, t.dy};
}
}  // namespace

void TransformerBlock::Start() {
    if (!reverseTemplateGo) return;
    // The copy starts at the template's own pose, then hangs under the transformer.
    marker_ = world().Instantiate(reverseTemplateGo.root, nullptr);
    // Keeping the world pose here preserves the template's rotation and size; the next line then
    // replaces only the position.
    marker_->SetParent(&gameObject(), true);
    marker_->SetLocalPosition({0, 0.55f, 0});
}

// Lists (2 * reach + 1) squared entries, so a reach of 1 gives 9 and a reach of 0 just the own
// tile. Lookups that find no usable tile are stored as well, which is why later loops test each
// entry. The list is appended to, not cleared.
void TransformerBlock::Init() {
    b = GetComponent<Block>();
    if (!b) return;
    for (int i = -reach; i <= reach; ++i)
        for (int j = -reach; j <= reach; ++j) {
            const Vec2 cell{b->myPos.x + float(i), b->myPos.y + float(j)};
            Log::Info("Adding Block : " + CellText(cell));
            ControlledBlocks.push_back(GameManager::GetBlock(cell));
        }
}

void TransformerBlock::OnMouseDown() {
    // While the level-complete sequence holds input off, a tap belongs to that screen.
    if (auto& gm = GameManager::Instance; Present(gm) && !gm->canMove) return;
    // Drops the player piece's selection, so the coming swipe is meant for the transformer alone.
    PlayerController::playerSelected = false;
    isSelected = true;
}

void TransformerBlock::SwipeDetection() {
    const InputState& in = world().input;
    // Handled before the isUsed test, so letting go during a turn still ends the selection.
    if (in.pointerUp) {
        isSelected = false;
        return;
    }
    if (!isSelected || isUsed) return;
    if (in.pointerDown) {
        swipeStart = {in.pointer.x, in.pointer.y, 0};
    } else if (in.pointerHeld) {
        const Vec2 d{in.pointer.x - swipeStart.x, in.pointer.y - swipeStart.y};
        const Vec2 v = SwipeInViewport(world(), d);
        // Only a mainly sideways swipe turns the square. With a threshold of (0.1, 0.1), a swipe
        // of (0.3, 0.2) turns it right, while (0.3, 0.4) does nothing.
        if ((std::fabs(v.x) > threshold.x || std::fabs(v.y) > threshold.y) && std::fabs(v.x) > std::fabs(v.y))
            StartRoutine(StartRotation(v.x > 0 ? Vec2{1, 0} : Vec2{-1, 0}));
    }
}

// dir.x is the number of quarter turns, negative for left; dir.y is not used.
void TransformerBlock::Rotate(Vec2 dir) { StartRoutine(StartRotation(dir)); }

std::vector<Vec3> TransformerBlock::TakeSquare() {
    GameObject* oldParent = gameObject().parent();
    GameObject& self = gameObject();
    // Where each tile stood in its parent, so the end can put it on its turned cell exactly.
    std::vector<Vec3> startLocal(ControlledBlocks.size());
    for (size_t i = 0; i < ControlledBlocks.size(); ++i) {
        const Ref<Block>& tile = ControlledBlocks[i];
        if (!Present(tile)) continue;  // cells without a tile (outside the board, None, Wall)
        // NAN marks a tile under another parent, whose local position cannot be compared with the
        // centre's; TakeNewCells then leaves it where the turn put it. A tile listed twice gets
        // NAN the second time, but its first entry is the one used.
        startLocal[i] = tile->gameObject().parent() == oldParent ? tile->gameObject().localPosition() : Vec3{NAN, 0, 0};
        if (&tile->gameObject() != &self) tile->gameObject().SetParent(&self, true);
    }
    return startLocal;
}

void TransformerBlock::SetSquareDown(Vec2 dir, const std::vector<Vec3>& startLocal, Vec3 centreLocal) {
    GameObject* oldParent = gameObject().parent();
    GameObject& self = gameObject();
    // The tiles go back to the old parent first, because TakeNewCells sets local positions
    // measured in that parent.
    for (auto& tile : ControlledBlocks) {
        if (!Present(tile)) continue;
        if (&tile->gameObject() != &self) tile->gameObject().SetParent(oldParent, true);
    }
    // Whole quarter turns move tiles onto cells; any other angle leaves the cells as they were.
    const float quarters = dir.x;
    // Brings the count into 0 to 3, also for left turns: -1 becomes 3 and 5 becomes 1. A value
    // such as 0.5 skips the step.
    if (quarters == std::round(quarters)) TakeNewCells(((int(quarters) % 4) + 4) % 4, startLocal, centreLocal);
    // A second pass, so every tile has its new cell before InitBlock runs on the first. A player
    // piece riding on a tile takes over that tile's cell.
    for (auto& tile : ControlledBlocks) {
        if (!Present(tile)) continue;
        tile->InitBlock();
        if (auto piece = tile->gameObject().GetComponentInChildren<PlayerController>()) piece->myPos = tile->myPos;
    }
}

void TransformerBlock::TurnAtOnce(Vec2 dir) {
    GameObject& self = gameObject();
    const Vec3 centreLocal = self.localPosition();
    const std::vector<Vec3> startLocal = TakeSquare();
    const Vec3 e = self.localEulerAngles();
    self.SetLocalEulerAngles({e.x, e.y + 90.0f * dir.x, e.z});
    SetSquareDown(dir, startLocal, centreLocal);
}

Routine TransformerBlock::StartRotation(Vec2 dir) {
    if (Present(PlayManager::Instance)) PlayManager::Instance->NoteTurn(ref<TransformerBlock>(), dir.x);
    isUsed = true;
    SoundBoard::Play(SoundBoard::kTurn);
    GameObject& self = gameObject();
    // Read before the lift, since the turned places are measured from the centre at rest.
    const Vec3 centreLocal = self.localPosition();
    const std::vector<Vec3> startLocal = TakeSquare();

    const Vec3 up{0, 1, 0};
    float t = 0, moveTime = 0.5f;
    Vec3 startPos = self.position();
    // The three phases share one pattern: the fraction is capped at 1, and the exact end is set
    // once t passes moveTime. With frames of 0.2 s the lift shows heights 0, 0.4, 0.8 and then 1.
    for (;;) {  // lift
        if (t > moveTime) {
            self.SetPosition(startPos + up);
            break;
        }
        self.SetPosition(startPos + up * std::min(t / moveTime, 1.0f));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }

    t = 0;
    moveTime = 1.0f;
    startPos = self.localEulerAngles();
    // Angles are blended as plain numbers, so a right turn from 270 aims at 360 and does not swing
    // back to 0.
    const Vec3 endpos{startPos.x, startPos.y + 90.0f * dir.x, startPos.z};
    for (;;) {  // turn
        if (t > moveTime) {
            self.SetLocalEulerAngles(endpos);
            break;
        }
        self.SetLocalEulerAngles(startPos + (endpos - startPos) * std::min(t / moveTime, 1.0f));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }

    t = 0;
    moveTime = 0.5f;
    startPos = self.position();
    for (;;) {  // lower
        if (t > moveTime) {
            self.SetPosition(startPos - up);
            break;
        }
        self.SetPosition(startPos - up * std::min(t / moveTime, 1.0f));
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }

    isUsed = false;
    SetSquareDown(dir, startLocal, centreLocal);
}

void TransformerBlock::TakeNewCells(int q, const std::vector<Vec3>& startLocal, Vec3 centreLocal) {
    if (q == 0) return;
    const Ref<Block> own = b ? b : GetComponent<Block>();
    if (!own) return;
    const Vec2 centre = own->myPos;
    std::vector<const Block*> done;  // Init may have listed a tile more than once
    for (size_t i = 0; i < ControlledBlocks.size(); ++i) {
        const Ref<Block>& tile = ControlledBlocks[i];
        // A tile handled twice would be turned twice and end on the wrong cell.
        if (!tile || std::find(done.begin(), done.end(), tile.get()) != done.end()) continue;
        done.push_back(tile.get());
        // Absent entries (None and Wall cells) move too, so a stale hole never stands in
        // front of a tile in the lookup.
        tile->myPos = centre + TurnRight(tile->myPos - centre, q);
        if (!Present(tile)) continue;
        if (Present(tile->pushable)) tile->pushable->myPos = tile->myPos;
        // The turned place, exactly (the turn itself leaves rounding errors).
        if (tile.get() == own.get() || std::isnan(startLocal[i].x)) continue;
        // The offset's second coordinate carries z here; the height stays the one recorded at the
        // start.
        const Vec2 o = TurnRight({startLocal[i].x - centreLocal.x, startLocal[i].z - centreLocal.z}, q);
        tile->gameObject().SetLocalPosition({centreLocal.x + o.x, startLocal[i].y, centreLocal.z + o.y});
    }
}

void TransformerBlock::Reflect(TypeBuilder<TransformerBlock>& t) {
    t.field("reach", &TransformerBlock::reach)
        .field("ControlledBlocks", &TransformerBlock::ControlledBlocks)
        .field("reverseTemplateGo", &TransformerBlock::reverseTemplateGo)
        .field("threshold", &TransformerBlock::threshold)
        .field("graphicsGo", &TransformerBlock::graphicsGo);
    // The op named Rotate is bound to RotateBy, not to the Rotate method above.
    t.op("Init", &TransformerBlock::Init).op("Rotate", &TransformerBlock::RotateBy);
}

}  // namespace lamplight
