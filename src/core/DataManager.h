#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DataRecords.h"
#include "core/SlotData.h"

class DownloadScene;
class LiveTitle;
class LiveWorldMap;

enum SceneId {
    SceneNone = 0,
    SceneTitle = 1,
    SceneSaveSlots = 2,
    ScenePrologue = 3,
    SceneWorldMap = 4,
    SceneFormation = 5,
    SceneManagement = 6,
    SceneHeroCards = 7,
    SceneBattle = 8,
    ScenePub = 9,
};

enum CloudTransferState { CloudReady = 0, CloudWaiting = 1, CloudFileDone = 2, CloudAllDone = 3 };

enum LanguageId { LanguageEnglish = 0, LanguageKorean = 1, LanguageJapanese = 2 };

// Process-wide holder of the data tables, texts, settings, slot summaries and
// the values one screen hands to the next. Lives until the process ends.
class DataManager {
public:
    static DataManager* getInstance();
    // Tests: drop the instance so the next getInstance constructs again.
    static void destroyInstanceForTests();

    static constexpr int kSlotCount = 12;
    static constexpr int kUnset = -99;

    // --- fields, in declaration order -------------------------------------
    std::string localizationPath;
    int currentSlot = 1;
    int myNation = 1;
    int enemyNation = 0;
    int sceneId = 0;
    int battleSide = 0;
    int sceneAfterBattle = 0;
    int selectedCastleIndex = 0;
    int worldMapCenterIndex = kUnset;
    int attackerCastleIndex = kUnset;
    int defenderCastleIndex = kUnset;
    int cloudTransferState = CloudReady;
    bool newDayPending = false;
    bool battleRetreat = false;
    bool dailyBonusPending = false;
    bool showLoadingAd = true;
    float bgmVolume = 0.7f;
    float seVolume = 0.5f;
    float battleSpeedFactor = 1.0f;
    std::map<int, UnitParam> unitParamMap;
    std::map<int, HeroDialog> heroDialogMap;
    std::map<int, HeroQuestion> heroQuestionMap;
    std::vector<StageInfo> stageInfoList;
    std::map<int, LocalString> localStringMap;
    int language = LanguageEnglish;
    int todayYear = 0;
    int todayMonth = 0;
    int todayDay = 0;
    std::vector<SlotData*> slotDataList;

    // --- texts, sound, date ------------------------------------------------
    std::string getLocalStringData(int id) const;
    void setBgmVolume(float volume);
    void setSeVolume(float volume);
    void saveSoundVolume();
    void reflashTextureMemory();
    void getTodaytime();
    void firstWorldMapCenterIndex();

    // --- live scenes and the early end of download --------------------------
    void setDownloadScene(DownloadScene* scene) { downloadScene = scene; }
    DownloadScene* getDownloadScene() const { return downloadScene; }
    void setTitleScene(LiveTitle* scene) { titleScene = scene; }
    LiveTitle* getTitleScene() const { return titleScene; }
    void setWorldMapScene(LiveWorldMap* scene) { worldMapScene = scene; }
    LiveWorldMap* getWorldMapScene() const { return worldMapScene; }
    void setDownloadFile(bool done) { downloadFile = done; }
    bool isDownloadFile() const { return downloadFile; }

    // --- slots ---------------------------------------------------------------
    SlotData* getSlotData(int slotNumber) const;  // 1..12, null outside
    void changeMyNation();
    // Reads the index (or its previous generation). When neither loads, the
    // list is rebuilt from the slot files and written, and false comes back;
    // when it loads, a used slot whose file disagrees is refreshed from it.
    bool loadSlotData();
    bool saveSlotData(int ruledWorldCount, int gameDay, int warFunds, int orbs, int clearCount);
    // The summaries as they stand, written without refreshing the current one.
    bool writeSlotIndex();
    // A used slot's summary takes what its file says (with a warning); true
    // when it changed. The caller writes the index.
    bool refreshSlotSummary(int slot, const SlotData& fromFile);
    // A used slot whose files could not be loaded now holds a new campaign:
    // its summary says so at once (and the index is written).
    bool markSlotReplaced(int slot, const SlotData& freshCampaign);
    // False, with the files and the summaries as they were, when a write fails.
    bool makeNewData();
    bool makeRestartData(bool cleared);
    bool deleteData();

    // --- tables --------------------------------------------------------------
    void parseJsonData();
    const UnitParam* getUnitParam(int classId) const;

private:
    void rebuildSlotIndex(bool indexRefused);
    void refreshSlotSummaries();

    DataManager();
    ~DataManager();
    DataManager(const DataManager&) = delete;
    DataManager& operator=(const DataManager&) = delete;

    DownloadScene* downloadScene = nullptr;
    LiveTitle* titleScene = nullptr;
    LiveWorldMap* worldMapScene = nullptr;
    bool downloadFile = false;
};
