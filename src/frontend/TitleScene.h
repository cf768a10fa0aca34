#pragma once

#include <cstdint>
#include <vector>

#include "core/CloudCopy.h"
#include "engine/2d/Menu.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "shell/LiveTitle.h"

class DataManager;
class PopupLayer;

// The main menu: start, the maker's other games, the games service (sign-in,
// achievements, leaderboard) and the cloud save and load of all thirteen save
// files. While it exists the data manager holds it for the host's answers.
class TitleScene : public engine::Layer, public LiveTitle {
public:
    // failureNotice: a text id shown for 2 s once the screen is up (a cloud
    // transfer that did not finish), or 0.
    static engine::Scene* createScene(int failureNotice = 0);
    static TitleScene* create(int failureNotice = 0);
    ~TitleScene() override;
    bool init() override;

    // --- the host's answers --------------------------------------------------
    void refreshSignBtn() override;
    void cloudSaveComplete() override;
    void cloudDataLoad(const std::vector<uint8_t>* bytes, int fileIndex) override;

    // --- one file of a transfer -----------------------------------------------
    // Reads and decrypts file n and sends it to the host; false when there is
    // no such file.
    static bool localLoadAndCloudSave(int fileIndex);
    // Checks a received copy of file n and holds it for the commit at the end
    // of the load; false (nothing kept) when it is not a valid file n.
    bool CloudLoadAndLocalSave(const char* bytes, int length, int fileIndex);

    // --- buttons and popups -----------------------------------------------------
    void menuStartCallback(engine::Ref* sender);
    void menuMoreGamesCallback(engine::Ref* sender);
    void googleSignIn(engine::Ref* sender);
    void googlePlayMenu(engine::Ref* sender);
    void googlePlayAchieve(engine::Ref* sender);
    void googlePlayLeaderboard(engine::Ref* sender);
    void googlePlayCloudSave(engine::Ref* sender);
    void googlePlayCloudLoad(engine::Ref* sender);
    void pop_cancelCallback(engine::Ref* sender);
    void pop_endGameCallback(engine::Ref* sender);
    void pop_cloudSaveCallback(engine::Ref* sender);
    void pop_cloudLoadCallback(engine::Ref* sender);
    void onKeyReleased(int code);

    void cloudSavePoll(float dt);
    void cloudLoadPoll(float dt);

    static constexpr float kVersion = 1.049f;
    // A cloud answer of this many bytes or fewer is no copy.
    static constexpr size_t kMaxNoCopyBytes = 100;
    // Game time a file may go without an answer before the transfer fails.
    static constexpr float kAnswerTimeoutSeconds = 30.0f;
    static constexpr int kSaveFailedText = 10755;
    static constexpr int kLoadFailedText = 10756;

    // --- state (the tests read it) ---------------------------------------------
    bool gamesMenuOpen = false;
    bool transferRunning = false;
    int fileIndex = 0;
    PopupLayer* confirmPopup = nullptr;
    PopupLayer* waitPopup = nullptr;
    bool signedIn = false;
    bool pendingLeaderboard = false;
    bool pendingAchievements = false;
    bool pendingCloudLoad = false;
    bool pendingCloudSave = false;
    engine::Menu* gamesMenu = nullptr;
    engine::MenuItemToggle* signToggle = nullptr;

    const char* typeName() const override { return "TitleScene"; }
    explicit TitleScene(int failureNotice = 0) : _failureNotice(failureNotice) {}

private:
    enum class Transfer { None, Save, Load };

    // The common pattern of the four games-service buttons.
    void runSignedIn(bool& pending, void (TitleScene::*action)());
    void showAchievements();
    void showLeaderboard();
    void showCloudSaveConfirm();
    void showCloudLoadConfirm();
    void showCloudSaveConfirmLater(float dt);
    void showCloudLoadConfirmLater(float dt);
    void putMenuAway();
    void showConfirm(int textId, void (TitleScene::*confirm)(engine::Ref*), bool red);
    void removePop();
    void startTransfer(engine::Ref* sender, Transfer kind);
    // Counts game time without an answer; true once the file has waited too long.
    bool waitedTooLong(float dt);
    void advanceFile(int progressText);
    void endTransfer(bool finished);
    void commitLoad();
    // Clears the data manager's pointer while it still names this title.
    void forgetSelf();

    DataManager* _data = nullptr;
    float _width = 0;
    float _height = 0;
    int _failureNotice = 0;
    Transfer _transfer = Transfer::None;
    float _waited = 0;
    bool _leaving = false;
    CloudCopy::CopySet _copies;
};
