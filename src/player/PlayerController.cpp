/*
 * Turns drags and arrow keys into slides that run cell by cell until the next cell cannot be
 * entered. Update polls the input, TryMove decides between one more step and a stop, and MoveTo
 * animates a step and then calls TryMove again from the new cell. midMove holds for the whole
 * chain and shuts out new input until the piece rests. ToggleArea runs just once per slide, from
 * the blocked TryMove that ends it. StopMoving breaks the chain without any of that.
 */
#include "player/PlayerController.h"

#include <cmath>

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/PlayManager.h"
#include "player/Swipe.h"
#include "presentation/SoundBoard.h"
#include "rules/BoardRules.h"

namespace lamplight {

using namespace engine;

bool PlayerController::playerSelected = true;

namespace {
// A cell can be entered: its tile is present, not a blocker, and carries no present lamp.
bool Enterable(const Ref<Block>& b) {
    // The tile's own fields are read only behind this flag, so an absent tile is never
    // dereferenced and simply counts as closed.
    bool present = Present(b);
    return CanEnter(present, present && b->isBlocker, present && Present(b->pushable));
}
}  // namespace

void PlayerController::Start() { anim = GetComponent<Animator>(); }

void PlayerController::Update() { SwipeDetection(); }

void PlayerController::SwipeDetection() {
    auto& gm = GameManager::Instance;
    if (!Present(gm) || midMove || !gm->canMove) return;
    const InputState& in = world().input;
    // Set before the check below, so the frame of the release already gives input back to the
    // piece.
    if (in.pointerUp) playerSelected = true;
    // The arrow keys further down are cut off by this return too, not just swipes.
    if (!playerSelected) return;
    if (in.pointerDown) {
        gm->ShowStartScreen(false);
        swipeStart = {in.pointer.x, in.pointer.y, 0};
    } else if (in.pointerHeld && !isWalking) {
        Vec2 d{in.pointer.x - swipeStart.x, in.pointer.y - swipeStart.y};
        const Vec2 v = SwipeInViewport(world(), d);
        // Passing the threshold on one axis is enough; the longer axis then picks the direction.
        // With 0.1 on both axes, a drag of (0.12, -0.05) gives (1, 0). Equal lengths count as
        // vertical.
        if (std::fabs(v.x) > threshold.x || std::fabs(v.y) > threshold.y) {
            // Kept before the turn below, because TryMove hands NoteSlide the facing from before
            // the swipe.
            facingBeforeSwipe_ = {gameObject().rotation(), graphicsGo ? graphicsGo->rotation() : Quat{}};
            Vec2 dir;
            if (std::fabs(v.x) > std::fabs(v.y)) dir = v.x > 0 ? Vec2{1, 0} : Vec2{-1, 0};
            else dir = v.y > 0 ? Vec2{0, 1} : Vec2{0, -1};
            // Face the swipe (the model looks along -z).
            if (dir.x > 0) {
                gameObject().SetEulerAngles({0, -90, 0});
                if (graphicsGo) graphicsGo->SetEulerAngles({0, -90, 0});
            } else if (dir.x < 0) {
                gameObject().SetEulerAngles({0, 90, 0});
                if (graphicsGo) graphicsGo->SetEulerAngles({0, 90, 0});
            } else if (dir.y > 0) {
                // At yaw 0 the model faces down the board, so up needs the half turn.
                gameObject().SetEulerAngles({0, 180, 0});
            } else {
                gameObject().SetEulerAngles({0, 0, 0});
            }
            TryMove(dir);
            // Cleared so that a later slide by arrow key notes the rotation of its own moment and
            // not this one.
            facingBeforeSwipe_.reset();
        }
    }
    if (!isWalking) {
        if (in.keyDown(Key::Right)) {
            Log::Info("Drag Right");
            TryMove({1, 0});
        }
        if (in.keyDown(Key::Left)) {
            Log::Info("Drag Left");
            TryMove({-1, 0});
        }
        if (in.keyDown(Key::Up)) {
            Log::Info("Drag up");
            TryMove({0, 1});
        }
        if (in.keyDown(Key::Down)) {
            Log::Info("Drag Down");
            TryMove({0, -1});
        }
    }
}

// Takes one step or ends the slide. Input calls it for the first step and MoveTo for each later
// one, so midMove tells a running slide from a piece at rest.
void PlayerController::TryMove(Vec2 dir) {
    Vec2 next = myPos + dir;
    if (Enterable(GameManager::GetBlock(next))) {
        // A new slide is noted before its first step moves the piece.
        if (!midMove && Present(PlayManager::Instance)) {
            auto before = facingBeforeSwipe_.value_or(
                std::pair{gameObject().rotation(), graphicsGo ? graphicsGo->rotation() : Quat{}});
            PlayManager::Instance->NoteSlide(before.first, before.second);
        }
        // When MoveTo is the caller, this is the handle of the step just ending; the next line
        // replaces it.
        if (moveRoutine) moveRoutine.Stop();
        moveRoutine = StartRoutine(MoveTo(dir));
        if (anim) anim->SetBool("IsMoving", true);
        // Read before midMove is set, so a slide over three cells notifies the game manager and
        // plays its sound once, not three times.
        bool starting = !midMove;
        midMove = true;
        if (auto& gm = GameManager::Instance; starting && Present(gm)) gm->NotifyMoveStarted();
        if (starting) SoundBoard::Play(SoundBoard::kSlide);
    } else {
        // A piece at rest that is pushed against a closed cell skips this: no sound, no lamps
        // switched, no particles.
        if (midMove) {
            SoundBoard::Play(SoundBoard::kStop);
            ToggleArea();
            if (stopParticles) stopParticles->Play();
        }
        const Vec2 p = world().input.pointer;
        // A finger still held down measures its next swipe from here, so the drag that caused this
        // slide does not start another.
        swipeStart = {p.x, p.y, 0};
        if (anim) anim->SetBool("IsMoving", false);
        midMove = false;
    }
}

// Moves the piece over one cell in moveTimePerBlock seconds, then lets TryMove carry on in the
// same direction.
Routine PlayerController::MoveTo(Vec2 dir) {
    if (anim) anim->SetBool("IsMoving", true);
    Log::Info("Move Routine Began");
    isWalking = true;
    float t = 0;
    if (auto target = GameManager::GetBlock(myPos + dir); Present(target) && target->anim)
        target->anim->SetTrigger("WalkedOn");
    while (t <= moveTimePerBlock) {
        t += world().time.deltaTime;
        // Both tiles are looked up anew each frame, so the piece follows tiles that move and
        // notices when one is gone.
        auto fromB = GameManager::GetBlock(myPos);
        auto toB = GameManager::GetBlock(myPos + dir);
        if (!Present(fromB) || !Present(toB)) {  // the board went away under the piece
            StopMoving();
            co_return;
        }
        Vec3 from = fromB->gameObject().position();
        Vec3 to = toB->gameObject().position();
        // The last frame usually overshoots: at 0.3 s per cell and 0.016 s per frame, t ends at
        // 0.304, and the clamp keeps the piece from passing the tile's centre.
        Vec3 p = from + (to - from) * std::min(t / moveTimePerBlock, 1.0f);
        gameObject().SetPosition({p.x, yOffset, p.z});
        co_await WaitEndOfFrame();
    }
    // The loop's last wait lets a frame pass, so the tile may have gone since it was last checked.
    auto toB = GameManager::GetBlock(myPos + dir);
    if (!Present(toB)) {
        StopMoving();
        co_return;
    }
    // A tile with a foreignContainer passes the piece on to that container instead of becoming its
    // parent.
    gameObject().SetParent(toB->foreignContainer ? toB->foreignContainer.get() : &toB->gameObject(), true);
    Vec3 to = toB->gameObject().position();
    gameObject().SetPosition({to.x, yOffset, to.z});
    // Must come before TryMove, which looks one cell on from myPos and, at a stop, switches the
    // lamps around it.
    myPos = toB->myPos;
    TryMove(dir);
    isWalking = false;
}

// Cells of the plus without a tile, as at the board's edge, are skipped; a tile without a lamp
// still lights up.
void PlayerController::ToggleArea() {
    for (const Offset& o : kPlusOffsets) {
        auto b = GameManager::GetBlock(myPos + Vec2{float(o.dx), float(o.dy)});
        if (!Present(b)) continue;
        if (Present(b->pushable)) {
            // Compared afterwards because a toggle need not change the lamp; the sound plays only
            // for a real change.
            const bool was = b->pushable->isLit;
            b->pushable->ToggleLight();
            if (b->pushable->isLit != was) SoundBoard::LampSwitched(b->pushable->isLit);
        }
        b->LightUp();
    }
    auto& gm = GameManager::Instance;
    if (Present(gm) && gm->vibrate) Haptics::Selection();
    // Comes after the loop so that the bar counts every lamp of the plus in its new state.
    if (Present(gm)) gm->UpdateProgressBar();
}

// Needs the board built and myPos set; without a tile there, the piece keeps its place and parent.
void PlayerController::Init() {
    auto b = GameManager::GetBlock(myPos);
    if (!Present(b)) {
        Log::Warning("No tile under the player's start cell");
        return;
    }
    gameObject().SetPosition(b->gameObject().position() + Vec3{0, 0.5f, 0});
    gameObject().SetParent(&b->gameObject(), true);
}

// The flags are cleared here because a stopped routine does not get to clear them itself. MoveTo
// also calls this when its tiles vanish.
void PlayerController::StopMoving() {
    if (moveRoutine) moveRoutine.Stop();
    midMove = false;
    isWalking = false;
    if (anim) anim->SetBool("IsMoving", false);
}

void PlayerController::Reflect(TypeBuilder<PlayerController>& t) {
    t.field("moveTimePerBlock", &PlayerController::moveTimePerBlock)
        .field("threshold", &PlayerController::threshold)
        .field("myPos", &PlayerController::myPos)
        .field("graphicsGo", &PlayerController::graphicsGo)
        .field("stopParticles", &PlayerController::stopParticles)
        .field("yOffset", &PlayerController::yOffset);
    t.op("Init", &PlayerController::Init);
}

}  // namespace lamplight
