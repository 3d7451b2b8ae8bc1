// Level companions: the extra lines of the text form, the JSON companion the build writes
// beside the level file, and the spawner that brings figures and transformers onto a board.
#include "ObstacleFixture.h"

#include <unistd.h>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/platform/Resources.h"

namespace lamplight::testing {
namespace {

using engine::Present;

TEST(LevelExtrasText, ExtraLinesParseAndWriteBack) {
    // The first transformer leaves out its reach and the second gives one, which covers the
    // default of 1 as well as an explicit value.
    const std::string text =
        "level 3\nmoves 4\ntransformer 2 1\ntransformer 5 5 reach 2\nwalker 0 1\npatrol 0 0 3 0 3 2\npassenger 1 2\ngrid\n"
        "......\n......\n......\n......\n......\nP.....\n";
    std::string err;
    auto src = ParseLevelText(text, "Level3.txt", &err);
    ASSERT_TRUE(src) << err;
    const LevelExtras& e = src->extras;
    EXPECT_EQ(e.transformers, (std::vector<TransformerPlacement>{{2, 1, 1}, {5, 5, 2}}));
    EXPECT_EQ(e.walkers, (std::vector<GridCell>{{0, 1}}));
    ASSERT_EQ(e.patrols.size(), 1u);
    // The flat list of six numbers is read as x y pairs: 0 0 3 0 3 2 becomes (0, 0), (3, 0), (3,
    // 2).
    EXPECT_EQ(e.patrols[0], (std::vector<GridCell>{{0, 0}, {3, 0}, {3, 2}}));
    EXPECT_EQ(e.passengers, (std::vector<GridCell>{{1, 2}}));
    // Writing and parsing again must give equal extras, first through the level text and then
    // through the JSON companion, so neither form may drop a field.
    auto again = ParseLevelText(WriteLevelText(src->level, src->moves, e), "x", &err);
    ASSERT_TRUE(again) << err;
    EXPECT_EQ(again->extras, e);
    auto json = ParseLevelExtrasJson(WriteLevelExtrasJson(e), &err);
    ASSERT_TRUE(json) << err;
    EXPECT_EQ(*json, e);
    // An empty object is a valid companion with nothing in it, which differs from the empty
    // optional returned for a refused document.
    EXPECT_TRUE(ParseLevelExtrasJson("{}", &err)->empty());
}

TEST(LevelExtrasText, BadExtrasAreRefusedWithTheirPlace) {
    // Each pair is a faulty line and words its error must contain.
    const std::pair<const char*, const char*> lines[] = {
        {"transformer 1\n", "transformer X Y"}, {"transformer 1 1 reach -1\n", "at least 0"},
        {"walker 1 a\n", "whole numbers"},      {"patrol 1 2 3\n", "pairs"},
        {"passenger\n", "passenger X Y"},
    };
    for (auto [line, words] : lines) {
        std::string err;
        EXPECT_FALSE(ParseLevelText(std::string("level 1\n") + line + "grid\nP.o\n", "L.txt", &err)) << line;
        EXPECT_NE(err.find("L.txt:2:"), std::string::npos) << err;
        EXPECT_NE(err.find(words), std::string::npos) << err;
    }
    // JSON errors name the element by its path: {"x":1} as the first transformer lacks y and gives
    // "transformers[0].y: missing". An unknown key is refused too, so a misspelt one cannot vanish
    // silently.
    const std::pair<const char*, const char*> docs[] = {
        {"[]", "JSON object"},
        {R"({"walkers":[[1]]})", "walkers[0]"},
        {R"({"transformers":[{"x":1}]})", "transformers[0].y: missing"},
        {R"({"transformers":[{"x":1,"y":1,"reach":-2}]})", "reach"},
        {R"({"patrols":[[]]})", "patrols[0]"},
        {R"({"ghosts":[]})", "unknown key"},
        {"{", "not valid JSON"},
    };
    for (auto [doc, words] : docs) {
        std::string err;
        EXPECT_FALSE(ParseLevelExtrasJson(doc, &err)) << doc;
        EXPECT_NE(err.find(words), std::string::npos) << err;
    }
}

// The level tool writes the companion next to the .bytes when the source has extras, and
// takes a stale one away when it has none.
TEST(LevelExtrasText, PackWritesTheCompanionBesideTheLevelFile) {
    const std::string dir = ::testing::TempDir() + "lamplight-pack-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string tool = LAMPLIGHT_BINARY_DIR "/lamplight-levels";
    const auto pack = [&](const std::string& source) {
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the tool reads it.
        std::ofstream(dir + "/Level7.txt") << source;
        // The out folder is not created here, so the tool has to make it. A result of 0 means the
        // command succeeded.
        return std::system((tool + " pack " + dir + "/Level7.txt -o " + dir + "/out/Level7.bytes").c_str());
    };
    ASSERT_EQ(pack("level 7\nwalker 1 0\ntransformer 1 0 reach 0\ngrid\nP.o\n"), 0);
    std::string err;
    // Reading the packed file must bring the extras back as well. The explicit reach 0 checks that
    // zero is kept and not replaced by the default of 1.
    auto src = ReadLevelFile(dir + "/out/Level7.bytes", &err);
    ASSERT_TRUE(src) << err;
    EXPECT_EQ(src->extras.walkers, (std::vector<GridCell>{{1, 0}}));
    EXPECT_EQ(src->extras.transformers, (std::vector<TransformerPlacement>{{1, 0, 0}}));
    // Packs to the same output without extras. If the old companion stayed, the level would keep a
    // walker its source no longer has.
    ASSERT_EQ(pack("level 7\ngrid\nP.o\n"), 0);
    EXPECT_FALSE(std::filesystem::exists(dir + "/out/Level7-extras.json"));
    std::filesystem::remove_all(dir);
}

TEST_F(ObstacleTest, CompanionPlacesFiguresAndTransformersAndTheNextLoadRemovesThem) {
    WriteLevel(1, "....\n....\nP..o\n");
    WriteExtras(
        1,
        R"({"transformers":[{"x":2,"y":1,"reach":1}],"walkers":[[0,2]],"patrols":[[[3,2],[1,2]]],"passengers":[[1,0]]})");
    WriteLevel(2, "P.o\n");
    Boot();
    auto spawner = world().FindObject("Obstacles")->GetComponent<ObstacleSpawner>();
    ASSERT_TRUE(spawner);
    // One walker, one patrol and one passenger make three figures, stored in that order; the
    // indices used further down rely on it.
    ASSERT_EQ(spawner->figures().size(), 3u);
    ASSERT_EQ(spawner->transformers().size(), 1u);
    auto tb = spawner->transformers()[0];
    // The transformer is a component on the tile's own object, not an object of its own, so it
    // goes away together with the tile.
    EXPECT_EQ(&tb->gameObject(), &Tile(2, 1)->gameObject());
    EXPECT_TRUE(tb->gameObject().GetComponent<engine::BoxCollider>());
    // Reach 1 covers the 3 x 3 square around (2, 1): x from 1 to 3 and y from 0 to 2, all inside
    // the 4 x 3 board, hence nine blocks.
    EXPECT_EQ(tb->ControlledBlocks.size(), 9u);
    EXPECT_TRUE(tb->graphicsGo);
    EXPECT_GT(tb->threshold.x, 0) << "the scene's threshold";

    auto walker = spawner->figures()[0]->GetComponent<Walker>();
    auto patrol = spawner->figures()[1]->GetComponent<PatrolingChar>();
    auto passenger = spawner->figures()[2]->GetComponent<Passenger>();
    ASSERT_TRUE(walker && patrol && passenger);
    // Being children of the level container is what lets the next load remove the figures with the
    // board.
    for (auto& f : spawner->figures()) EXPECT_EQ(f->parent(), gm().levelContainer.get());
    // Only x and z are compared with the tile, because height does not decide which cell a figure
    // stands over.
    const Vec3 w = walker->gameObject().position(), t = Tile(0, 2)->gameObject().position();
    EXPECT_FLOAT_EQ(w.x, t.x);
    EXPECT_FLOAT_EQ(w.z, t.z);
    // The patrol is placed on its first cell and already counts as having reached it, so its next
    // target is index 1, the cell (1, 2).
    EXPECT_EQ(A::myPos(*patrol), (Vec2{3, 2}));
    EXPECT_EQ(A::patrolPoints(*patrol), (std::vector<Ref<Block>>{Tile(3, 2), Tile(1, 2)}));
    EXPECT_EQ(A::currentPoint(*patrol), 1) << "heads for the second cell first";

    // The first move raises the game start: the walker starts from its own cell, on its tile.
    Key(engine::Key::Right);
    // The game start works the cell out again from the world position, so a figure placed off its
    // tile would show a different cell here.
    EXPECT_EQ(A::myPos(*walker), (Vec2{0, 2}));
    const Vec3 now = walker->gameObject().position();
    EXPECT_LT(std::abs(now.x - t.x), 0.2f) << "no jump off its tile";
    // It faces the point above its target tile from the start of that first move: along
    // the step, or straight up for a step onto its own cell.
    const Vec3 facing = walker->gameObject().forward();
    Frames(10);  // within the first move
    const Vec3 step = walker->gameObject().position() - now;
    // Length of the facing's horizontal part: close to 0 when the walker looks straight up, and
    // the divisor of the cosine below.
    const float side = std::hypot(facing.x, facing.z);
    // The random step may be (0, 0), so standing still is a valid outcome and needs its own check;
    // it also avoids dividing by a zero length.
    if (step.length() < 1e-3f) {
        EXPECT_LT(side, 1e-3f) << "a step onto its own cell";
    } else {
        // The dot product over both lengths is the cosine of the angle between facing and
        // movement; above 0.99 means within about 8 degrees.
        EXPECT_GT((facing.x * step.x + facing.z * step.z) / (side * std::hypot(step.x, step.z)), 0.99f);
    }
    Settle();

    gm().LoadLevel(2);
    // The removed objects are checked one frame after the load. The spawner's lists must be empty
    // too, or they would keep references to dead figures.
    Frames(1);
    EXPECT_FALSE(Present(walker));
    EXPECT_FALSE(Present(patrol));
    EXPECT_FALSE(Present(passenger));
    EXPECT_FALSE(Present(tb));
    EXPECT_TRUE(spawner->figures().empty());
    EXPECT_TRUE(spawner->transformers().empty());
}

TEST_F(ObstacleTest, DamagedOrMisplacedCompanionsAreReportedAndTheLevelStillPlays) {
    WriteLevel(1, "P.o\n");
    // Both cells are off the 3 x 1 board but near enough to be accepted, so they are skipped one
    // at a time with a line each.
    WriteExtras(1, R"({"walkers":[[7,7]],"transformers":[{"x":9,"y":0}]})");
    WriteLevel(2, "P.o\n");
    WriteExtras(2, "{ not json");
    Boot();
    EXPECT_TRUE(engine::Log::Contains("No tile for the walker at (7, 7)"));
    EXPECT_TRUE(engine::Log::Contains("No tile for the transformer at (9, 0)"));
    gm().LoadLevel(2);
    // A companion that cannot be parsed is dropped with its reason, and the level itself still
    // loads.
    EXPECT_TRUE(engine::Log::Contains("Level extras not placed: Levels/Level2-extras: not valid JSON"));
    Key(engine::Key::Right);
    Settle();
    EXPECT_FALSE(gm().canMove) << "the level completes as usual";
}

// One companion and its expected fate on the 3 x 1 board.
struct CompanionLimit {
    const char* extras;
    const char* refusal;  // the "not placed" reason, or nullptr when the companion is placed
};

// A reach may equal the larger side, so 3 passes and 4 fails. Cells may lie up to 64 beyond the
// board: x runs from -64 to 2 + 64 = 66, so 66 passes and 67 fails. A list or a single patrol
// route may hold up to three entries, repeats included. Values at the ends of the int range check
// that the limits hold where sums would overflow.
TEST_F(ObstacleTest, CompanionsBeyondTheBoardsSizeAreRefusedWhole) {
    // Every level is the 3 x 1 board "P.o": larger side 3, three cells.
    const CompanionLimit cases[] = {
        {R"({"transformers":[{"x":1,"y":0,"reach":3}]})", nullptr},
        {R"({"transformers":[{"x":1,"y":0,"reach":4}]})",
         "transformers[0].reach 4 is beyond the 3 x 1 board's larger side"},
        {R"({"transformers":[{"x":1,"y":0,"reach":2147483647}]})", "reach 2147483647 is beyond"},
        // Off the board by up to the largest board's side: skipped one by one when placed.
        {R"({"walkers":[[66,64],[-64,-64]]})", nullptr},
        {R"({"walkers":[[67,0]]})", "walkers[0] (67, 0) lies far outside the 3 x 1 board"},
        {R"({"passengers":[[0,-65]]})", "passengers[0] (0, -65) lies far outside"},
        {R"({"patrols":[[[0,0],[2147483647,-2147483648]]]})",
         "patrols[0][1] (2147483647, -2147483648) lies far outside"},
        {R"({"transformers":[{"x":-65,"y":0}]})", "transformers[0] (-65, 0) lies far outside"},
        {R"({"passengers":[[0,0],[1,0],[2,0]]})", nullptr},
        {R"({"passengers":[[0,0],[1,0],[2,0],[0,0]]})",
         "passengers has 4 entries, more than the 3 x 1 board has cells"},
        {R"({"patrols":[[[0,0],[1,0],[2,0],[1,0]]]})", "patrols[0] has 4 entries"},
        {R"({"walkers":[[0,0],[0,0],[0,0],[0,0]]})", "walkers has 4 entries"},
    };
    // The case at index i becomes level i + 1; all files are written before the session starts.
    int n = 1;
    for (const auto& c : cases) {
        WriteLevel(n, "P.o\n");
        WriteExtras(n, c.extras);
        ++n;
    }
    Boot();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(cases[i].extras);
        engine::Log::ClearCapture();
        gm().LoadLevel(i + 1);
        auto spawner = world().FindObject("Obstacles")->GetComponent<ObstacleSpawner>();
        ASSERT_TRUE(spawner);
        const std::string prefix = "Level extras not placed: Levels/Level" + std::to_string(i + 1) + "-extras: ";
        if (cases[i].refusal) {
            bool found = false;
            // Prefix and reason must be on the same line, so a refusal of another level or for
            // another cause does not count.
            for (const auto& line : engine::Log::Captured())
                found |= line.text.starts_with(prefix) && line.text.find(cases[i].refusal) != std::string::npos;
            EXPECT_TRUE(found) << "expected: " << cases[i].refusal;
            // Refusal is all or nothing: one entry over the limit keeps the companion's other
            // entries off the board as well.
            EXPECT_TRUE(spawner->figures().empty());
            EXPECT_TRUE(spawner->transformers().empty());
        } else {
            EXPECT_FALSE(engine::Log::Contains(prefix, true));
            // An accepted companion normally leaves something on the board. The case with walkers
            // at (66, 64) and (-64, -64) places nothing, so its skip message is taken as proof
            // that it was handled.
            EXPECT_FALSE(spawner->figures().empty() && spawner->transformers().empty() &&
                         !engine::Log::Contains("No tile for the walker at (66, 64)"));
        }
        Frames(1);
    }
    // The board plays without its refused companion.
    gm().LoadLevel(2);
    Key(engine::Key::Right);
    Settle();
    EXPECT_FALSE(gm().canMove) << "the level completes as usual";
}

}  // namespace
}  // namespace lamplight::testing
