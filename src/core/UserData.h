#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/CastleObj.h"
#include "core/EngageInfo.h"
#include "core/HeroInfo.h"
#include "core/TransportData.h"
#include "core/UnitFormObj.h"
#include "core/UnitTempObj.h"

class PurchaseListener;

enum NationId { NationNeutral = 0, Nation1 = 1, Nation2 = 2, Nation3 = 3 };

enum BuildingKind {
    BuildingAttackLine = 1100,
    BuildingRangeLine = 1200,
    BuildingDexLine = 1300,
    BuildingMagicLine = 1400,
    BuildingDefense = 2001,
    BuildingEther = 3001,
    BuildingMarket = 4001,
    BuildingPub = 5001,
};

// The running campaign of one save slot. Process-wide; released while the
// save-slot list is open.
class UserData {
public:
    static constexpr int kCastleCount = 41;
    static constexpr int kHeroCount = 40;
    static constexpr int kFormationCount = 12;
    static constexpr int kClassCount = 25;

    // --- life cycle -------------------------------------------------------
    // Creates the campaign of DataManager's currentSlot from its slot file on
    // first use (a fresh campaign is saved when the file cannot be read).
    static UserData* getInstance();
    // Replaces the campaign by a fresh, unloaded one.
    static UserData* getNewInit();
    static void releaseInstance();
    static bool hasInstance();

    UserData();
    ~UserData();
    UserData(const UserData&) = delete;
    UserData& operator=(const UserData&) = delete;
    void resetData();

    // --- fields, in declaration order -------------------------------------
    int nationIndex = 0;
    int slotNumber = 1;
    int myNation = 1;
    int warFunds = 0;
    int orbs = 0;
    int gameDay = 1;
    int rankPoints = 0;
    int rankGrade = 0;
    int activePoint = 80;
    int maxActivePoint = 80;
    int clearCount = 0;
    int myHeroCount = 0;
    int unitLevels[kClassCount] = {};
    int unitOpenFlags[kClassCount] = {};
    int nationUnitLevels[3][kClassCount] = {};
    int monsterLevel = 1;
    int todayIncome = 0;
    int richestInnerCastle[4] = {};
    int richestInnerEther[4] = {};
    std::vector<HeroInfo*> heroInfos;
    std::vector<UnitFormObj*> formations;
    std::vector<CastleObj*> castles;
    std::vector<int> battleMacros;
    std::vector<TransportData*> transports;
    std::vector<int> myHeroList;
    std::map<int, std::string> castleAlarmTexts;
    std::vector<engageInfo> engageEvents;
    std::vector<int> nationOpenUnits[3];
    int nationCastleCount[4] = {};
    std::vector<int> destroyedNations;
    PurchaseListener* purchaseLayer = nullptr;

    // --- castle building slots ----------------------------------------------
    // what: 0 layers, 1 levels, anything else days.
    int getCastleBuildInfo(int castleIndex, int slot, int what) const;
    int getCurrentCastleBuildInfo(int slot, int what) const;
    void setCurrentCastleBuildInfo(int slot, int what, int value);
    void setCurrentCastleBuildInfo(int slot, int layer, int level, int days);
    int getFindBuildObj(int castleIndex, int id) const;
    bool upgradeBuildObj(int castleIndex, int id);
    int getTotalTowerLevelInCastle(int castleIndex);
    int getTotalTowerLevelInCastle();

    // --- queries and setters ------------------------------------------------
    int getRuledWorldCount() const;
    void consumeActivePoint(int n);
    HeroInfo* getHeroInfo(int heroId) const;
    void reflashMyHeroList();
    std::vector<int> getHeroListInCastle(int castleNo) const;
    std::vector<int> getMyCastleList() const;
    void destroyNationsCheck();
    bool addEngageEvent(const engageInfo& event);
    void removeEngageEvent(int targetIndex);
    engageInfo getCurrentEngageInfo(int targetIndex) const;
    int isExcistBattleMacro(int code) const;
    static int getEnemyBattleMacro(int code);
    void inAppPurchaseSuccess(int funds, int orbs, bool fundsPack);
    // A purchase for a slot whose campaign is not the one in memory: its
    // file alone is credited and saved, then its index summary. Nothing in
    // memory but that summary changes. False (logged) when the slot is unused
    // or its file cannot be read or written.
    static bool creditSavedSlot(int slot, int funds, int orbs);
    void closeIAP_blankBG();

    // --- save file --------------------------------------------------------
    bool saveGame();
    bool loadGame();

    // --- unit classes: levels, unlocks, ether cost ------------------------
    void reflashUnitLevelTable(bool withRichest);
    void addUnitLevelTable(int nation, int classId, int amount);
    std::vector<int> unitOpenCheck();
    void enemyUnitOpenCheck(int nation);
    int getMonsterLevel() const;
    int getUsingEtherValue(int classId, int nation) const;
    int getEngageAbleEtherValue(int nation) const;

    // --- castle abilities of the player's heroes ----------------------------
    int addMarketLevelByHero(int castleNo) const;
    int addDefenseLevelByHero(int castleNo) const;
    int addEtherLevelByHero(int castleNo) const;
    int addUnitLevelByHero(int castleNo, int classId) const;
    int getEffectAPSalePointInCastle(int castleNo, int ap) const;
    bool isEffectBuildMasterInCastle(int castleNo) const;
    bool isEffectExchangeMasterInCastle(int castleNo) const;

    // --- end of day ---
    // Ends the day: pending attacks, the rivals' and the monsters' turn,
    // building timers, income, ether, repairs, transports, wandering heroes.
    void nextDayProcessEvent();
    // Settles every pending attack the player did not fight, then empties the list.
    void resolveEngageEvents();
    // One castle's day: its owner's turn (unless it is the player's), building
    // timers, market income, ether and repair.
    void castleNextDayEvent(int castleIndex);
    // The owner's turn of a castle the player does not own: attacks, supply, building.
    void enemyCastleEvent(int castleIndex);
    // Declares an attack on a weaker neighbour, or feeds a front castle with ether.
    void engageAbleCheck(int castleIndex);
    // Sends one of the player's heroes to a castle the player still owns.
    void escapeHeroes(int heroId);
    // Moves the transports on a day; the ones due arrive or are lost.
    void transportNextDayEvent();
    // Free heroes walk one step of their route; every beer count starts again.
    void heroNextDayEvent();
    // --- end of day ---

private:
    void clearAll();
    // Null, with a warning, outside 0..40.
    CastleObj* castleAt(int castleIndex) const;
};
