#pragma once
// The central component of the main scene: start-up, level loading and the board
// builder, navigation, progress and level completion, palettes, menus and settings.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Animator.h"
#include "engine/render/Effects.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Widgets.h"
#include "game/ColorPalette.h"
#include "level/PlayerData.h"
#include "rules/LevelData.h"

namespace lamplight {

class Block;
class Pushable;
class GroupCameraController;
class PlayerController;

class GameManager : public engine::Component {
public:
    // The first manager created; absent before that (and once it is destroyed).
    static engine::Ref<GameManager> Instance;
    // The largest board the builder makes: every cell becomes a tile object.
    static constexpr int maxBoardSide = 64;
    static constexpr int maxBoardCells = 4096;
    // The tiles of the board in build order, including None and Wall entries.
    static std::vector<engine::Ref<Block>> currentLevelBlocks;
    static engine::Event OnGameStart;
    // Raised at the end of every successful level load, once the board is complete.
    static engine::Event OnLevelBuilt;
    // Developer setting: the Delete and P keys (which erase saved data) are read only
    // while it is on. On in the headless runner and tests, off in the player's game.
    static bool debugKeys;

    bool canMove = true;
    bool vibrate = true;
    int currentLevelNum = 0;
    engine::Ref<GroupCameraController> cameraController;
    engine::Ref<engine::GameObject> levelContainer;
    std::vector<engine::Ref<Block>> currentBlocksListReadOnly;
    engine::Ref<engine::Text> scoreText;
    engine::Ref<engine::Animator> rateUsAnim;
    engine::Template blockTemplate;
    engine::Template pushableTemplate;
    engine::Ref<engine::GameObject> playerGo;
    PlayerData playerData;
    engine::Ref<engine::Image> progressBar;
    engine::Ref<engine::Image> rateUsBackground;
    engine::Ref<engine::Text> progressBarPercent;
    engine::Ref<engine::Text> progressBarStart;
    engine::Ref<engine::Text> progressBarEnd;
    engine::Ref<engine::Text> levelDisplayText;
    engine::Ref<engine::Text> vibrateSettingsText;
    engine::Ref<engine::Text> levelCompletedScreenText;
    engine::Ref<engine::Text> levelCompleteStaticText;
    std::vector<engine::Ref<engine::ParticleSystem>> levelCompleteParticles;
    engine::Ref<engine::GameObject> levelCompleteScreen;
    engine::Ref<engine::GameObject> noAdsBtn;
    engine::Ref<engine::GameObject> moreLevelsComingSoonScreen;
    engine::Ref<engine::GameObject> gameStartScreen;
    engine::Ref<engine::GameObject> fingerGo;
    engine::Ref<engine::Animator> settingsAnim;
    engine::Ref<engine::Animator> skipAnim;
    engine::Ref<engine::Toggle> vibrateToggleBtn;
    engine::Ref<engine::Image> brushStrokeLevelEnd;
    ColorPalette chosenPalette;
    std::vector<ColorPalette> colorPalette;
    engine::Ref<engine::SpriteRenderer> backgroundSprite;
    engine::Ref<engine::Text> completedText;
    bool didRate = false;
    engine::RoutineHandle skipCounter;
    int score = 0;
    engine::RoutineHandle ProgressBarUpdate;
    // Quality levels of the scene, lowest first; the frame-rate watch steps down through them.
    std::vector<std::string> qualityLevels;
    // Addresses opened by the menus (build settings, filled in by the app at start-up).
    static std::string storeUrl, privacyPolicyUrl, termsUrl;

    void Awake() override;
    void Start() override;
    void Update() override;

    // Level loading and navigation.
    static engine::Ref<Block> GetBlock(engine::Vec2 pos);
    void LoadLevel(int levelNum);
    void LoadLevelText(const std::string& numString);  // LoadLevel(numString)
    void LoadNextLevel();
    void LoadPreviousLevel();
    void ResetLevel();
    // Builds a board that has no level number (the daily puzzle); completing it changes
    // neither the level number nor the resume point, and goes back to the resume level.
    void LoadDailyLevel(const LevelData& level);
    bool playingDaily = false;
    std::string dailyTitle = "Daily";
    void AddScore(int amount);

    // Progress and completion.
    void UpdateProgressBar();

    // Colours the board and the screens with the scene's palette number `index` (the runner's
    // screenshots of each palette); false when there is none.
    bool UsePalette(int index);
    // The number of the palette in use in the scene's list, -1 if none.
    int paletteIndex() const;

    // Saved values.
    void SavePlayerData();

    // Menus and settings.
    void ShowStartScreen(bool state);
    void SetSettingsWindow(bool state);
    void ToggleVibrate();
    void ShowRateUs();
    void RateUs();
    void ShowPrivacyPolicy();
    void ShowTerms();
    void RemoveAds();
    void CheckRemoveAds();
    void ToggleActiveGO(engine::Ref<engine::GameObject> go);
    void ToggleGo(engine::Ref<engine::GameObject> go);

    // The record of the board on screen (empty before the first successful load).
    const std::optional<LevelData>& currentLevel() const { return currentLevel_; }
    // Called by the player piece when a move begins: the first move on each board raises
    // OnGameStart, which brings the board's moving figures to life.
    void NotifyMoveStarted();
    // The completion sequence is running (from the last move until the next board is up).
    bool levelCompleteRunning() const { return levelCompleteRuns_ > 0; }

    static void ResetStatics();
    static void Reflect(engine::TypeBuilder<GameManager>& t);

private:
    void SetPlayerData();
    void RandomizeColors(const ColorPalette& col);
    engine::Routine UpdateProgressBarRoutine(std::vector<engine::Ref<Pushable>> pushables);
    engine::Routine LevelCompleteRoutine();
    engine::Routine DailyCompleteRoutine();
    void BuildBoard(std::optional<LevelData> level, int levelNum, const engine::Ref<PlayerController>& player);
    void LevelComplete();
    void EnableMovement();
    engine::Routine SkipRoutine();
    engine::Routine LevelsComingSoon();
    engine::Routine MesureAvarageFPS();
    // Each run of the watch starts its successor through this as its last step.
    void StartFrameRateWatch();
    void ShowPercentage();
    int levelCompleteRuns_ = 0;
    std::optional<LevelData> currentLevel_;
    bool gameStartRaised_ = false;
};

}  // namespace lamplight
