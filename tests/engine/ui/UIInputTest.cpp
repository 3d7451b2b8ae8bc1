// Taps on controls without a screen: layout of rects on the canvas, press and release on
// the same control, controls hidden by a closed window, and the animated press state.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/render/Animator.h"
#include "engine/render/EngineTypes.h"
#include "engine/ui/UIInput.h"
#include "engine/ui/UILayout.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

class UIInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterEngineTypes();
        w.screenWidth = 360;  // half the reference size: canvas units are half a pixel
        w.screenHeight = 640;
        canvas = w.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        window = w.CreateObject("Window", canvas.get());
        // Anchors in opposite corners with no extra size make the window cover the whole canvas.
        auto wr = window->AddComponent<UIRect>();
        wr->anchorMin = {0, 0};
        wr->anchorMax = {1, 1};
        wr->sizeDelta = {0, 0};
        toggleGo = w.CreateObject("Switch", window.get());
        auto r = toggleGo->AddComponent<UIRect>();
        r->anchorMin = r->anchorMax = {0.5f, 0};  // bottom centre
        r->pivot = {0.5f, 0};
        r->anchoredPosition = {0, 100};
        // At half scale the switch covers x 130 to 230 and y 50 to 90 in pixels, so the taps at
        // {180, 70} in these tests land inside it.
        r->sizeDelta = {200, 80};
        toggle = toggleGo->AddComponent<Toggle>();
        toggle->isOn = false;
    }
    // Press and release go into separate frames, each followed by Process, so the input code sees
    // the pointer held down before it sees it let go. The move comes before the release so that
    // the release happens at up, not at down.
    void Tap(Vec2 down, Vec2 up) {
        w.inputQueue.press(down);
        w.Frame(kDt);
        ui.Process(w);
        w.inputQueue.move(up);
        w.inputQueue.release();
        w.Frame(kDt);
        ui.Process(w);
    }
    World w;
    UIInput ui;
    Ref<GameObject> canvas, window, toggleGo;
    Ref<Toggle> toggle;
    static constexpr double kDt = 1.0 / 60.0;
};

TEST_F(UIInputTest, RectsFollowAnchorsPivotAndCanvasScale) {
    UIBox parent{0, 0, 360, 640};
    UIBox b = LayoutRect(parent, *toggleGo->GetComponent<UIRect>(), 0.5f);
    EXPECT_FLOAT_EQ(b.x0, 130);  // 180 - 200 * 0.5 / 2
    EXPECT_FLOAT_EQ(b.x1, 230);
    EXPECT_FLOAT_EQ(b.y0, 50);  // 100 canvas units up
    EXPECT_FLOAT_EQ(b.y1, 90);
    auto stretch = window->GetComponent<UIRect>();
    // With stretched anchors a negative size shrinks the rect. 40 units are 20 pixels at this
    // scale, 10 off each edge, so x0 is 0 + 10 and y1 is 640 - 10.
    stretch->sizeDelta = {-40, -40};
    UIBox inset = LayoutRect(parent, *stretch, 0.5f);
    EXPECT_FLOAT_EQ(inset.x0, 10);
    EXPECT_FLOAT_EQ(inset.y1, 630);
}

TEST_F(UIInputTest, PressAndReleaseOnTheControlClicksIt) {
    struct Case {
        const char* what;
        Vec2 down, up;
        bool clicks;
    };
    const Case cases[] = {
        {"tap inside", {180, 70}, {182, 71}, true},
        {"press inside, release outside", {180, 70}, {180, 300}, false},
        {"press outside, release inside", {20, 20}, {180, 70}, false},
        {"tap beside it", {100, 70}, {100, 70}, false},
    };
    // The toggle keeps its state from case to case, so each one compares with the state just
    // before its tap rather than with a fixed value. The last case taps at x 100, 30 pixels left
    // of the switch.
    for (auto& c : cases) {
        bool before = toggle->isOn;
        Tap(c.down, c.up);
        EXPECT_EQ(toggle->isOn != before, c.clicks) << c.what;
    }
}

TEST_F(UIInputTest, AClosedWindowHidesItsControlsAndAnInactiveObjectIsNotHit) {
    auto anim = window->AddComponent<Animator>();
    anim->controller = "Window";
    Tap({180, 70}, {180, 70});
    EXPECT_FALSE(toggle->isOn) << "a window whose State was never set is closed";
    anim->SetBool("State", true);
    Tap({180, 70}, {180, 70});
    EXPECT_TRUE(toggle->isOn);
    // Another tap that reached the toggle would switch it off, so staying on proves it was not
    // hit.
    toggleGo->SetActive(false);
    Tap({180, 70}, {180, 70});
    EXPECT_TRUE(toggle->isOn);
}

TEST_F(UIInputTest, AnImageOnTopBlocksTheControlUnderIt) {
    // Created after the window under the same canvas, the veil is the later sibling and lies on
    // top of it.
    auto veil = w.CreateObject("Veil", canvas.get());
    auto r = veil->AddComponent<UIRect>();
    r->anchorMin = {0, 0};
    r->anchorMax = {1, 1};
    r->sizeDelta = {0, 0};
    auto img = veil->AddComponent<Image>();
    Tap({180, 70}, {180, 70});
    EXPECT_FALSE(toggle->isOn);
    // The image stays where it is but no longer takes part in hit testing, so the same tap now
    // reaches the switch.
    img->raycastTarget = false;
    Tap({180, 70}, {180, 70});
    EXPECT_TRUE(toggle->isOn);
}

TEST_F(UIInputTest, HeldButtonEasesIntoItsPressAndTheKnobFollowsTheToggle) {
    auto btnGo = w.CreateObject("Button", canvas.get());
    auto r = btnGo->AddComponent<UIRect>();
    r->anchoredPosition = {0, 0};
    r->sizeDelta = {200, 200};
    auto btn = btnGo->AddComponent<Button>();
    w.inputQueue.press({180, 320});
    // 30 frames of 1/60 second give the easing half a second, enough to arrive at its end value.
    for (int i = 0; i < 30; ++i) {
        w.Frame(kDt);
        ui.Process(w);
    }
    EXPECT_FLOAT_EQ(btn->pressAmount, 1.0f);
    // The pointer leaves the button before the release; resting over it could leave the hovered
    // value instead of 0.
    w.inputQueue.move({10, 600});
    w.inputQueue.release();
    for (int i = 0; i < 30; ++i) {
        w.Frame(kDt);
        ui.Process(w);
    }
    EXPECT_FLOAT_EQ(btn->pressAmount, 0.0f);
    // Nothing has tapped the toggle since SetUp switched it off, so 0 is where its knob belongs.
    EXPECT_FLOAT_EQ(toggle->knob, 0.0f) << "the knob went to off with the toggle";
}

// Only controls on active objects ease; which those are is sorted out again whenever an
// object is shown, hidden or moved.
TEST_F(UIInputTest, OnlyShownControlsEaseAndAControlEasesAgainOnceShown) {
    // The button sits under the window here, so hiding the window hides it as well.
    auto btnGo = w.CreateObject("Button", window.get());
    auto r = btnGo->AddComponent<UIRect>();
    r->sizeDelta = {200, 200};
    auto btn = btnGo->AddComponent<Button>();
    auto hold = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            w.Frame(kDt);
            ui.Process(w);
        }
    };
    w.inputQueue.press({180, 320});
    hold(30);
    ASSERT_FLOAT_EQ(btn->pressAmount, 1.0f) << "held while shown";
    window->SetActive(false);
    // The release arrives while the button is hidden, so its press has to be over by the time it
    // is shown again.
    w.inputQueue.release();
    hold(30);
    EXPECT_FLOAT_EQ(btn->pressAmount, 1.0f) << "a hidden control keeps its state";
    window->SetActive(true);
    hold(30);
    EXPECT_FLOAT_EQ(btn->pressAmount, 0.0f) << "shown again, it eases back to rest";
    // The pointer was already over the button, yet it came to rest at 0. Moving by one pixel is
    // what brings the hovered value of -0.35.
    w.inputQueue.move({181, 320});
    hold(30);
    EXPECT_FLOAT_EQ(btn->pressAmount, -0.35f) << "and to hovered under the pointer";
    auto hidden = w.CreateObject("Hidden");
    hidden->SetActive(false);
    btnGo->SetParent(hidden.get());
    // Halfway is none of the resting values, so even a few frames of easing would show as a
    // change.
    btn->pressAmount = 0.5f;
    hold(5);
    EXPECT_FLOAT_EQ(btn->pressAmount, 0.5f) << "moved under a hidden object, it stands still";
    btnGo->SetParent(window.get());
    // The pointer has not moved since it hovered at {181, 320}, so the button eases to the hovered
    // value, not to 0.
    hold(30);
    EXPECT_FLOAT_EQ(btn->pressAmount, -0.35f) << "moved back, it eases again";
}

}  // namespace
