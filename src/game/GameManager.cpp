#include "game/GameManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "board/Block.h"
#include "board/Pushable.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/OpenUrl.h"
#include "engine/storage/Preferences.h"
#include "engine/storage/SaveStore.h"
#include "game/PlayManager.h"
#include "level/LoadSaveManager.h"
#include "player/PlayerController.h"
#include "presentation/DecorAnchor.h"
#include "presentation/GroupCameraController.h"
#include "presentation/SoundBoard.h"
#include "rules/BoardRules.h"
#include "services/AdManager.h"
#include "services/AnalyticsManager.h"

namespace lamplight {

using namespace engine;

Ref<GameManager> GameManager::Instance;
std::vector<Ref<Block>> GameManager::currentLevelBlocks;
Event GameManager::OnGameStart;
Event GameManager::OnLevelBuilt;
bool GameManager::debugKeys = false;
std::string GameManager::storeUrl, GameManager::privacyPolicyUrl, GameManager::termsUrl;

namespace {
Ref<PlayerController> PlayerOf(const Ref<GameObject>& go) {
    return go ? go->GetComponent<PlayerController>() : nullptr;
}

// A float as the log shows it: up to seven significant digits, no trailing zeros.
std::string FloatText(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7g", double(v));
    return buf;
}

// The level's reason to be refused by the board builder, or empty when it can be built.
std::string LevelProblem(const LevelData& level) {
    if (!level.levelLayout) return "it has no grid";
    const CellGrid& g = *level.levelLayout;
    if (g.width() < 1 || g.height() < 1) return "its grid is empty";
    // A bound on the board bounds the memory and time of a load; phone boards are at most 7 x 10.
    if (g.width() > GameManager::maxBoardSide || g.height() > GameManager::maxBoardSide)
        return "its grid is " + std::to_string(g.width()) + " x " + std::to_string(g.height()) + ", more than " +
            std::to_string(GameManager::maxBoardSide) + " cells on a side";
    if (int64_t(g.width()) * g.height() > GameManager::maxBoardCells)
        return "its grid has " + std::to_string(int64_t(g.width()) * g.height()) + " cells, more than " +
            std::to_string(GameManager::maxBoardCells);
    for (auto& c : g.elements())
        if (c && c->myType == CellType::Player) return {};
    return "it has no Player cell";
}

const int kLevelsReached[] = {5,   10,  15,  20,  25,  30,  35,  40,  45,  50, 75,
                              100, 125, 150, 175, 200, 225, 250, 275, 300, 316};
}  // namespace

void GameManager::ResetStatics() {
    Instance.reset();
    currentLevelBlocks.clear();
    OnGameStart.Clear();
    OnLevelBuilt.Clear();
    PlayerController::playerSelected = true;
}

void GameManager::Awake() {
    if (!Present(Instance)) {
        Instance = ref<GameManager>();
        Log::Info("GM Instance Set");
    }
}

void GameManager::Start() {
    SetPlayerData();
    world().time.targetFrameRate = 60;
    didRate = Preferences::Default().GetInt("didRate", 0) > 0;
    if (!qualityLevels.empty()) {
        world().qualityLevelCount = int(qualityLevels.size());
        world().qualityLevel = int(qualityLevels.size()) - 1;
    }
    LoadLevel(playerData.lastLevel);
    StartFrameRateWatch();
}

void GameManager::Update() {
    const InputState& in = world().input;
    if (debugKeys && in.keyDown(Key::Delete)) {
        SaveStore::Default().DeleteAll();
        Log::Info("Save files deleted");
    }
    if (in.keyDown(Key::N)) LoadNextLevel();
    if (debugKeys && in.keyDown(Key::P)) Preferences::Default().DeleteAll();
    if (progressBar) {
        if (progressBar->fillAmount < 0.085f) progressBar->fillAmount = 0.085f;
        if (progressBarEnd) progressBarEnd->color = progressBar->fillAmount < 0.95f ? Color::Black() : Color::White();
    }
    if (in.keyDown(Key::C)) StartRoutine(LevelCompleteRoutine());
}

// ---- level loading --------------------------------------------------------------------

Ref<Block> GameManager::GetBlock(Vec2 pos) {
    for (auto& b : currentLevelBlocks)
        if (b && b->myPos == pos) return b;
    return nullptr;
}

void GameManager::LoadLevel(int levelNum) {
    if (!colorPalette.empty()) RandomizeColors(colorPalette[size_t(Random::Range(0, int(colorPalette.size())))]);
    if (world().time.timeSinceLevelLoad() > 1.0)
        AnalyticsManager::SendAnalyticsEvent("Level Loaded", AnalyticsStringMap{}, float(levelNum));
    auto player = PlayerOf(playerGo);
    if (playerGo) playerGo->SetParent(nullptr, true);
    // A slide under way ends here: its tiles are about to go.
    if (player) player->StopMoving();
    Log::Info("Loading Level : " + std::to_string(levelNum));
    playingDaily = false;
    playingShared = false;
    BuildBoard(LoadSaveManager::LoadLevel(levelNum), levelNum, player);
}

Ref<PlayerController> GameManager::PrepareUnnumbered() {
    if (!colorPalette.empty()) RandomizeColors(colorPalette[size_t(Random::Range(0, int(colorPalette.size())))]);
    auto player = PlayerOf(playerGo);
    if (playerGo) playerGo->SetParent(nullptr, true);
    if (player) player->StopMoving();
    return player;
}

void GameManager::LoadDailyLevel(const LevelData& level) {
    auto player = PrepareUnnumbered();
    Log::Info("Loading the daily puzzle");
    playingDaily = true;
    playingShared = false;
    BuildBoard(level, 0, player);
}

void GameManager::LoadSharedLevel(const LevelSource& source, std::optional<int> par) {
    auto player = PrepareUnnumbered();
    Log::Info("Loading a shared level");
    playingDaily = false;
    playingShared = true;
    shared_ = source;
    sharedPar_ = par;
    BuildBoard(source.level, 0, player);
}

void GameManager::BuildBoard(std::optional<LevelData> level, int levelNum, const Ref<PlayerController>& player) {
    if (levelContainer) {
        for (auto& child : levelContainer->children()) Destroy(child);
    }
    currentLevelBlocks = {};
    currentBlocksListReadOnly = {};

    if (level) {
        if (std::string problem = LevelProblem(*level); !problem.empty()) {
            Log::Warning("Level " + std::to_string(levelNum) + " cannot be built: " + problem);
            level.reset();
        }
    }
    if (!level || !levelContainer || !blockTemplate || !pushableTemplate) {
        StartRoutine(LevelsComingSoon());
        return;
    }
    Ref<TrailRenderer> trail = playerGo ? playerGo->GetComponentInChildren<TrailRenderer>() : nullptr;
    Ref<ParticleSystem> particles = playerGo ? playerGo->GetComponentInChildren<ParticleSystem>() : nullptr;
    if (trail) trail->SetEnabled(false);
    if (particles) particles->gameObject().SetActive(false);

    const CellGrid& grid = *level->levelLayout;
    const int W = grid.width(), H = grid.height();
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const auto& cell = grid.at(x, y);
            if (!cell) continue;
            auto tile = world().Instantiate(blockTemplate.root, levelContainer.get());
            auto block = tile->GetComponent<Block>();
            if (!block) continue;
            block->Init({float(x), float(y)});
            switch (cell->myType) {
                case CellType::None:
                case CellType::Wall:
                    // Present until the frame ends: a blocker meanwhile, so a move read in
                    // this frame cannot start into it.
                    block->isBlocker = true;
                    Destroy(tile);
                    break;
                case CellType::PushableUnlit:
                case CellType::PushableLit: {
                    auto lamp = world().Instantiate(
                        pushableTemplate.root, block->foreignContainer ? block->foreignContainer.get() : tile.get());
                    lamp->SetPosition(tile->position() + Vec3{0, 1, 0});
                    if (auto p = lamp->GetComponent<Pushable>()) p->isLit = cell->myType == CellType::PushableLit;
                    break;
                }
                case CellType::Tile:
                    block->isBlocker = false;
                    break;
                case CellType::Player:
                    if (player) player->myPos = {float(x), float(y)};
                    break;
            }
            block->InitBlock();
            currentLevelBlocks.push_back(block);
            currentBlocksListReadOnly.push_back(block);
        }
    }
    if (particles) particles->gameObject().SetActive(true);
    if (trail) trail->SetEnabled(true);
    levelContainer->SetPosition({BoardOffsetX(W), 0, 0});
    if (player) player->Init();
    if (cameraController) cameraController->Setup(*level);
    UpdateProgressBar();
    if (levelDisplayText)
        levelDisplayText->text = playingDaily ? dailyTitle
            : playingShared                   ? sharedTitle
                                              : "Level " + std::to_string(levelNum);
    RoutineHandle oldCounter = skipCounter;
    if (!playingUnnumbered()) currentLevelNum = levelNum;
    if (oldCounter) oldCounter.Stop();
    skipCounter = levelNum > 5 && !playingUnnumbered() ? StartRoutine(SkipRoutine()) : RoutineHandle{};
    if (skipAnim) skipAnim->SetBool("Show", false);
    if (levelNum != 1 && fingerGo) fingerGo->SetActive(false);
    UpdateProgressBar();
    currentLevel_ = std::move(level);
    gameStartRaised_ = false;
    OnLevelBuilt.Raise();
}

void GameManager::NotifyMoveStarted() {
    if (gameStartRaised_) return;
    gameStartRaised_ = true;
    OnGameStart.Raise();
}

void GameManager::LoadLevelText(const std::string& numString) {
    size_t b = numString.find_first_not_of(" \t\r\n\f\v");
    size_t e = numString.find_last_not_of(" \t\r\n\f\v");
    if (b == std::string::npos) return;
    std::string_view s(numString.data() + b, e - b + 1);
    // One optional sign: from_chars takes the '-' itself, so a '+' is stripped only
    // before a digit ("+-5" does not parse).
    if (s.size() > 1 && s.front() == '+' && s[1] >= '0' && s[1] <= '9') s.remove_prefix(1);
    int n = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc{} || end != s.data() + s.size() || s.empty()) return;
    LoadLevel(n);
    SavePlayerData();
}

void GameManager::LoadNextLevel() {
    currentLevelNum += 1;
    LoadLevel(currentLevelNum);
    SavePlayerData();
}

void GameManager::LoadPreviousLevel() {
    currentLevelNum -= 1;
    LoadLevel(currentLevelNum);
    SavePlayerData();
}

void GameManager::ResetLevel() {
    if (playingDaily && currentLevel_) {
        LoadDailyLevel(LevelData(*currentLevel_));
        return;
    }
    if (playingShared) {
        LoadSharedLevel(LevelSource(shared_), sharedPar_);
        return;
    }
    LoadLevel(currentLevelNum);
    AnalyticsManager::SendAnalyticsEvent("LevelReset", AnalyticsObjectMap{}, float(currentLevelNum));
}

void GameManager::AddScore(int amount) {
    score += amount;
    if (scoreText) scoreText->text = std::to_string(score);
}

// ---- progress and completion ----------------------------------------------------------

void GameManager::ShowPercentage() {
    if (!progressBarPercent || !progressBar) return;
    progressBarPercent->text = std::to_string(int(std::round(progressBar->fillAmount * 100.0f))) + "%";
}

void GameManager::UpdateProgressBar() {
    auto pushables = world().FindObjectsOfType<Pushable>();
    if (ProgressBarUpdate) {
        ProgressBarUpdate.Stop();
        Log::Info("Stopped Progress bar");
    }
    ProgressBarUpdate = StartRoutine(UpdateProgressBarRoutine(std::move(pushables)));
    Log::Info("StartedUpdate Progress bar");
}

Routine GameManager::UpdateProgressBarRoutine(std::vector<Ref<Pushable>> pushables) {
    float t = 0;
    float start = progressBar ? progressBar->fillAmount : 0;
    if (progressBarStart) progressBarStart->text = std::to_string(currentLevelNum);
    if (progressBarEnd) progressBarEnd->text = std::to_string(currentLevelNum + 1);
    ShowPercentage();
    int lit = 0;
    for (auto& p : pushables) lit += p->isLit ? 1 : 0;
    // A board without lamps has no share to show: 0, and it never completes.
    float target = pushables.empty() ? 0.0f : float(lit) / float(pushables.size());
    if (target == 1.0f) StartRoutine(LevelCompleteRoutine());
    while (t <= 0.2f) {
        if (progressBar) progressBar->fillAmount = start + (target - start) * t / 0.2f;
        ShowPercentage();
        t += world().time.deltaTime;
        co_await WaitEndOfFrame();
    }
    co_await WaitEndOfFrame();
    if (progressBar) progressBar->fillAmount = target;
    ShowPercentage();
    ProgressBarUpdate.Reset();
}

void GameManager::LevelComplete() { StartRoutine(LevelCompleteRoutine()); }

void GameManager::EnableMovement() { canMove = true; }

Routine GameManager::LevelCompleteRoutine() {
    if (playingUnnumbered()) {
        StartRoutine(UnnumberedCompleteRoutine());
        co_return;
    }
    ++levelCompleteRuns_;
    const int n = currentLevelNum;
    if (levelCompletedScreenText) levelCompletedScreenText->text = "Level " + std::to_string(n);
    canMove = false;
    if (Present(PlayManager::Instance)) PlayManager::Instance->NoteLevelComplete(n);
    Log::Info("Level Complete!");
    AnalyticsManager::SendAnalyticsEvent("Level Complete", AnalyticsObjectMap{}, float(n));
    for (int r : kLevelsReached)
        if (r == n) AnalyticsManager::SendAnalyticsEvent("Level Reached " + std::to_string(n));
    if (skipAnim) skipAnim->SetBool("Show", false);
    currentLevelNum = n + 1;
    // A replayed earlier level never moves the resume point back.
    playerData.lastLevel = std::max(playerData.lastLevel, n + 1);
    SavePlayerData();
    auto player = PlayerOf(playerGo);
    if (player) {
        if (auto b = GetBlock(player->myPos); Present(b)) b->SendShockwave();
    }
    co_await WaitRealSeconds(0.5);
    if (levelCompleteScreen) levelCompleteScreen->SetActive(true);
    SoundBoard::Play(SoundBoard::kLevelComplete);
    auto trail = playerGo ? playerGo->GetComponentInChildren<TrailRenderer>() : nullptr;
    if (trail) trail->SetEnabled(false);
    co_await WaitRealSeconds(0.5);
    const int m = currentLevelNum;
    if (playerData.showAds && ((m >= 16 && m <= 49 && m % 5 == 2) || (m >= 51 && (m - 1) % 3 == 0))) {
        if (Present(AdManager::Instance)) AdManager::Instance->ShowInterstitial();
        Log::Info("Show Interstitial");
    }
    for (auto& p : levelCompleteParticles)
        if (p) p->Play();
    World* w = &world();
    co_await WaitUntil([w] { return w->input.pointerDown || w->input.keyDown(Key::Space); });
    if (m % 30 == 1 || m == 16) ShowRateUs();
    if (levelCompleteScreen) levelCompleteScreen->SetActive(false);
    LoadLevel(n + 1);
    trail = playerGo ? playerGo->GetComponentInChildren<TrailRenderer>() : nullptr;
    if (trail) trail->SetEnabled(true);
    for (auto& p : levelCompleteParticles)
        if (p) p->Clear();
    co_await WaitEndOfFrame();
    UpdateProgressBar();
    Invoke("EnableMovement", 0.5);
    --levelCompleteRuns_;
}

Routine GameManager::UnnumberedCompleteRoutine() {
    ++levelCompleteRuns_;
    if (levelCompletedScreenText) levelCompletedScreenText->text = playingDaily ? dailyTitle : sharedTitle;
    canMove = false;
    if (Present(PlayManager::Instance)) PlayManager::Instance->NoteLevelComplete(0);
    Log::Info(playingDaily ? "Daily puzzle complete!" : "Shared level complete!");
    co_await WaitRealSeconds(0.5);
    if (levelCompleteScreen) levelCompleteScreen->SetActive(true);
    co_await WaitRealSeconds(0.5);
    World* w = &world();
    co_await WaitUntil([w] { return w->input.pointerDown || w->input.keyDown(Key::Space); });
    if (levelCompleteScreen) levelCompleteScreen->SetActive(false);
    LoadLevel(playerData.lastLevel);
    co_await WaitEndOfFrame();
    UpdateProgressBar();
    Invoke("EnableMovement", 0.5);
    --levelCompleteRuns_;
}

Routine GameManager::SkipRoutine() {
    co_await WaitRealSeconds(15);
    if (canMove && skipAnim) skipAnim->SetBool("Show", true);
}

Routine GameManager::LevelsComingSoon() {
    if (moreLevelsComingSoonScreen) moreLevelsComingSoonScreen->SetActive(true);
    World* w = &world();
    co_await WaitUntil([w] { return w->input.pointerDown; });
    co_await WaitUntil([w] { return w->input.pointerDown; });
    LoadLevel(1);
    if (moreLevelsComingSoonScreen) moreLevelsComingSoonScreen->SetActive(false);
}

// ---- palettes ---------------------------------------------------------------------------

void GameManager::RandomizeColors(const ColorPalette& col) {
    chosenPalette = col;
    auto player = PlayerOf(playerGo);
    if (player && player->graphicsGo)
        if (auto mr = player->graphicsGo->GetComponent<MeshRenderer>()) mr->material().SetColor(col.colorBall);
    if (player && player->stopParticles) player->stopParticles->startColor = col.mainColor;
    if (playerGo) {
        if (auto ps = playerGo->GetComponentInChildren<ParticleSystem>()) ps->startColor = col.mainColor;
        if (auto trail = playerGo->GetComponentInChildren<TrailRenderer>()) {
            trail->material().SetColor(col.mainColor);
            Color c = trail->material().color();
            c.a = 0.4f;
            trail->material().SetColor(c);
        }
    }
    if (pushableTemplate)
        if (auto p = pushableTemplate.root->GetComponent<Pushable>()) p->isOn = col.basePushableColor;
    for (auto& p : levelCompleteParticles)
        if (p) p->colors = {col.mainColor, col.colorBall, col.basePushableColor, col.uiOutlineGlow};
    if (progressBar) progressBar->color = col.mainColor;
    if (backgroundSprite) backgroundSprite->color = col.backgroundColor;
    if (brushStrokeLevelEnd) brushStrokeLevelEnd->color = col.colorBall;
    if (levelCompletedScreenText && levelCompletedScreenText->fontMaterial) {
        auto& m = *levelCompletedScreenText->fontMaterial;
        m.SetColor("_GlowColor", col.uiOutlineGlow);
        m.SetColor("_OutlineColor", col.uiOutlineGlow);
        m.SetColor("_FaceColor", col.uiMain);
    }
    if (levelCompleteStaticText && levelCompleteStaticText->fontMaterial)
        levelCompleteStaticText->fontMaterial->SetColor("_GlowColor", col.completedGlowCol);
    for (auto& d : world().FindObjectsOfType<DecorAnchor>()) d->Tint(col.mainColor, col.colorBall);
}

bool GameManager::UsePalette(int index) {
    if (index < 0 || index >= int(colorPalette.size())) return false;
    RandomizeColors(colorPalette[size_t(index)]);
    return true;
}

int GameManager::paletteIndex() const {
    for (size_t i = 0; i < colorPalette.size(); ++i)
        if (colorPalette[i] == chosenPalette) return int(i);
    return -1;
}

// ---- saved values -----------------------------------------------------------------------

void GameManager::SetPlayerData() {
    auto& store = SaveStore::Default();
    std::optional<PlayerData> loaded;
    if (store.Exists("PlayerData")) loaded = store.Load<PlayerData>("PlayerData");
    playerData = loaded.value_or(PlayerData{});
    CheckRemoveAds();
    vibrate = store.Exists("Vibrate") ? store.LoadBool("Vibrate").value_or(true) : true;
    if (vibrateToggleBtn) vibrateToggleBtn->SetIsOnWithoutNotify(vibrate);
}

void GameManager::SavePlayerData() { SaveStore::Default().Save("PlayerData", playerData); }

// ---- menus and settings -----------------------------------------------------------------

void GameManager::ShowStartScreen(bool state) {
    if (gameStartScreen) gameStartScreen->SetActive(state);
}

void GameManager::SetSettingsWindow(bool state) {
    if (settingsAnim) settingsAnim->SetBool("State", state);
}

void GameManager::ToggleVibrate() {
    bool wasOn = vibrate;
    vibrate = !vibrate;
    SaveStore::Default().SaveBool("Vibrate", vibrate);
    AnalyticsManager::SendAnalyticsEvent(wasOn ? "VibrateOff" : "VibrateOn");
}

void GameManager::ShowRateUs() {
    if (didRate) return;
    if (rateUsBackground) rateUsBackground->gameObject().SetActive(true);
    if (rateUsAnim) rateUsAnim->SetBool("State", true);
}

void GameManager::RateUs() {
    Preferences::Default().SetInt("didRate", 1);
    didRate = true;
    OpenURL(storeUrl);
}

void GameManager::ShowPrivacyPolicy() { OpenURL(privacyPolicyUrl); }
void GameManager::ShowTerms() { OpenURL(termsUrl); }

void GameManager::RemoveAds() {
    playerData.showAds = false;
    SavePlayerData();
    if (noAdsBtn) noAdsBtn->SetActive(false);
    if (Present(AdManager::Instance)) AdManager::Instance->HideBanner();
}

void GameManager::CheckRemoveAds() {
    if (noAdsBtn) noAdsBtn->SetActive(playerData.showAds);
}

void GameManager::ToggleActiveGO(Ref<GameObject> go) {
    if (go) go->SetActive(!go->activeInHierarchy());
}
void GameManager::ToggleGo(Ref<GameObject> go) { ToggleActiveGO(std::move(go)); }

Routine GameManager::MesureAvarageFPS() {
    co_await WaitRealSeconds(3);
    float t = 0;
    int frames = 0;
    do {
        t += world().time.deltaTime;
        frames += 1;
        co_await WaitEndOfFrame();
    } while (t < 5);
    float average = float(frames) / 5.0f;
    Log::Info("Avarage FPS : " + FloatText(average));
    if (average < 35 && world().qualityLevel > 0) world().qualityLevel -= 1;
    StartFrameRateWatch();
}

void GameManager::StartFrameRateWatch() { StartRoutine(MesureAvarageFPS()); }

void GameManager::Reflect(TypeBuilder<GameManager>& t) {
    t.field("canMove", &GameManager::canMove)
        .field("vibrate", &GameManager::vibrate)
        .field("currentLevelNum", &GameManager::currentLevelNum)
        .field("cameraController", &GameManager::cameraController)
        .field("levelContainer", &GameManager::levelContainer)
        .field("scoreText", &GameManager::scoreText)
        .field("rateUsAnim", &GameManager::rateUsAnim)
        .field("blockTemplate", &GameManager::blockTemplate)
        .field("pushableTemplate", &GameManager::pushableTemplate)
        .field("playerGo", &GameManager::playerGo)
        .field("progressBar", &GameManager::progressBar)
        .field("rateUsBackground", &GameManager::rateUsBackground)
        .field("progressBarPercent", &GameManager::progressBarPercent)
        .field("progressBarStart", &GameManager::progressBarStart)
        .field("progressBarEnd", &GameManager::progressBarEnd)
        .field("levelDisplayText", &GameManager::levelDisplayText)
        .field("vibrateSettingsText", &GameManager::vibrateSettingsText)
        .field("levelCompletedScreenText", &GameManager::levelCompletedScreenText)
        .field("levelCompleteStaticText", &GameManager::levelCompleteStaticText)
        .field("levelCompleteParticles", &GameManager::levelCompleteParticles)
        .field("levelCompleteScreen", &GameManager::levelCompleteScreen)
        .field("noAdsBtn", &GameManager::noAdsBtn)
        .field("moreLevelsComingSoonScreen", &GameManager::moreLevelsComingSoonScreen)
        .field("gameStartScreen", &GameManager::gameStartScreen)
        .field("fingerGo", &GameManager::fingerGo)
        .field("settingsAnim", &GameManager::settingsAnim)
        .field("skipAnim", &GameManager::skipAnim)
        .field("vibrateToggleBtn", &GameManager::vibrateToggleBtn)
        .field("brushStrokeLevelEnd", &GameManager::brushStrokeLevelEnd)
        .field("colorPalette", &GameManager::colorPalette)
        .field("backgroundSprite", &GameManager::backgroundSprite)
        .field("completedText", &GameManager::completedText)
        .field("dailyTitle", &GameManager::dailyTitle)
        .field("sharedTitle", &GameManager::sharedTitle)
        .field("score", &GameManager::score)
        .field("qualityLevels", &GameManager::qualityLevels);
    t.op("LoadNextLevel", &GameManager::LoadNextLevel)
        .op("LoadPreviousLevel", &GameManager::LoadPreviousLevel)
        .op("LoadLevel", &GameManager::LoadLevelText)
        .op("ResetLevel", &GameManager::ResetLevel)
        .op("AddScore", &GameManager::AddScore)
        .op("UpdateProgressBar", &GameManager::UpdateProgressBar)
        .op("SavePlayerData", &GameManager::SavePlayerData)
        .op("ShowStartScreen", &GameManager::ShowStartScreen)
        .op("SetSettingsWindow", &GameManager::SetSettingsWindow)
        .op("ToggleVibrate", &GameManager::ToggleVibrate)
        .op("ShowRateUs", &GameManager::ShowRateUs)
        .op("RateUs", &GameManager::RateUs)
        .op("ShowPrivacyPolicy", &GameManager::ShowPrivacyPolicy)
        .op("ShowTerms", &GameManager::ShowTerms)
        .op("RemoveAds", &GameManager::RemoveAds)
        .op("CheckRemoveAds", &GameManager::CheckRemoveAds)
        .op("ToggleActiveGO", &GameManager::ToggleActiveGO)
        .op("ToggleGo", &GameManager::ToggleGo)
        .op("EnableMovement", &GameManager::EnableMovement)
        .op("LevelComplete", &GameManager::LevelComplete);
}

}  // namespace lamplight
