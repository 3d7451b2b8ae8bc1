// Moves against par, undo and restart, stars and best results, hints: scenarios through the
// real main scene.
#include <algorithm>

#include <nlohmann/json.hpp>

#include "GameFixture.h"
#include "engine/platform/Resources.h"
#include "game/DailyPuzzle.h"
#include "game/PlayManager.h"
#include "game/PlayRecords.h"
#include "level/LoadSaveManager.h"
#include "obstacles/ObstacleSpawner.h"
#include "obstacles/TransformerBlock.h"
#include "presentation/LevelSelect.h"
#include "services/AdManager.h"

namespace lamplight::testing {
namespace {

using nlohmann::json;

// Drives the booted main scene with swipes, keys and scripted taps, then reads the results back
// from the play manager, the save store, the event log and a JSON dump of the scene. Level, par
// and extras files are written before Boot, and a test that loops over cases calls TearDown and
// SetUp to begin each one afresh. Saved state is tested by storing it, calling Restart and looking
// at what the new session loads. Some tests call the star, best-result and streak rules directly
// with plain numbers.
class PlayAidsTest : public GameTest {
protected:
    // The stream is a temporary, so the file is flushed and closed when the statement ends and is
    // complete by the time Boot runs.
    void WritePar(int n, int par) {
        std::ofstream(root_ + "/levels/Level" + std::to_string(n) + "-par.txt") << par << "\n";
    }
    void WriteExtras(int n, const LevelExtras& extras) {
        std::ofstream(root_ + "/levels/Level" + std::to_string(n) + "-extras.json") << WriteLevelExtrasJson(extras);
    }
    // Dereferences the lookup unchecked, so the main scene must be booted before this is called.
    LevelSelect& select() { return *world().FindObjectOfType<LevelSelect>(); }
    // Whether a text reads `text` among those the interface draws.
    bool Drawn(const std::string& text) {
        // Compares whole strings: "Swipe" does not match a longer text that contains it.
        const json texts = Dump()["layout"]["texts"];
        return std::any_of(texts.begin(), texts.end(), [&](const json& t) { return t["text"] == text; });
    }

    // The board's state as the runner dumps it, without what moves on by itself (clocks,
    // the event log, advert countdowns, the haptics counter, the camera's easing).
    json BoardDump() {
        json d = Dump();
        for (const char* k : {"frame", "time", "realtime", "events", "ads", "layout", "sounds", "soundLog"}) d.erase(k);
        d["player"].erase("haptics");
        d["screens"].erase("start");  // the title goes at the first touch
        return d;
    }
};

// Equal JSON, numbers within a small tolerance (a turn and its undo leave rounding dust).
void ExpectNear(const json& a, const json& b, const std::string& path = "") {
    // Numbers are compared before types because the parser's integer and floating-point values
    // have different JSON types; 0 and 0.0001 should pass as near, not fail as unlike.
    if (a.is_number() && b.is_number()) {
        EXPECT_NEAR(a.get<double>(), b.get<double>(), 1e-3) << path;
        return;
    }
    // A fatal assertion returns from this call alone, so the callers up the recursion go on and
    // report further differences under their own paths.
    ASSERT_EQ(a.type(), b.type()) << path << ": " << a.dump() << " vs " << b.dump();
    if (a.is_object()) {
        for (auto& [k, v] : a.items()) {
            ASSERT_TRUE(b.contains(k)) << path << "/" << k;
            ExpectNear(v, b[k], path + "/" + k);
        }
        // Each key of a was found in b, so equal sizes mean that b has no extra keys.
        EXPECT_EQ(a.size(), b.size()) << path;
    } else if (a.is_array()) {
        ASSERT_EQ(a.size(), b.size()) << path;
        for (size_t i = 0; i < a.size(); ++i) ExpectNear(a[i], b[i], path + "/" + std::to_string(i));
    } else {
        EXPECT_EQ(a, b) << path;
    }
}

// Takes a dump of the untouched board, plays the moves, undoes them one at a time and compares the
// dumps. The three boards cover lamp switching, a piece carried by a turning square, and a piece
// standing on the square's centre.
TEST_F(PlayAidsTest, UndoStepsBackToTheStartOfTheLevelExactly) {
    struct Case {
        const char* name;
        const char* rows;
        std::vector<TransformerPlacement> transformers;
        // Swipes ("right"), arrow keys ("key right": a swipe there would press on the
        // transformer under the screen's centre), or "turn right" / "turn left" of the transformer.
        std::vector<const char*> moves;
    };
    const Case cases[] = {
        {"slides that switch lamps on and off", "o...\n....\nP..o\n", {}, {"right", "up", "down"}},
        {"a turn carrying the piece, then slides", ".o..\n....\nP...\n", {{1, 1, 1}}, {"turn right", "right", "down"}},
        {"a turn of the piece's own tile",
         "o...\n.P..\n...o\n",
         {{1, 1, 1}},
         {"turn left", "key down", "turn right", "key down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework sets the fixture up once per test, not per loop pass, so this gives each
        // case its own files and saves.
        TearDown();
        SetUp();
        WriteLevel(1, c.rows);
        WritePar(1, 5);
        if (!c.transformers.empty()) WriteExtras(1, LevelExtras{c.transformers, {}, {}, {}});
        Boot();
        Press();       // the title goes, and the board takes the room it left
        Seconds(2.5);  // the banner is up
        const json start = BoardDump();
        EXPECT_EQ(start["moves"], 0);
        EXPECT_EQ(start["undoAvailable"], false);
        EXPECT_EQ(start["par"], 5);

        for (const char* m : c.moves) {
            const std::string move = m;
            if (move.rfind("turn", 0) == 0) {
                auto t = world().FindObjectOfType<TransformerBlock>();
                ASSERT_TRUE(t);
                // Positive is a right turn, negative a left one; the wait after it lets the square
                // come to rest before the next move.
                t->RotateBy(move == "turn right" ? 1.0f : -1.0f);
                WaitForTurns();
            } else if (move.rfind("key ", 0) == 0) {
                // Drops the four characters of "key ", leaving a direction name to look up in
                // kDirections.
                const std::string dir = move.substr(4);
                for (const Direction& d : kDirections)
                    if (dir == d.name) Arrow(d.move);
            } else {
                Swipe(move);
            }
        }
        // Every entry must have counted as one move. A swipe toward a shut cell would leave the
        // count short and the undo loop below out of step.
        ASSERT_EQ(play().moves(), int(c.moves.size()));
        EXPECT_NE(BoardDump(), start) << "the moves changed the board";
        EXPECT_EQ(gm().currentLevelNum, 1) << "not completed";

        // Counts down with the undo: after three moves the expected counts are 2, 1 and 0.
        for (size_t i = c.moves.size(); i > 0; --i) {
            EXPECT_TRUE(play().undoAvailable());
            Key(engine::Key::Z);
            EXPECT_EQ(play().moves(), int(i - 1));
        }
        Key(engine::Key::Backspace);  // nothing left to undo
        EXPECT_EQ(play().moves(), 0);
        // Lamps take a fraction of a second to fade and turn back, so the comparison waits until
        // they rest.
        Seconds(1);
        ExpectNear(BoardDump(), start);
    }
}

TEST_F(PlayAidsTest, UndoWaitsWhileThePieceSlides) {
    // Both lamps stand in column 8. The slide ends at (7,1) and lights the one at (8,1), while
    // (8,0) stays dark and keeps the level from completing, which would end the chance to undo.
    WriteLevel(1, "P.......o\n........o\n");
    Boot();
    Seconds(1);
    const engine::Vec2 start = player().myPos;
    world().inputQueue.key(engine::Key::Right);
    // A cell takes about 18 frames, so five frames in, the piece is still on the first of seven
    // cells.
    Frames(5);
    ASSERT_TRUE(player().midMove);
    EXPECT_FALSE(play().undoAvailable());
    Key(engine::Key::Z);
    // The move counts from the start of its slide, and the refused undo does not take it back.
    EXPECT_EQ(play().moves(), 1);
    EXPECT_TRUE(player().midMove) << "the slide goes on";
    Settle();
    // Reaching the far end also shows that the early press was not kept and carried out later.
    EXPECT_EQ(player().myPos, (engine::Vec2{7, 1}));
    Key(engine::Key::Z);
    EXPECT_EQ(play().moves(), 0);
    EXPECT_EQ(player().myPos, start);
    EXPECT_FALSE(play().par()) << "no par file";
    EXPECT_EQ(gm().currentLevelNum, 1);
}

// The files here exist but hold nothing, a word, a negative number or zero. Each has to give a
// warning and leave par unset, and the level must still be playable.
TEST_F(PlayAidsTest, ADamagedParFileLeavesTheLevelWithoutAPar) {
    for (const char* text : {"", "twelve\n", "-3\n", "0\n"}) {
        SCOPED_TRACE(std::string("par file: '") + text + "'");
        TearDown();
        SetUp();
        WriteLevel(1, "P.o\n");
        std::ofstream(root_ + "/levels/Level1-par.txt") << text;
        Boot();
        EXPECT_FALSE(play().par());
        EXPECT_TRUE(engine::Log::Contains("Level 1 has an unreadable par file"));
        EXPECT_EQ(play().movesText->text, "Moves 0");
        Seconds(1);
        Swipe("right");
        ASSERT_FALSE(gm().canMove) << "still plays and completes";
        // Zero stands for no rating; a rated level gets at least one star.
        EXPECT_EQ(play().lastStars(), 0);
        EXPECT_FALSE(engine::SaveStore::Default().Exists(kBestResultsKey)) << "no par, no rating";
    }
}

TEST_F(PlayAidsTest, UndoWaitsWhileASquareTurns) {
    WriteLevel(1, ".o..\n....\nP..o\n");
    // The square is centred on (1,1) and covers columns and rows 0 to 2, so it carries both the
    // piece at (0,0) and the lamp at (1,2).
    WriteExtras(1, LevelExtras{{{1, 1, 1}}, {}, {}, {}});
    Boot();
    Seconds(1);
    auto t = world().FindObjectOfType<TransformerBlock>();
    ASSERT_TRUE(t);
    t->RotateBy(1);
    Frames(20);
    ASSERT_TRUE(t->isUsed);
    Key(engine::Key::Z);
    EXPECT_EQ(play().moves(), 1);
    EXPECT_TRUE(t->isUsed) << "the turn goes on";
    WaitForTurns();
    // A right turn about (1,1) takes the lower left corner (0,0) to the upper left corner (0,2).
    EXPECT_EQ(player().myPos, (engine::Vec2{0, 2})) << "carried along";
    Key(engine::Key::Z);
    EXPECT_EQ(play().moves(), 0);
    EXPECT_EQ(player().myPos, (engine::Vec2{0, 0}));
    EXPECT_TRUE(LampAt(1, 2)) << "the lamp is back on its cell";
}

TEST_F(PlayAidsTest, RestartRebuildsTheBoardAndSendsLevelReset) {
    WriteLevel(1, "o...\n....\nP..o\n");
    Boot();
    Seconds(1.5);
    // Right stops at (2,0) and lights the lamp at (3,0); up ends at (2,2), two cells from the lamp
    // at (0,2), so the level stays unfinished.
    Swipe("right");
    Swipe("up");
    ASSERT_EQ(play().moves(), 2);
    Script("tap UndoButton\nframes 1");
    EXPECT_EQ(play().moves(), 1) << "the HUD's undo";
    Script("tap RestartButton\nframes 1");
    EXPECT_EQ(play().moves(), 0) << "the HUD's restart";
    Swipe("right");
    ASSERT_EQ(play().moves(), 1);
    Key(engine::Key::R);
    Frames(2);
    EXPECT_EQ(play().moves(), 0);
    EXPECT_FALSE(play().undoAvailable());
    EXPECT_EQ(player().myPos, (engine::Vec2{0, 0}));
    EXPECT_EQ(LitCount(), 0);
    EXPECT_TRUE(engine::Log::Contains("Loading Level : 1"));
    auto resets = EngineEvents("LevelReset");
    // One event from the HUD button and one from the R key; the undo between them sends none. The
    // parameter checked below is the level number.
    ASSERT_EQ(resets.size(), 2u);
    EXPECT_EQ(resets[1]["parameters"]["LevelReset"], 1);
}

TEST_F(PlayAidsTest, StarsRateTheMovesAgainstParOnTheCard) {
    EXPECT_EQ(StarsFor(4, 4), 3);
    EXPECT_EQ(StarsFor(3, 4), 3);
    // A quarter of par 4 is 1, yet 6 moves still earn two stars and 7 do not: for small pars the
    // margin is 2.
    EXPECT_EQ(StarsFor(6, 4), 2);
    EXPECT_EQ(StarsFor(7, 4), 1);
    EXPECT_EQ(StarsFor(15, 12), 2) << "par 12: up to 3 above";
    EXPECT_EQ(StarsFor(16, 12), 1);
    EXPECT_EQ(StarsFor(16, 13), 2) << "par 13: 13 / 4 rounds up to 4";
    EXPECT_EQ(StarsFor(18, 13), 1);

    // Par 1: a right swipe from the start completes; up first wastes a move (and the right
    // swipe from the top row completes too), up and down pairs waste two.
    struct Case {
        std::vector<Move> moves;
        int stars;
    };
    const Case cases[] = {
        {{Move::Right}, 3},
        {{Move::Up, Move::Right}, 2},
        {{Move::Up, Move::Down, Move::Right}, 2},
        {{Move::Up, Move::Down, Move::Up, Move::Right}, 1},
        {{Move::Up, Move::Down, Move::Up, Move::Down, Move::Up, Move::Down, Move::Right}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.moves.size()) + " moves");
        TearDown();
        SetUp();
        WriteLevel(1, "....\nP..o\n");
        // Completing level 1 needs a second level to go to, or the press would lead to the screen
        // for more levels instead.
        WriteLevel(2, "P.o\n");
        WritePar(1, 1);
        Boot();
        Seconds(1);
        // Makes the later check that the hint is gone mean something: it was drawn before the card
        // came up.
        ASSERT_TRUE(Drawn("Swipe")) << "the first level's swipe hint";
        for (Move m : c.moves) Arrow(m);
        ASSERT_FALSE(gm().canMove) << "completed";
        ASSERT_EQ(play().lastStars(), c.stars);
        Seconds(2.5);
        ASSERT_TRUE(play().cardRoot->activeInHierarchy()) << "shown with the level-complete card";
        int earned = 0;
        for (auto& s : play().stars) {
            EXPECT_TRUE(s->gameObject().activeSelf()) << "every star has come in";
            // Earned and unearned stars are both active, so colour tells them apart; each match
            // adds one.
            earned += s->color == play().starEarned;
        }
        EXPECT_EQ(earned, c.stars);
        EXPECT_EQ(play().cardText->text, "Moves " + std::to_string(c.moves.size()) + "  \u00b7  Par 1");
        EXPECT_FALSE(play().hudRoot->activeInHierarchy()) << "the HUD gives way to the card";
        EXPECT_FALSE(Drawn("Swipe")) << "and so does the swipe hint";
        // The hint object stays active although its text is no longer drawn, so hiding it under
        // the card does not change its own state.
        EXPECT_TRUE(gm().fingerGo->activeSelf()) << "which keeps its state";
        auto best = engine::SaveStore::Default().Load<BestResults>(kBestResultsKey);
        ASSERT_TRUE(best);
        // The figures are moves, stars and hints used, in that order.
        EXPECT_EQ(best->levels.at(1), (LevelResult{int(c.moves.size()), c.stars, 0}));
        Press();
        Seconds(0.7);
        EXPECT_EQ(gm().currentLevelNum, 2);
        EXPECT_FALSE(play().cardRoot->activeInHierarchy());
        EXPECT_EQ(play().moves(), 0);
    }
}

TEST_F(PlayAidsTest, BestResultsKeepTheBestOfEachFigureAndSurviveARestart) {
    BestResults b;
    b.Record(4, {9, 1, 2});
    b.Record(4, {6, 2, 3});
    b.Record(4, {7, 3, 0});
    // No single play reached this result: 6 moves come from the second, 3 stars and 0 hints from
    // the third. Fewer is better for moves and hints, more for stars.
    EXPECT_EQ(b.levels.at(4), (LevelResult{6, 3, 0}));
    EXPECT_EQ(b.StarsOf(4), 3);
    EXPECT_EQ(b.StarsOf(5), 0);

    WriteLevel(1, "P.o\n");
    WriteLevel(2, "P.o\n");
    Boot();
    // Written straight to the store behind the running session, so the equality below can hold
    // only if the new session loads it.
    engine::SaveStore::Default().Save(kBestResultsKey, b);
    Restart();
    EXPECT_EQ(play().bestResults(), b);
}

// A save store and preferences written by the game before best results existed.
TEST_F(PlayAidsTest, AnOlderSaveStoreLoadsUnchanged) {
    const std::string fixture = std::string(LAMPLIGHT_SOURCE_DIR) + "/tests/game/fixtures/saved-before-best-results";
    // The copies have to be in place before Boot opens the data folder.
    for (const char* f : {"save.db", "prefs.db"}) std::filesystem::copy_file(fixture + "/" + f, root_ + "/data/" + f);
    for (int n = 1; n <= 4; ++n) WriteLevel(n, "P.o\n");
    // Level 3 is where the old save resumes; with par 1 its single swipe earns three stars and a
    // first best result.
    WritePar(3, 1);
    Boot();
    EXPECT_EQ(gm().playerData.lastLevel, 3);
    EXPECT_EQ(gm().currentLevelNum, 3);
    EXPECT_FALSE(gm().playerData.showAds);
    EXPECT_FALSE(gm().vibrate);
    EXPECT_TRUE(gm().didRate);
    EXPECT_TRUE(play().bestResults().levels.empty());

    Seconds(1);
    Swipe("right");
    ASSERT_FALSE(gm().canMove);
    auto& store = engine::SaveStore::Default();
    // The old choice to hide adverts survives the rewrite, and the resume level moves from 3 to 4.
    EXPECT_EQ(store.Load<PlayerData>("PlayerData"), (PlayerData{false, 4}));
    EXPECT_EQ(store.LoadBool("Vibrate"), false);
    ASSERT_TRUE(store.Load<BestResults>(kBestResultsKey));
    EXPECT_EQ(store.Load<BestResults>(kBestResultsKey)->levels.at(3), (LevelResult{1, 3, 0}));
}

TEST_F(PlayAidsTest, TheSecondHintOnABoardPlaysARewardedVideo) {
    WriteLevel(1, "o...\n....\nP..o\n");
    WritePar(1, 3);
    Boot();
    Press();       // the title goes and the HUD comes up
    Seconds(2.5);  // a rewarded video has loaded
    auto* ads = session_->ads();
    ASSERT_TRUE(ads->state().rewardedAvailable);

    Script("tap HintButton\nframes 1");
    ASSERT_TRUE(play().hint()) << "the first hint is free";
    EXPECT_TRUE(play().hintArrow->gameObject().activeInHierarchy());
    EXPECT_EQ(play().hintsUsed(), 1);
    EXPECT_FALSE(ads->state().rewardedPlaying);
    // Playing the hinted move also puts one move on the undo history, which the Z press near the
    // end of the test relies on.
    Arrow(play().hint()->move);
    EXPECT_FALSE(play().hint()) << "a move takes the hint away";
    EXPECT_FALSE(play().hintArrow->gameObject().activeInHierarchy());

    Key(engine::Key::H);
    EXPECT_FALSE(play().hint());
    ASSERT_TRUE(ads->state().rewardedPlaying) << "the second hint asks for a video";
    Seconds(1);
    // Closed after one second, well before its end: no hint appears and the count of hints used
    // stays at 1.
    ads->CloseRewardedVideo();
    Frames(3);
    EXPECT_FALSE(play().hint()) << "a video closed early grants nothing";
    EXPECT_EQ(play().hintsUsed(), 1);

    // Gives the next video time to load; without one available the following request could not
    // start playback.
    Seconds(2.5);
    ASSERT_TRUE(ads->state().rewardedAvailable);
    Key(engine::Key::H);
    ASSERT_TRUE(ads->state().rewardedPlaying);
    Seconds(5.5);
    ASSERT_TRUE(play().hint()) << "a watched video shows the hint";
    EXPECT_EQ(play().hintsUsed(), 2);
    auto used = EngineEvents("HintUsed");
    ASSERT_EQ(used.size(), 2u);
    // The parameter is the level number, 1, and not the running count of hints, which is 2 by now.
    EXPECT_EQ(used[1]["parameters"]["HintUsed"], 1);

    // With adverts removed every hint is free.
    Key(engine::Key::Z);
    EXPECT_FALSE(play().hint()) << "an undo takes the hint away";
    gm().RemoveAds();
    Key(engine::Key::H);
    EXPECT_TRUE(play().hint());
    EXPECT_EQ(play().hintsUsed(), 3);
}

TEST_F(PlayAidsTest, LevelSelectReplaysEarlierLevelsWithoutMovingTheResumePoint) {
    // Levels 24 and 25 exist beyond the resume point, so the list ending at 23 is due to progress
    // and not to missing files.
    for (int n = 1; n <= 25; ++n) {
        WriteLevel(n, "P.o\n");
        WritePar(n, 1);
    }
    Boot();
    // Sets progress directly instead of playing 22 levels; it must be saved before Restart for the
    // new session to resume there.
    gm().playerData.lastLevel = 23;
    gm().SavePlayerData();
    BestResults best;
    best.Record(2, {1, 3, 0});
    best.Record(3, {4, 1, 1});
    engine::SaveStore::Default().Save(kBestResultsKey, best);
    Restart();
    ASSERT_EQ(gm().currentLevelNum, 23);
    EXPECT_FALSE(play().hudRoot->activeInHierarchy()) << "under the title";
    Press();  // the title goes at the first touch
    Seconds(1);
    EXPECT_TRUE(play().hudRoot->activeInHierarchy());

    Script("tap LevelsButton\nframes 2");
    ASSERT_TRUE(select().isOpen());
    EXPECT_FALSE(play().hudRoot->activeInHierarchy());
    EXPECT_FALSE(gm().canMove) << "the board keeps still under the screen";
    // Pages count from zero and hold 20 levels: level 23 falls on page 1, which starts at 21 and
    // fills three slots.
    EXPECT_EQ(select().page(), 1) << "opens on the page of the level on screen";
    EXPECT_EQ(select().pageText->text, "21 \u2013 23");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(select().slots[size_t(i)]->gameObject().activeSelf(), i < 3) << i;
    EXPECT_FALSE(select().nextButton->activeSelf());
    Script("tap Previous\nframes 1");
    EXPECT_EQ(select().page(), 0);
    EXPECT_EQ(select().pageText->text, "1 \u2013 20");
    EXPECT_EQ(select().slotStars[0]->text, "") << "not played";
    EXPECT_EQ(select().slotStars[1]->text, "\u2605\u2605\u2605");
    EXPECT_EQ(select().slotStars[2]->text, "\u2605\u2606\u2606");
    EXPECT_FALSE(select().previousButton->activeSelf());

    // On the first page slot and level numbers agree, so this opens level 5.
    Script("tap Slot5\nframes 2");
    EXPECT_FALSE(select().isOpen());
    EXPECT_EQ(gm().currentLevelNum, 5);
    EXPECT_TRUE(gm().canMove);
    Swipe("right");
    ASSERT_FALSE(gm().canMove) << "completed";
    // Completing level 5 would otherwise save 6 as the resume level and lose the progress to 23.
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 23);
    Seconds(1.1);
    Press();
    Seconds(0.7);
    EXPECT_EQ(gm().currentLevelNum, 6) << "goes on to the next level";
    EXPECT_EQ(gm().playerData.lastLevel, 23);
    Restart();
    EXPECT_EQ(gm().currentLevelNum, 23) << "a new start resumes where the player had got to";
}

TEST_F(PlayAidsTest, TheDailyStreakCountsConsecutiveDays) {
    struct Case {
        int date, moves, stars;
        // Fields in order: date, moves, stars, current streak, longest streak.
        DailyRecord after;
    };
    const Case cases[] = {
        {20261230, 9, 2, {20261230, 9, 2, 1, 1}},
        {20261231, 7, 3, {20261231, 7, 3, 2, 2}},  // the next day, across a month's end
        {20261231, 5, 1, {20261231, 5, 3, 2, 2}},  // again on the same day: the best figures
        {20270101, 8, 2, {20270101, 8, 2, 3, 3}},  // and across the year's end
        {20270103, 6, 3, {20270103, 6, 3, 1, 3}},  // a day missed: a new streak
    };
    // One record runs through the whole table, so the order of the rows matters: each expected
    // value builds on the row before.
    DailyRecord r;
    for (const Case& c : cases) {
        // A new day replaces the figures and the same day keeps the better of each: 5 moves with 1
        // star after 7 with 3 gives 5 and 3. The missed day drops the streak to 1 but leaves the
        // longest at 3.
        r.Complete(c.date, c.moves, c.stars);
        EXPECT_EQ(r, c.after) << c.date;
    }
    // 28 February to 1 March is two days here because 29 February lies between; subtracting the
    // dates as plain numbers would give 73.
    EXPECT_EQ(DaysOf(20240301) - DaysOf(20240228), 2) << "a leap year";
}

// The board the daily puzzle of a fixed date must be, natively and in the browser (the
// browser test reads the same file).
std::string DailyFixture() {
    std::ifstream in(std::string(LAMPLIGHT_SOURCE_DIR) + "/tests/game/fixtures/daily-20261224.txt");
    // Reads the file unaltered, line ends included. A file that fails to open gives an empty
    // string, so the board comparison fails.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(PlayAidsTest, TheDailyPuzzleIsTheDatesBoardAndLeavesTheResumePointAlone) {
    for (int n = 1; n <= 4; ++n) WriteLevel(n, "P.o\n");
    Boot();
    gm().playerData.lastLevel = 3;
    gm().SavePlayerData();
    // A streak of 4 ending the day before lets the test show the next completion extending it to
    // 5. It is saved before Restart so that the new session loads it.
    engine::SaveStore::Default().Save(kDailyKey, DailyRecord{20261223, 9, 2, 4, 4});  // yesterday's
    Restart();
    gm().RemoveAds();  // hints without videos
    auto& daily = *DailyPuzzle::Instance;
    auto board = daily.Make(20261224);
    ASSERT_TRUE(board);
    EXPECT_EQ(WriteLevelText(board->level, board->moves), DailyFixture()) << "the same date gives the same board";
    auto other = daily.Make(20261225);
    ASSERT_TRUE(other);
    EXPECT_NE(WriteLevelText(other->level, other->moves), DailyFixture());

    // Pins the date before the puzzle is opened, so the test does not depend on the day it runs.
    daily.date = 20261224;
    Press();
    Seconds(1);
    Script("tap LevelsButton\nframes 2");
    EXPECT_EQ(world().FindObjectOfType<LevelSelect>()->dailyLabel->text, "Daily puzzle \u00b7 4 days");
    Script("tap DailyButton\nframes 2");
    ASSERT_TRUE(gm().playingDaily);
    EXPECT_EQ(gm().currentLevelNum, 3) << "the daily has no level number";
    EXPECT_EQ(play().par(), board->moves);
    EXPECT_EQ(gm().levelDisplayText->text, "Daily 2026-12-24");
    Frames(1);
    for (const char* badge : {"StartBadge", "EndBadge"})
        EXPECT_FALSE(world().FindObject(badge)->activeInHierarchy()) << badge << " would name the resume level";
    Seconds(0.5);
    // Restarting before any move also proves that the level shown comes from the daily board, not
    // from the resume level's file.
    Key(engine::Key::R);
    EXPECT_TRUE(gm().playingDaily) << "a restart builds the daily again";
    EXPECT_FALSE(gm().moreLevelsComingSoonScreen->activeSelf());
    // Allows one pass more than the solution needs. Hints that lead nowhere then end the loop and
    // fail the checks below instead of running on.
    for (int step = 0; gm().canMove && step <= board->moves; ++step) {
        Key(engine::Key::H);
        ASSERT_TRUE(play().hint());
        Arrow(play().hint()->move);
    }
    ASSERT_FALSE(gm().canMove) << "completed";
    EXPECT_EQ(play().moves(), board->moves);
    auto record = engine::SaveStore::Default().Load<DailyRecord>(kDailyKey);
    ASSERT_TRUE(record);
    EXPECT_EQ(*record, (DailyRecord{20261224, board->moves, 3, 5, 5})) << "the day after the last: the streak grows";
    EXPECT_TRUE(play().bestResults().levels.empty()) << "not a numbered level's result";
    auto hints = EngineEvents("HintUsed");
    // Each pass of the loop asked for one hint, so the events number the same as the moves.
    ASSERT_EQ(int(hints.size()), board->moves);
    EXPECT_EQ(hints.back()["parameters"]["HintUsed"], 0) << "the daily has no level number";
    Seconds(1.1);
    Press();
    Seconds(0.7);
    EXPECT_FALSE(gm().playingDaily);
    EXPECT_EQ(gm().currentLevelNum, 3) << "back at the resume level";
    for (const char* badge : {"StartBadge", "EndBadge"}) EXPECT_TRUE(world().FindObject(badge)->activeInHierarchy());
    EXPECT_EQ(engine::SaveStore::Default().Load<PlayerData>("PlayerData")->lastLevel, 3);
}

// Following the hint at every step completes each shipped level in exactly its par.
TEST_F(PlayAidsTest, HintsLeadThroughEveryShippedLevelInPar) {
    Boot(/*useShippedLevels=*/true);
    gm().RemoveAds();
    int last = 0;
    while (engine::Resources::Exists("Levels/Level" + std::to_string(last + 1))) ++last;
    // Guards against a missing resource folder, where the loop below would run over nothing and
    // pass.
    ASSERT_GE(last, 320);
    for (int n = 1; n <= last; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        ASSERT_EQ(gm().currentLevelNum, n);
        ASSERT_TRUE(play().par());
        const int par = *play().par();
        PlayByHints(par);
        // A fatal failure inside the helper returns only from the helper; without this check the
        // loop would go on through the remaining levels.
        if (HasFatalFailure()) return;
        ASSERT_FALSE(gm().canMove) << "completed";
        EXPECT_EQ(play().lastStars(), 3);
        // Moves, stars and hints used: every move followed a hint, so the hint count equals par
        // too.
        EXPECT_EQ(play().bestResults().levels.at(n), (LevelResult{par, 3, par}));
        Seconds(1.1);
        Press();
        Seconds(0.7);
    }
}

}  // namespace
}  // namespace lamplight::testing
