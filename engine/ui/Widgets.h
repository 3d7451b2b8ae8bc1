#pragma once
// User-interface elements. A UI object carries a UIRect that places it relative to its
// parent's rectangle (the canvas fills the screen and scales with it).
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

class UIRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};  // fractions of the parent rect
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};  // canvas units, from the anchor point
    Vec2 sizeDelta{100, 100};     // canvas units added to the anchored span
    static void Reflect(TypeBuilder<UIRect>& t);
};

// The root of a UI tree: sizes are in canvas units of a reference resolution and scale
// with the screen (matching the smaller of width and height ratios). With shortSideUnits set,
// a sideways screen (World::Sideways) never spans more canvas units than that from top to
// bottom, so controls keep their size on a phone turned sideways.
class Canvas : public Component {
public:
    Vec2 referenceResolution{720, 1280};
    float shortSideUnits = 0;
    bool inSafeArea = false;  // lays its children out inside the world's safe area
    int sortingOrder = 0;
    float ScaleFactor(int screenW, int screenH) const;
    static void Reflect(TypeBuilder<Canvas>& t);
};

class Image : public Component {
public:
    enum class Fill { None, Horizontal, Radial };
    Color color{1, 1, 1, 1};
    std::string sprite;       // "", "RoundedRect", "Circle", "Brush", ...
    float fillAmount = 1.0f;  // 0..1, used when fill is Horizontal
    std::string fillMethod;   // "" or "Horizontal"
    float cornerRadius = 0;   // canvas units, for rounded rectangles
    bool raycastTarget = true;
    static void Reflect(TypeBuilder<Image>& t);
};

class Text : public Component {
public:
    std::string text;
    float fontSize = 48;
    Color color{1, 1, 1, 1};
    std::string alignment = "center";  // "left", "center", "right"
    // Shared font material: "_FaceColor", "_OutlineColor", "_GlowColor", "_OutlineWidth".
    Ref<Material> fontMaterial;
    Material* fontSharedMaterial() const { return fontMaterial.get(); }
    static void Reflect(TypeBuilder<Text>& t);
};

// A pressable control: calls its bindings when pressed and released on it.
class Button : public Component {
public:
    std::vector<Binding> onClick;
    bool interactable = true;
    float pressScale = 0.92f;  // press animation
    void Click();              // as a tap on it would
    static void Reflect(TypeBuilder<Button>& t);
    // Press animation state, advanced by the UI layer.
    float pressAmount = 0;
};

// The animated on/off switch; a tap flips it and calls onChange.
class Toggle : public Component {
public:
    bool isOn = true;
    std::vector<Binding> onChange;
    Color onColor{0.3f, 0.8f, 0.45f, 1}, offColor{0.6f, 0.6f, 0.65f, 1};
    // Sets the shown state without calling the bindings.
    void SetIsOnWithoutNotify(bool on) { isOn = on; }
    void Click();
    float knob = 1;  // animated knob position, 0 = off, 1 = on
    static void Reflect(TypeBuilder<Toggle>& t);
};

// The sound a tap on any button or switch plays (a Mixer handle; -1: none).
void SetTapSound(int sound);

}  // namespace engine
