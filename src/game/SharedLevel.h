#pragma once
// Levels passed on as codes: a code given at start-up (the command line, the page address)
// opens in play mode with its par from the solver; the Share control hands the code of the
// board on screen to the player. A code that cannot be opened shows why and opens nothing.
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"
#include "rules/LevelText.h"

namespace lamplight {

class SharedLevel : public engine::Component {
public:
    static engine::Ref<SharedLevel> Instance;
    // The code the app was started with; opened once the player's own board is up.
    static std::string startCode;

    // The window that explains a refused code, its text and the formats: "{reason}" is the
    // decoder's message for the player.
    engine::Ref<engine::GameObject> messageRoot;
    engine::Ref<engine::Text> messageText;
    std::string refusedFormat = "{reason}";
    std::string unsolvableText = "This level has no solution.";
    std::string unplayableText = "This level cannot be played.";
    // The message is broken into lines of at most this many characters, at spaces.
    int lineLength = 30;
    // The Share control, shown while the moves bar is (it follows `hudRoot`).
    engine::Ref<engine::GameObject> shareButton;
    engine::Ref<engine::GameObject> hudRoot;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Opens the level a code holds; false (and the message shown) when it cannot be opened.
    bool Open(const std::string& code);
    // Prints the code of the board on screen ("Level code : ") and hands it to the platform.
    void Share();
    void CloseMessage();

    // What the player was last told about a refused code (empty once closed or never).
    const std::string& message() const { return message_; }
    // The code most recently opened and the one most recently shared.
    const std::string& openedCode() const { return openedCode_; }
    const std::string& sharedCode() const { return sharedCode_; }
    // The code of the board on screen with its transformers and figures, or nullopt with why.
    std::optional<std::string> CurrentCode(std::string* error) const;

    // Hands a level's code on: prints it ("Level code : "), gives it to the platform and
    // reports "LevelShared" with value. Without a code it warns, naming `what` and the reason.
    // Returns the code handed on, or nullopt.
    static std::optional<std::string> HandOn(const std::optional<std::string>& code, const char* what,
                                             const std::string& error, float value);

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<SharedLevel>& t);

private:
    engine::Routine OpenAtStart();
    void Refuse(const std::string& reason);
    std::string message_, openedCode_, sharedCode_;
};

}  // namespace lamplight
