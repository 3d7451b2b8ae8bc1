// The 2D screens laid out by the real main scene: texts that state counts, control sizes,
// modal panels.
#include "GameFixture.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/render/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/UILayout.h"
#include "obstacles/Obstacle.h"
#include "presentation/DecorAnchor.h"
#include "presentation/ScreenLayout.h"
#include "services/AdManager.h"
#include "services/local/HouseAds.h"

namespace lamplight::testing {
namespace {

std::string BannerText(engine::World& w) {
    std::string found;
    engine::UIWalker walker;  // what is on screen
    walker.Walk(w, 0, true, [&](const engine::UIVisit& v) {
        if (auto t = v.go->GetComponent<engine::Text>(); t && t->text.find("levels to light") != std::string::npos)
            found = t->text;
    });
    return found;
}

TEST_F(GameTest, TheBannerStatesTheNumberOfLevelsThatShip) {
    int shipped = 0;
    for (auto& e : std::filesystem::directory_iterator(std::string(LAMPLIGHT_SOURCE_DIR) + "/assets/levels"))
        shipped += e.path().extension() == ".txt";
    ASSERT_GT(shipped, 0);
    Boot(true);
    Seconds(2.5);  // the house banner comes up
    EXPECT_EQ(BannerText(world()), "Lamplight · house advert · " + std::to_string(shipped) + " levels to light");
}

TEST_F(GameTest, TheBannerCountFollowsTheLevelSetItIsGiven) {
    for (int n = 1; n <= 7; ++n) WriteLevel(n, "P.o\n");
    WriteLevel(9, "P.o\n");  // after a gap: not reachable, not counted
    Boot();
    Seconds(2.5);
    EXPECT_EQ(BannerText(world()), "Lamplight · house advert · 7 levels to light");
}

struct Screen {
    const char* name;
    int width, height;
    engine::World::Insets safe;
    float shortSidePoints = 390;  // the screen's short side in points (a phone's 390)
};
// Phones at three device pixels per point (390 x 844 pt), upright and sideways, with their
// notch and home-indicator insets; the window's size; a sideways desktop browser; a 4:3
// tablet (768 x 1024 pt) both ways, which takes the upright layouts; a 16:10 browser, the
// least wide screen that takes the sideways ones.
const Screen kScreens[] = {
    {"phone upright", 1170, 2532, {0, 141, 0, 102}},
    {"phone sideways", 2532, 1170, {141, 0, 141, 63}},
    {"window", 720, 1280, {}},
    {"browser sideways", 844, 390, {}},
    {"tablet upright", 1536, 2048, {}, 768},
    {"tablet sideways", 2048, 1536, {}, 768},
    {"laptop browser", 1280, 800, {}, 800},
};

bool Overlap(const engine::UIBox& a, const engine::UIBox& b, float slack = 0.5f) {
    return a.x0 < b.x1 - slack && b.x0 < a.x1 - slack && a.y0 < b.y1 - slack && b.y0 < a.y1 - slack;
}
bool Inside(const engine::UIBox& inner, const engine::UIBox& outer, float slack = 0.5f) {
    return inner.x0 >= outer.x0 - slack && inner.x1 <= outer.x1 + slack && inner.y0 >= outer.y0 - slack &&
        inner.y1 <= outer.y1 + slack;
}
std::string Str(const engine::UIBox& b) {
    return "[" + std::to_string(int(b.x0)) + "," + std::to_string(int(b.y0)) + " .. " + std::to_string(int(b.x1)) +
        "," + std::to_string(int(b.y1)) + "]";
}

// The screen less its insets, in pixels from the bottom left.
engine::UIBox SafeBox(const Screen& s) {
    return {s.safe.left, s.safe.bottom, float(s.width) - s.safe.right, float(s.height) - s.safe.top};
}

// Whether go is root or below it.
bool Under(const engine::GameObject& go, const engine::GameObject& root) {
    for (const engine::GameObject* g = &go; g; g = g->parent())
        if (g == &root) return true;
    return false;
}

class ScreensTest : public GameTest {
protected:
    void UseScreen(const Screen& s) {
        world().screenWidth = s.width;
        world().screenHeight = s.height;
        world().safeArea = s.safe;
    }
    engine::UIBox Box(const char* name) { return Box(world().FindObject(name), name); }
    engine::UIBox Box(engine::GameObject* go, const char* name = "") {
        EXPECT_NE(go, nullptr) << name;
        auto b = go ? engine::LayoutBoxOf(world(), *go) : std::nullopt;
        EXPECT_TRUE(b) << name << " is not under a canvas";
        return b.value_or(engine::UIBox{});
    }
    ScreenLayout& Layout() { return *world().FindObjectOfType<ScreenLayout>(); }
    // The shipped level on screen s, once the banner is up and the camera has settled.
    void ShowLevel(const Screen& s, int level) {
        Boot(true);
        UseScreen(s);
        gm().LoadLevel(level);
        Seconds(3);
    }
};

TEST_F(ScreensTest, EveryControlIsAtLeast44Points) {
    WriteLevel(1, "P.o\n");
    Boot();
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        UseScreen(s);
        Frames(1);
        const float minSide = 44.0f / s.shortSidePoints * float(std::min(s.width, s.height));
        int controls = 0;
        auto check = [&](engine::Component& c) {
            auto b = engine::LayoutBoxOf(world(), c.gameObject());
            ASSERT_TRUE(b);
            ++controls;
            EXPECT_GE(std::min(b->width(), b->height()), minSide - 0.5f)
                << c.gameObject().name << " is " << b->width() << " x " << b->height() << " px";
        };
        // Every control of every window, shown or not.
        world().ForEachComponentOfType<engine::Button>(check);
        world().ForEachComponentOfType<engine::Toggle>(check);
        EXPECT_GE(controls, 10);
    }
}

engine::UIBox DrawnBoard(engine::World& w);

TEST_F(ScreensTest, TheBoardIsFramedClearOfTheBarsAndTheTitleOnEveryScreen) {
    for (const Screen& s : kScreens)
        for (int level : {1, 11, 225}) {
            SCOPED_TRACE(std::string(s.name) + ", level " + std::to_string(level));
            ShowLevel(s, level);
            const engine::UIBox screen{0, 0, float(s.width), float(s.height)};
            const engine::UIBox safe = SafeBox(s);
            auto board = Layout().BoardOnScreen();
            ASSERT_TRUE(board);
            EXPECT_TRUE(Inside(*board, Layout().freeRect(), 2)) << Str(*board) << " in " << Str(Layout().freeRect());
            ASSERT_TRUE(Present(world().FindObjectOfType<HouseAds>()->bannerStrip));
            ASSERT_TRUE(world().FindObjectOfType<HouseAds>()->bannerStrip->activeInHierarchy());
            for (const char* bar : {"LevelText", "ProgressBar", "Percent", "SettingsButton", "NoAdsButton", "Banner"}) {
                engine::UIBox b = Box(bar);
                EXPECT_TRUE(Inside(b, safe)) << bar << " " << Str(b) << " outside the safe area " << Str(safe);
                EXPECT_FALSE(Overlap(b, *board)) << bar << " " << Str(b) << " covers the board " << Str(*board);
            }
            engine::UIBox title = Box("StartTitle");
            EXPECT_TRUE(Inside(title, safe)) << Str(title);
            EXPECT_FALSE(Overlap(title, *board)) << "title " << Str(title) << " board " << Str(*board);
            EXPECT_FALSE(Overlap(title, Box("Percent"))) << Str(title);
            EXPECT_TRUE(Inside(*board, screen, 2));
            // The swipe hint (level 1) and its label keep clear of the board, the title and the banner.
            if (world().FindObject("FingerHint")->activeInHierarchy()) {
                for (const char* part : {"FingerHint", "Hint"}) {
                    engine::UIBox h = Box(part);
                    EXPECT_TRUE(Inside(h, safe)) << part << " " << Str(h);
                    EXPECT_FALSE(Overlap(h, *board)) << part << " " << Str(h) << " board " << Str(*board);
                    EXPECT_FALSE(Overlap(h, Box("Banner"))) << part << " " << Str(h);
                    EXPECT_FALSE(Overlap(h, Box("Title"))) << part << " " << Str(h);
                }
            }

            // The first press: the title fades and the board gets its room (measured for a
            // frame without the play buttons, which take room of their own from then on).
            const float freeBefore = Layout().freeRect().height() * Layout().freeRect().width();
            Press();
            Seconds(1);
            auto anim = world().FindObject("StartTitle")->GetComponent<engine::Animator>();
            EXPECT_FALSE(anim->GetBool("State"));
            auto playButtons = std::move(Layout().keepClear);
            Layout().keepClear.clear();
            Frames(1);
            EXPECT_GT(Layout().freeRect().height() * Layout().freeRect().width(), freeBefore);
            Layout().keepClear = std::move(playButtons);
            Frames(1);
            board = Layout().BoardOnScreen();
            EXPECT_TRUE(Inside(*board, Layout().freeRect(), 2)) << Str(*board) << " in " << Str(Layout().freeRect());

            // In play the board's tiles and bulbs, as drawn once the camera has settled, keep
            // clear of the play buttons row as well.
            Seconds(2);
            ASSERT_TRUE(world().FindObject("UndoButton")->activeInHierarchy()) << "the play buttons do not show";
            const engine::UIBox drawn = DrawnBoard(world());
            for (const char* control :
                 {"Moves", "UndoButton", "RestartButton", "HintButton", "LevelsButton", "ShareButton"}) {
                engine::GameObject* go = world().FindObject(control);
                ASSERT_NE(go, nullptr) << control;
                if (!go->activeInHierarchy()) continue;
                engine::UIBox b = Box(control);
                EXPECT_FALSE(Overlap(b, drawn)) << control << " " << Str(b) << " covers the board " << Str(drawn);
            }
            // So does the swipe hint, over the whole of its stroke (it slides by up to 0.45 of
            // its width each way), and it keeps clear of the play buttons too.
            if (!world().FindObject("FingerHint")->activeInHierarchy()) continue;
            for (const char* part : {"FingerHint", "Hint"}) {
                engine::UIBox h = Box(part);
                if (std::string(part) == "FingerHint") {
                    const float slide = 0.45f * h.width();
                    h.x0 -= slide;
                    h.x1 += slide;
                }
                EXPECT_TRUE(Inside(h, safe)) << part << " " << Str(h);
                EXPECT_FALSE(Overlap(h, drawn)) << part << " " << Str(h) << " covers the board " << Str(drawn);
                for (const char* control : {"NoAdsButton", "Moves", "UndoButton", "RestartButton", "HintButton",
                                            "LevelsButton", "ShareButton"}) {
                    if (!world().FindObject(control)->activeInHierarchy()) continue;
                    const engine::UIBox b = Box(control);
                    EXPECT_FALSE(Overlap(h, b)) << part << " " << Str(h) << " covers " << control << " " << Str(b);
                }
            }
        }
}

// The screen rectangle a decor piece covers: the bounding sphere its anchor sizes it by
// (meshRadius at scale 1), as the camera shows it.
engine::UIBox DecorOnScreen(engine::World& w, const DecorAnchor& d) {
    const engine::GameObject& go = d.gameObject();
    const engine::Camera& cam = *w.mainCamera();
    const float r = d.meshRadius * go.lossyScale().x;
    const engine::Vec3 c = cam.WorldToScreenPoint(go.position());
    const engine::Vec3 e = cam.WorldToScreenPoint(go.position() + cam.gameObject().rotation() * engine::Vec3{r, 0, 0});
    const float px = std::hypot(e.x - c.x, e.y - c.y) * 1.05f;  // a sphere off the axis shows a little wider
    return {c.x - px, c.y - px, c.x + px, c.y + px};
}

// The board as drawn: the top faces of its tiles, its bulbs and the figures on it, on screen.
engine::UIBox DrawnBoard(engine::World& w) {
    const engine::Camera& cam = *w.mainCamera();
    engine::UIBox r{1e30f, 1e30f, -1e30f, -1e30f};
    auto grow = [&](engine::Vec3 p) {
        const engine::Vec3 s = cam.WorldToScreenPoint(p);
        r = {std::min(r.x0, s.x), std::min(r.y0, s.y), std::max(r.x1, s.x), std::max(r.y1, s.y)};
    };
    for (auto& b : w.FindObjectsOfType<Block>()) {
        if (!b->gameObject().activeInHierarchy()) continue;
        const engine::GameObject* g = b->masterBlockGraphics ? b->masterBlockGraphics.get() : &b->gameObject();
        for (float dx : {-0.5f, 0.5f})
            for (float dz : {-0.5f, 0.5f}) grow(g->position() + engine::Vec3{dx, 0, dz});
    }
    for (auto& p : w.FindObjectsOfType<Pushable>()) {
        const engine::GameObject* g = p->graphics ? p->graphics.get() : &p->gameObject();
        grow(g->position() + engine::Vec3{0, 0.33f, 0});
    }
    for (auto& o : w.FindObjectsOfType<Obstacle>()) grow(o->gameObject().position() + engine::Vec3{0, 0.75f, 0});
    return r;
}

TEST_F(ScreensTest, DecorSitsBesideTheBoardClearOfTheInterfaceOnEveryScreen) {
    for (const Screen& s : kScreens)
        for (int level : {1, 40, 225}) {
            SCOPED_TRACE(std::string(s.name) + ", level " + std::to_string(level));
            ShowLevel(s, level);
            const engine::UIBox screen{0, 0, float(s.width), float(s.height)};
            // Before and after the first press (the title fades, the board grows), and while
            // the pieces bob.
            for (int phase = 0; phase < 3; ++phase) {
                SCOPED_TRACE(phase == 0 ? "start screen" : phase == 1 ? "playing" : "later");
                if (phase == 1) {
                    Press();
                    Seconds(1);
                }
                if (phase == 2) Seconds(0.8);
                // Decor keeps clear of the board as drawn, which lies inside the rectangle the
                // layout gives it.
                auto drawn = Layout().BoardDrawnOnScreen();
                ASSERT_TRUE(drawn);
                const engine::UIBox board = DrawnBoard(world());
                EXPECT_TRUE(Inside(board, *drawn, 2)) << Str(board) << " drawn outside " << Str(*drawn);
                std::vector<std::pair<std::string, engine::UIBox>> interface;
                for (const char* name : {"LevelText", "ProgressBar", "Percent", "SettingsButton", "NoAdsButton",
                                         "Banner", "StartTitle", "FingerHint", "Hint", "Moves", "UndoButton",
                                         "RestartButton", "HintButton", "LevelsButton", "ShareButton", "SkipButton"})
                    if (world().FindObject(name)->activeInHierarchy()) interface.emplace_back(name, Box(name));
                int shown = 0;
                std::vector<engine::UIBox> pieces;
                for (auto& d : world().FindObjectsOfType<DecorAnchor>()) {
                    auto mr = d->gameObject().GetComponent<engine::MeshRenderer>();
                    if (!mr || !mr->enabled()) continue;
                    ++shown;
                    const std::string name = d->gameObject().name;
                    const engine::UIBox r = DecorOnScreen(world(), *d);
                    EXPECT_TRUE(Inside(r, screen)) << name << " " << Str(r) << " leaves the screen";
                    EXPECT_FALSE(Overlap(r, board)) << name << " " << Str(r) << " covers the board " << Str(board);
                    for (const auto& [ui, box] : interface)
                        EXPECT_FALSE(Overlap(r, box)) << name << " " << Str(r) << " covers " << ui << " " << Str(box);
                    for (const auto& other : pieces) EXPECT_FALSE(Overlap(r, other)) << name << " meets another piece";
                    pieces.push_back(r);
                    // Big enough to read as a shape, not dust.
                    EXPECT_GE(std::max(r.width(), r.height()), 0.025f * float(std::min(s.width, s.height))) << name;
                    // Scenery, not the subject: never bigger than the board it sits beside.
                    EXPECT_LE(std::max(r.width(), r.height()), std::min(board.width(), board.height()))
                        << name << " " << Str(r) << " outweighs the board " << Str(board);
                }
                // A small board leaves room around it; a big one may leave none, and its decor hides.
                if (level == 1) { EXPECT_GE(shown, 1) << "decor shows beside the board"; }
            }
        }
}

// Sideways the play controls stand in a column at the left and the level's title and
// progress in one at the right, so the board takes the middle and most of the height;
// turned upright again, every control is back where the upright screen puts it.
TEST_F(ScreensTest, SidewaysTheControlsStandInColumnsAndTheBoardTakesMostOfTheHeight) {
    const std::vector<const char*> leftColumn = {"NoAdsButton", "Moves",        "UndoButton", "RestartButton",
                                                 "HintButton",  "LevelsButton", "ShareButton"};
    const std::vector<const char*> rightColumn = {"SettingsButton", "LevelText", "ProgressBar", "Percent"};
    const Screen& upright = kScreens[0];
    for (const Screen& s : kScreens) {
        if (!engine::World::Sideways(s.width, s.height)) continue;
        for (int level : {3, 11, 225}) {
            SCOPED_TRACE(std::string(s.name) + ", level " + std::to_string(level));
            ShowLevel(upright, level);
            Press();
            Seconds(1);
            std::vector<engine::UIBox> uprightBoxes;
            for (const auto* column : {&leftColumn, &rightColumn})
                for (const char* name : *column) uprightBoxes.push_back(Box(name));
            UseScreen(s);
            Seconds(3);  // the camera settles on the new framing
            const engine::UIBox board = DrawnBoard(world());
            EXPECT_GE(board.height(), 0.45f * float(s.height)) << "the board is drawn in " << Str(board);
            for (const char* name : leftColumn) {
                if (!world().FindObject(name)->activeInHierarchy()) continue;
                const engine::UIBox b = Box(name);
                EXPECT_LT(b.x1, board.x0) << name << " " << Str(b) << " is not left of the board " << Str(board);
            }
            for (const char* name : rightColumn) {
                const engine::UIBox b = Box(name);
                EXPECT_GT(b.x0, board.x1) << name << " " << Str(b) << " is not right of the board " << Str(board);
            }
            UseScreen(upright);
            Frames(1);
            size_t i = 0;
            for (const auto* column : {&leftColumn, &rightColumn})
                for (const char* name : *column) {
                    const engine::UIBox b = Box(name), was = uprightBoxes[i++];
                    EXPECT_TRUE(std::fabs(b.x0 - was.x0) < 0.01f && std::fabs(b.y0 - was.y0) < 0.01f &&
                                std::fabs(b.x1 - was.x1) < 0.01f && std::fabs(b.y1 - was.y1) < 0.01f)
                        << name << " upright again at " << Str(b) << ", not " << Str(was);
                }
        }
    }
}

// The level-complete card's moves against par and its stars stand on screen on every screen:
// inside the safe area, clear of the banner and of the card's own texts.
TEST_F(ScreensTest, TheStarsAndTheMovesStandOnScreenClearOfTheCardAndTheBanner) {
    for (const Screen& s : kScreens) {
        SCOPED_TRACE(s.name);
        TearDown();
        SetUp();
        WriteLevel(1, "P.o\n");
        WriteLevel(2, "P.o\n");
        Boot();
        UseScreen(s);
        Seconds(3);  // the banner is up and the camera has settled
        Arrow(Move::Right);
        Seconds(3);  // the card and every star are in
        ASSERT_TRUE(gm().levelCompleteScreen->activeSelf());
        ASSERT_TRUE(world().FindObject("Banner")->activeInHierarchy());
        const engine::UIBox safe = SafeBox(s);
        const engine::UIBox plate = Box("Plate"), banner = Box("Banner");
        EXPECT_TRUE(Inside(plate, safe)) << "the plate " << Str(plate) << " leaves " << Str(safe);
        EXPECT_FALSE(Overlap(plate, banner)) << "the plate " << Str(plate) << " is under the banner " << Str(banner);
        for (const char* label : {"LevelLabel", "CompletedLabel", "TapHint"}) {
            const engine::UIBox b = Box(label);
            EXPECT_FALSE(Overlap(plate, b)) << "the plate " << Str(plate) << " covers " << label << " " << Str(b);
        }
        for (const char* name : {"Star1", "Star2", "Star3", "MovesAgainstPar"}) {
            const engine::UIBox b = Box(name);
            EXPECT_TRUE(Inside(b, plate)) << name << " " << Str(b) << " leaves the plate " << Str(plate);
        }
        const engine::UIBox moves = Box("MovesAgainstPar");
        for (const char* star : {"Star1", "Star2", "Star3"}) {
            const engine::UIBox b = Box(star);
            EXPECT_FALSE(Overlap(b, moves)) << star << " " << Str(b) << " covers the moves " << Str(moves);
        }
    }
}

// Every window a player opens fits on every screen: each of its controls and texts inside the
// safe area and clear of the banner, which is drawn over it, no control over another; and its
// way out, pressed where it shows, closes it.
TEST_F(ScreensTest, EveryWindowFitsOnEveryScreenAndClosesFromItsOwnControl) {
    struct Window {
        const char* name;
        std::function<void()> open;
        const char* root;   // the window's object
        const char* close;  // "Parent/Control" that closes it, "" for two presses anywhere
        double closesAfter = 1.5;
    };
    const Window windows[] = {
        {"settings", [this] { Script("tap SettingsButton"); }, "Settings", "Panel/Close"},
        {"level select", [this] { Script("tap LevelsButton"); }, "LevelSelect", "LevelSelect/Close"},
        {"level editor", [this] { Script("tap LevelsButton\nwait 1.5\ntap EditorButton"); }, "Editor", "Editor/Back"},
        {"rating prompt", [this] { gm().ShowRateUs(); }, "RateUsBackground", "RateUs/Later"},
        {"interstitial", [] { AdManager::Instance->ShowInterstitial(); }, "Interstitial", "Interstitial/Close", 6},
        // The screen after the last level goes at its second press anywhere.
        {"more levels coming",
         [this] {
             Arrow(Move::Right);
             Seconds(1.2);
             Press();
         },
         "MoreLevels", ""},
    };
    for (const Screen& s : kScreens)
        for (const Window& win : windows) {
            SCOPED_TRACE(std::string(s.name) + ", " + win.name);
            TearDown();
            SetUp();
            WriteLevel(1, "P.o\n");
            Boot();
            UseScreen(s);
            Seconds(3);  // an advert has loaded
            Press();     // the title goes
            Seconds(1);
            win.open();
            Seconds(1.5);  // the window has eased in
            engine::GameObject* root = world().FindObject(win.root);
            ASSERT_TRUE(root && root->activeInHierarchy());
            const engine::UIBox safe = SafeBox(s);
            engine::GameObject* bannerGo = world().FindObject("Banner");
            const bool banner = bannerGo && bannerGo->activeInHierarchy() && !Under(*bannerGo, *root);
            const engine::UIBox bannerBox = banner ? Box("Banner") : engine::UIBox{};
            int checked = 0;
            std::vector<std::pair<std::string, engine::UIBox>> controls;
            auto check = [&](engine::Component& c) {
                engine::GameObject& go = c.gameObject();
                if (!go.activeInHierarchy() || !c.enabled() || !Under(go, *root)) return;
                if (auto* t = engine::ComponentCast<engine::Text>(&c); t && t->text.empty()) return;
                const auto b = engine::LayoutBoxOf(world(), go);
                ASSERT_TRUE(b);
                ++checked;
                if (!engine::ComponentCast<engine::Text>(&c)) {
                    for (const auto& [name, other] : controls)
                        EXPECT_FALSE(Overlap(*b, other))
                            << go.name << " " << Str(*b) << " covers " << name << " " << Str(other);
                    controls.emplace_back(go.name, *b);
                }
                EXPECT_TRUE(Inside(*b, safe)) << go.name << " " << Str(*b) << " leaves the safe area " << Str(safe);
                if (banner) {
                    EXPECT_FALSE(Overlap(*b, bannerBox))
                        << go.name << " " << Str(*b) << " is under the banner " << Str(bannerBox);
                }
            };
            world().ForEachComponentOfType<engine::Button>(check);
            world().ForEachComponentOfType<engine::Toggle>(check);
            world().ForEachComponentOfType<engine::Text>(check);
            EXPECT_GE(checked, 2);
            Seconds(win.closesAfter - 1.5);
            const std::string closeName(win.close);
            engine::Vec2 at{float(s.width) / 2, float(s.height) / 2};
            if (!closeName.empty()) {
                engine::GameObject* parent = world().FindObject(closeName.substr(0, closeName.find('/')));
                engine::GameObject* close = parent ? parent->Find(closeName.substr(closeName.find('/') + 1)) : nullptr;
                ASSERT_TRUE(close) << win.close;
                at = Box(close).center();
            }
            for (int i = 0; i < (closeName.empty() ? 2 : 1); ++i) {
                world().inputQueue.press(at);
                Frames(1);
                world().inputQueue.release();
                Frames(1);
            }
            Seconds(1.5);
            auto anim = root->GetComponent<engine::Animator>();
            EXPECT_TRUE(!root->activeInHierarchy() || (anim && engine::MotionHidesInput(*anim)))
                << "still open after its close control";
        }
}

}  // namespace
}  // namespace lamplight::testing
