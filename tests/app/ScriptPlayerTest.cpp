// The runner's input scripts: a malformed line is refused with its number before anything
// runs, and a tap fails the run when no player could make it.
#include <functional>

#include "engine/render/Animator.h"
#include "engine/ui/Widgets.h"
#include "game/GameFixture.h"

namespace lamplight::testing {
namespace {

TEST(ScriptPlayerTest, MalformedLinesAreRefusedWithTheirNumber) {
    struct Case {
        const char* script;
        const char* error;
    };
    const Case cases[] = {
        {"wait abc", "script line 1: wait takes a number of seconds"},
        {"frames 1\nframes -3", "script line 2: frames takes a whole number"},
        {"frames 2.5", "script line 1: frames takes a whole number"},
        {"frames 1e12", "script line 1: frames takes a whole number"},
        {"wait -1", "script line 1: wait takes a number of seconds"},
        {"wait nan", "script line 1: wait takes a number of seconds"},
        {"# set up\n\npress x y", "script line 3: press takes two numbers"},
        {"move 0.5 0.5x", "script line 1: move takes two numbers"},
        {"press 0.5", "script line 1: press takes 2 argument(s)"},
        {"jump", "script line 1: unknown command jump"},
        {"key Nope", "script line 1: unknown key Nope"},
        {"swipe sideways", "script line 1: swipe right|left|up|down"},
    };
    for (const auto& c : cases) {
        app::ScriptPlayer player;
        std::string err;
        EXPECT_FALSE(player.Load(c.script, &err)) << c.script;
        // A backward search from position 0 can match only at the very start, so this asks whether
        // the message begins with the expected text and leaves the player free to add detail after
        // it.
        EXPECT_EQ(err.rfind(c.error, 0), 0u) << c.script << " gave: " << err;
    }
    app::ScriptPlayer player;
    std::string err;
    // Forms that must stay accepted: a comment after a command, zero frames, a negative
    // coordinate, and an exponent in a coordinate, although "frames 1e12" is refused above.
    EXPECT_TRUE(player.Load("wait 0.5 # half a second\nframes 0\npress 0.25 -0.5\nmove 1 1e-1\nrelease", &err)) << err;
}

class ScriptTapTest : public GameTest {
protected:
    // Runs the script to its end; the failure, or empty when it ran through.
    std::string Run(const std::string& script) {
        app::ScriptPlayer player;
        std::string err;
        // EXPECT and not ASSERT, because ASSERT may only be used in a function that returns void.
        EXPECT_TRUE(player.Load(script, &err)) << err;
        // Step returns false both at the script's end and after a failure; failure() then tells
        // the two apart.
        while (player.Step(*session_, kDt, [](const std::string&) {})) {}
        return player.failure();
    }
};

TEST_F(ScriptTapTest, TapsOnlyWhatAPlayerCanReach) {
    struct Case {
        const char* what;
        std::function<void(engine::GameObject&, engine::Button&)> change;
        const char* failure;  // empty: the tap is made
    };
    const Case cases[] = {
        {"visible", [](engine::GameObject&, engine::Button&) {}, ""},
        {"inactive", [](engine::GameObject& go, engine::Button&) { go.SetActive(false); },
         "script line 2: tap SettingsButton: the control is inactive"},
        {"disabled", [](engine::GameObject&, engine::Button& b) { b.SetEnabled(false); },
         "script line 2: tap SettingsButton: the control is disabled"},
        {"not interactable", [](engine::GameObject&, engine::Button& b) { b.interactable = false; },
         "script line 2: tap SettingsButton: the button is not interactable"},
        {"on a switched-off canvas",
         [](engine::GameObject& go, engine::Button&) {
             // The walk starts at the parent and switches off canvases only. The object stays
             // active and the button enabled, so the refusal has to come from looking at the
             // canvases above.
             for (auto* g = go.parent(); g; g = g->parent())
                 if (auto canvas = g->GetComponent<engine::Canvas>()) canvas->SetEnabled(false);
         },
         "script line 2: tap SettingsButton: the control is hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Boot();
        auto* go = world().FindObject("SettingsButton");
        ASSERT_TRUE(go);
        auto button = go->GetComponent<engine::Button>();
        ASSERT_TRUE(button);
        ASSERT_TRUE(gm().settingsAnim);
        // The window must start closed, or State could not show that the tap opened it.
        ASSERT_FALSE(gm().settingsAnim->GetBool("State"));
        c.change(*go, *button);
        EXPECT_EQ(Run("frames 1\ntap SettingsButton\nframes 1"), c.failure);
        // An empty text starts with its terminating zero, so the negation is true just for the
        // case whose tap is made.
        EXPECT_EQ(gm().settingsAnim->GetBool("State"), !*c.failure) << "the settings window opened";
        // The change lives on in this session, so it is dropped before the next case boots.
        session_.reset();
    }
}

// The skip button of the advert window is hidden until the window opens: tapping it then
// would play a rewarded video no player could ask for.
TEST_F(ScriptTapTest, TheHiddenSkipButtonCannotBeTapped) {
    Boot();
    std::string failure = Run("tap SkipButton");
    EXPECT_EQ(failure.rfind("script line 1: tap SkipButton: the control is", 0), 0u) << failure;
    EXPECT_FALSE(session_->ads()->state().rewardedPlaying);
}

}  // namespace
}  // namespace lamplight::testing
