/*
 * Checks the campaign state kept by UserData: what a new campaign holds, how it is saved and
 * loaded again, and how the building, hero, engagement, macro and purchase methods change it. Most
 * tests call freshCampaign, which puts nation and slot into the DataManager singleton and then has
 * UserData::getNewInit build a campaign from them; the test then edits public fields directly and
 * checks what a method returns or leaves behind. Castles and heroes are numbered from 1 but stored
 * from index 0, so castle 5 is castles[4], and the methods differ in which of the two they take.
 * Methods without a castle argument work on DataManager's selectedCastleIndex, which has to be set
 * first.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "core/CastleObj.h"
#include "core/DataManager.h"
#include "core/PurchaseListener.h"
#include "core/UserData.h"
#include "engine/base/Log.h"

namespace core_test {
namespace {

// Where each hero starts: the first castle of its route, hero 1 first.
constexpr int kFirstRouteCastle[40] = {7,  30, 11, 5,  30, 23, 32, 34, 28, 21, 21, 17, 12, 14,
                                       4,  25, 36, 2,  9,  2,  1,  1,  38, 34, 18, 6,  28, 15,
                                       19, 1,  9,  30, 20, 5,  8,  26, 2,  10, 13, 11};

// Walks the castles in list order, so the numbers come out ascending and can be compared with a
// plain vector. It reads only the owner stored in each castle, which makes it an independent check
// on getMyCastleList and nationCastleCount.
std::vector<int> ownedCastles(const UserData& u, int nation) {
    std::vector<int> nos;
    for (const CastleObj* c : u.castles)
        if (c->nation == nation) nos.push_back(c->castleNo);
    return nos;
}

class UserDataTest : public CoreTest {
protected:
    // Nation and slot have to be in DataManager before getNewInit runs, because the new campaign
    // takes its owner, money and slot number from there. The returned object is the one
    // UserData::getInstance hands out afterwards, so a test must not delete it.
    UserData* freshCampaign(int nation, int slot = 1) {
        DataManager* dm = DataManager::getInstance();
        dm->myNation = nation;
        dm->currentSlot = slot;
        return UserData::getNewInit();
    }

    // Writes the same position of the three parallel arrays: building id, level and day counter.
    // Leaving out days also resets the counter to 0. The slot is not checked here and must be 0 to
    // 7.
    static void setSlot(CastleObj* c, int slot, int layer, int level, int days = 0) {
        c->buildLayers[slot] = layer;
        c->buildLevels[slot] = level;
        c->buildDays[slot] = days;
    }
};

// --- a new campaign ------------------------------------------------------------------

struct NationCase {
    // Counted from 1; the campaign's nationIndex is expected to be one lower.
    int nation;
    int warFunds;
    int orbs;
    // Castle numbers, not list indexes, in ascending order because the vectors are compared
    // element by element.
    std::vector<int> castles;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// NationCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const NationCase& c, std::ostream* os) { *os << "nation " << c.nation; }

// Inheriting from the fixture keeps freshCampaign and setSlot available, while WithParamInterface
// adds GetParam.
class NewCampaignTest : public UserDataTest, public ::testing::WithParamInterface<NationCase> {};

TEST_P(NewCampaignTest, StartsWithTheNationsMoneyCastlesHeroesAndMacros) {
    const NationCase& c = GetParam();
    // Slot 6 differs from the helper's default of 1, so the slotNumber check shows that the value
    // really comes from DataManager.
    UserData* u = freshCampaign(c.nation, 6);

    EXPECT_EQ(u->myNation, c.nation);
    EXPECT_EQ(u->nationIndex, c.nation - 1);
    EXPECT_EQ(u->slotNumber, 6);
    EXPECT_EQ(u->warFunds, c.warFunds);
    EXPECT_EQ(u->orbs, c.orbs);
    EXPECT_EQ(u->gameDay, 1);
    EXPECT_EQ(u->activePoint, 80);
    EXPECT_EQ(u->maxActivePoint, 80);
    EXPECT_EQ(u->rankPoints, 0);
    EXPECT_EQ(u->rankGrade, 0);
    EXPECT_EQ(u->clearCount, 0);
    EXPECT_EQ(u->monsterLevel, 1);
    EXPECT_EQ(u->purchaseLayer, nullptr);

    // An assertion rather than an expectation, because the loop below indexes 41 entries and would
    // read past a shorter list.
    ASSERT_EQ(u->castles.size(), 41u);
    for (int i = 0; i < 41; ++i) {
        const CastleObj* castle = u->castles[size_t(i)];
        EXPECT_EQ(castle->castleNo, i + 1);
        EXPECT_EQ(castle->ether, 5000);
        EXPECT_EQ(castle->durability, 3000);
        EXPECT_EQ(castle->towerLevel, 0);
        EXPECT_EQ(castle->truceDays, 0);
        EXPECT_TRUE(castle->garrison.empty());
        // One sum per slot covers id, level and days: a building left in the slot would lift it
        // above 0.
        for (int s = 0; s < 8; ++s) EXPECT_EQ(castle->buildLayers[s] + castle->buildLevels[s] + castle->buildDays[s], 0);
    }
    EXPECT_EQ(ownedCastles(*u, c.nation), c.castles);
    EXPECT_EQ(u->getRuledWorldCount(), int(c.castles.size()));
    EXPECT_EQ(u->getMyCastleList(), c.castles);
    // Nation 0 owns what the three nations do not: 41 - 5 - 6 - 4 = 26.
    EXPECT_EQ(ownedCastles(*u, 0).size(), 26u);
    EXPECT_EQ(ownedCastles(*u, 1), (std::vector<int>{1, 2, 5, 6, 7}));
    EXPECT_EQ(ownedCastles(*u, 2), (std::vector<int>{19, 20, 21, 23, 24, 25}));
    EXPECT_EQ(ownedCastles(*u, 3), (std::vector<int>{36, 37, 40, 41}));
    // This array is indexed by the nation number itself, unlike nationIndex and the per-class
    // arrays below, which start at 0.
    EXPECT_EQ(u->nationCastleCount[1], 5);
    EXPECT_EQ(u->nationCastleCount[2], 6);
    EXPECT_EQ(u->nationCastleCount[3], 4);

    ASSERT_EQ(u->heroInfos.size(), 40u);
    for (int id = 1; id <= 40; ++id) {
        const HeroInfo* h = u->heroInfos[size_t(id - 1)];
        EXPECT_EQ(h->heroId, id);
        // No hero serves a nation at the start, which is why myHeroList is expected to be empty
        // further down.
        EXPECT_EQ(h->nation, 0) << "hero " << id;
        EXPECT_EQ(h->castleNo, kFirstRouteCastle[id - 1]) << "hero " << id;
        EXPECT_EQ(h->routeIndex, 0);
        EXPECT_EQ(h->standPoint, 0);
        EXPECT_EQ(h->beerCount, 0);
    }

    ASSERT_EQ(u->formations.size(), 12u);
    for (const UnitFormObj* f : u->formations) EXPECT_TRUE(f->formUnits.empty());
    EXPECT_EQ(u->battleMacros, (std::vector<int>{0, 10101, 10102, 10103, 10104, 10105}));
    EXPECT_TRUE(u->transports.empty());
    EXPECT_TRUE(u->engageEvents.empty());
    EXPECT_TRUE(u->myHeroList.empty());

    for (int cls = 1; cls <= 25; ++cls) {
        // Only classes 1 and 2 start open and at level 1. The same holds for all three nations,
        // whichever one the player chose.
        int expected = cls <= 2 ? 1 : 0;
        EXPECT_EQ(u->unitLevels[cls - 1], expected);
        EXPECT_EQ(u->unitOpenFlags[cls - 1], expected);
        for (int n = 0; n < 3; ++n) EXPECT_EQ(u->nationUnitLevels[n][cls - 1], expected);
    }
}

// The last argument turns the case into a test name such as Nation2. GoogleTest needs these names
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Nations, NewCampaignTest,
                         ::testing::Values(NationCase{1, 15000, 3000, {1, 2, 5, 6, 7}},
                                           NationCase{2, 7000, 1400, {19, 20, 21, 23, 24, 25}},
                                           NationCase{3, 5000, 800, {36, 37, 40, 41}}),
                         [](const auto& info) { return "Nation" + std::to_string(info.param.nation); });

// Nation 0 has no starting money of its own, so both amounts stay 0, yet the full castle list is
// still built.
TEST_F(UserDataTest, AnUnknownNationStartsWithoutMoney) {
    UserData* u = freshCampaign(0);
    EXPECT_EQ(u->warFunds, 0);
    EXPECT_EQ(u->orbs, 0);
    EXPECT_EQ(u->castles.size(), 41u);
}

// Puts heap objects into a garrison, a formation and the transport list before the reset. The test
// never deletes them itself, so freeing them is left to the campaign.
TEST_F(UserDataTest, ResetDataOnAPlayedCampaignStartsOverWithoutLeaks) {
    UserData* u = freshCampaign(1);
    u->castles[0]->garrison.push_back(new UnitTempObj(1, 100, 0, 0));
    u->formations[2]->formUnits.push_back(new UnitTempObj(2, 90, 1, 1));
    u->transports.push_back(new TransportData{2, 0, 1, 500, {3}});
    u->heroInfos[4]->nation = 1;
    u->gameDay = 40;
    // The restart happens in place: u stays valid and is read again below.
    u->resetData();
    EXPECT_EQ(u->gameDay, 1);
    // 41 again shows that the old castles were dropped before the list was refilled; appending to
    // them would give 82.
    EXPECT_EQ(u->castles.size(), 41u);
    EXPECT_TRUE(u->castles[0]->garrison.empty());
    EXPECT_TRUE(u->formations[2]->formUnits.empty());
    EXPECT_TRUE(u->transports.empty());
    EXPECT_EQ(u->heroInfos[4]->nation, 0);
}

// --- life cycle ---------------------------------------------------------------------

TEST_F(UserDataTest, GetInstanceSavesANewCampaignWhenTheSlotHasNoFile) {
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 9;
    dm->myNation = 2;
    // The fixture has to start without a campaign, otherwise getInstance would return the existing
    // one and ignore the slot and nation set above.
    ASSERT_FALSE(UserData::hasInstance());
    UserData* u = UserData::getInstance();
    EXPECT_EQ(u, UserData::getInstance());
    EXPECT_EQ(u->slotNumber, 9);
    // An amount no nation starts with, so finding it again after the release can only come from
    // the saved file.
    u->warFunds = 4242;
    u->saveGame();

    // The next fetch after a release loads the slot file.
    UserData::releaseInstance();
    EXPECT_FALSE(UserData::hasInstance());
    EXPECT_EQ(UserData::getInstance()->warFunds, 4242);

    // getNewInit replaces it with an unloaded campaign.
    UserData* fresh = UserData::getNewInit();
    // 7000 is the starting money of nation 2. The slot file still says 4242 at this point, so the
    // value proves that getNewInit does not read it.
    EXPECT_EQ(fresh->warFunds, 7000);
    EXPECT_EQ(UserData::getInstance(), fresh);
}

// --- building slots ------------------------------------------------------------------

TEST_F(UserDataTest, BuildInfoReadsAndWritesTheChosenCastle) {
    UserData* u = freshCampaign(1);
    // A list index, so 6 selects castle 7. The "current castle" methods below use this value,
    // while getCastleBuildInfo takes its index as an argument.
    DataManager::getInstance()->selectedCastleIndex = 6;
    // The four-argument form writes a whole slot in the order slot, id, level, days.
    u->setCurrentCastleBuildInfo(2, 1101, 7, 3);
    EXPECT_EQ(u->castles[6]->buildLayers[2], 1101);
    EXPECT_EQ(u->getCastleBuildInfo(6, 2, 0), 1101);
    EXPECT_EQ(u->getCastleBuildInfo(6, 2, 1), 7);
    EXPECT_EQ(u->getCastleBuildInfo(6, 2, 2), 3);
    EXPECT_EQ(u->getCastleBuildInfo(6, 2, 9), 3);  // any other "what" means days
    // The three-argument form writes one field, chosen by the middle number: 0 is the id, 1 the
    // level, anything else the days. So 5 stores -1 as the day counter, and the value is kept as
    // given, without clamping.
    u->setCurrentCastleBuildInfo(2, 1, 8);
    u->setCurrentCastleBuildInfo(2, 5, -1);
    EXPECT_EQ(u->getCurrentCastleBuildInfo(2, 1), 8);
    EXPECT_EQ(u->getCurrentCastleBuildInfo(2, 2), -1);

    // Out of range: nothing read or written, one warning each.
    engine::Log::clear();
    // Valid castle indexes are 0 to 40 and valid slots 0 to 7; these calls go just past each end.
    // The log was cleared above, so the four bad calls account for the four warnings counted
    // below.
    EXPECT_EQ(u->getCastleBuildInfo(41, 0, 0), 0);
    EXPECT_EQ(u->getCastleBuildInfo(-1, 0, 0), 0);
    EXPECT_EQ(u->getCastleBuildInfo(0, 8, 0), 0);
    u->setCurrentCastleBuildInfo(-1, 0, 5);
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Warning), 4u);
}

// A building counts as finished at level 30. The search returns the first slot that holds the
// wanted id below that level: slot 0 at 30 is passed over and slot 1 at 29 is found.
TEST_F(UserDataTest, FindBuildObjSkipsFinishedBuildings) {
    UserData* u = freshCampaign(1);
    CastleObj* c = u->castles[10];
    setSlot(c, 0, 1101, 30);
    setSlot(c, 1, 1101, 29);
    setSlot(c, 3, 2001, 1);
    EXPECT_EQ(u->getFindBuildObj(10, 1101), 1);
    // An id of 0 looks for an empty slot. Slot 2 is the first one this test did not fill.
    EXPECT_EQ(u->getFindBuildObj(10, 0), 2);
    EXPECT_EQ(u->getFindBuildObj(10, 3001), -1);
    c->buildLevels[1] = 30;
    EXPECT_EQ(u->getFindBuildObj(10, 1101), -1);
}

// Tries an unfinished building of the id first, then an empty slot, and refuses when there is
// neither.
TEST_F(UserDataTest, UpgradeBuildObjRaisesBuildsOrRefuses) {
    UserData* u = freshCampaign(1);
    CastleObj* c = u->castles[19];  // castle 20, nation 2
    // All eight slots are still empty here, so these two calls are refused because of the id and
    // not for lack of room.
    EXPECT_FALSE(u->upgradeBuildObj(19, 1099));
    EXPECT_FALSE(u->upgradeBuildObj(19, 0));

    // Below 30: one level up, the day counter untouched.
    setSlot(c, 0, 1201, 12, 2);
    EXPECT_TRUE(u->upgradeBuildObj(19, 1201));
    EXPECT_EQ(c->buildLevels[0], 13);
    EXPECT_EQ(c->buildDays[0], 2);
    // The log names the castle by its number 20, not by the index 19 passed in, followed by the
    // owning nation and the building id.
    EXPECT_TRUE(engine::Log::contains("업그레이드: 20: 2, 1201"));

    // At 30 with an empty slot: a second building of the same id at level 1.
    c->buildLevels[0] = 30;
    // Set in advance on the empty slot to show that a new building leaves the day counter as it
    // finds it.
    c->buildDays[1] = 4;
    EXPECT_TRUE(u->upgradeBuildObj(19, 1201));
    EXPECT_EQ(c->buildLayers[1], 1201);
    EXPECT_EQ(c->buildLevels[1], 1);
    EXPECT_EQ(c->buildDays[1], 4);
    EXPECT_TRUE(engine::Log::contains("건설: 20: 2, 1201"));

    // Full castle, everything finished: refused and unchanged.
    for (int s = 0; s < 8; ++s) setSlot(c, s, 1201, 30);
    EXPECT_FALSE(u->upgradeBuildObj(19, 1201));
    EXPECT_FALSE(u->upgradeBuildObj(19, 2001));
    for (int s = 0; s < 8; ++s) EXPECT_EQ(c->buildLevels[s], 30);
    // Index 41 is one past the last castle and is refused like a full castle.
    EXPECT_FALSE(u->upgradeBuildObj(41, 1201));
}

// Adds up level plus specialty bonus for each building of id 2001, limits the sum to 24 and also
// stores it in the castle's towerLevel.
TEST_F(UserDataTest, TowerLevelAddsTheDefenceBonusPerBuildingAndCapsAt24) {
    UserData* u = freshCampaign(1);
    // Castle 5 has the defence specialty (bonus 3); castle 1 has none.
    CastleObj* withBonus = u->castles[4];
    setSlot(withBonus, 1, 2001, 10);
    setSlot(withBonus, 5, 2001, 12);
    // A building with another id, which must not add to the sum.
    setSlot(withBonus, 6, 3001, 9);
    EXPECT_EQ(u->getTotalTowerLevelInCastle(4), 24);  // 13 + 15 = 28, capped
    EXPECT_EQ(withBonus->towerLevel, 24);

    CastleObj* plain = u->castles[0];
    setSlot(plain, 0, 2001, 4);
    setSlot(plain, 7, 2001, 5);
    DataManager::getInstance()->selectedCastleIndex = 0;
    // Without an argument the method takes the selected castle, index 0 here. With no bonus the
    // levels simply add up: 4 + 5 = 9.
    EXPECT_EQ(u->getTotalTowerLevelInCastle(), 9);
    EXPECT_EQ(plain->towerLevel, 9);

    setSlot(plain, 0, 0, 0);
    setSlot(plain, 7, 0, 0);
    // The level is worked out again on each call, so clearing both buildings brings it back to 0.
    EXPECT_EQ(u->getTotalTowerLevelInCastle(0), 0);
}

struct DurabilityCase {
    const char* name;
    // A list index: 4 is castle 5, the one with the defence specialty.
    int castleIndex;
    // One level per building, placed in slots from 0 upwards. At most seven fit, because the test
    // uses slot 7 for another building.
    std::vector<int> defenceLevels;
    int expected;
};
void PrintTo(const DurabilityCase& c, std::ostream* os) { *os << c.name; }

class MaxDurabilityTest : public UserDataTest, public ::testing::WithParamInterface<DurabilityCase> {};

// The expected values follow 3000 + 282.34 x S, cut to a whole number, where S adds level and
// specialty bonus of each 2001 building. Level 1 without bonus gives 3282.34, so 3282; with bonus
// 3, S is 4 and 3000 + 1129.36 gives 4129.
TEST_P(MaxDurabilityTest, IsComputedInSinglePrecision) {
    const DurabilityCase& c = GetParam();
    UserData* u = freshCampaign(1);
    CastleObj* castle = u->castles[size_t(c.castleIndex)];
    int slot = 0;
    for (int level : c.defenceLevels) setSlot(castle, slot++, 2001, level);
    setSlot(castle, 7, 3001, 20);  // other buildings do not count
    EXPECT_EQ(castle->getMaxDurability(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Castles, MaxDurabilityTest,
    ::testing::Values(DurabilityCase{"NoDefence", 0, {}, 3000},
                      DurabilityCase{"LevelOneNoBonus", 0, {1}, 3282},
                      // 282.34f x 50 rounds up to 14117 in float; a double product truncates to 14116.
                      DurabilityCase{"FiftyLevelsNeedFloat", 0, {25, 25}, 17117},
                      DurabilityCase{"HundredLevels", 0, {30, 30, 30, 10}, 31234},
                      // Castle 5's specialty adds 3 to each defence building: S = 4.
                      DurabilityCase{"SpecialtyBonusPerBuilding", 4, {1}, 4129},
                      DurabilityCase{"SpecialtyBonusTwice", 4, {1, 1}, 5258}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserDataTest, EtherLabLevelAndResetOfTheBuildings) {
    UserData* u = freshCampaign(1);
    CastleObj* c = u->castles[0];  // castle 1: ether specialty, +1 per ether building
    setSlot(c, 0, 3001, 5, 2);
    setSlot(c, 4, 3001, 7);
    setSlot(c, 5, 2001, 9);
    // Each 3001 building counts its level plus 1 for the specialty: 5 + 1 + 7 + 1 = 14. The 2001
    // building in slot 5 is ignored.
    EXPECT_EQ(c->getEtherLabLV(), 14);
    EXPECT_EQ(u->castles[1]->getEtherLabLV(), 0);

    c->garrison.push_back(new UnitTempObj(2, 90, 3, 4));
    c->garrison.push_back(new UnitTempObj(1, 120, 2, 4));
    // Clears building ids, levels and the garrison together, but not the day counters.
    c->resetBuildObject();
    for (int s = 0; s < 8; ++s) {
        EXPECT_EQ(c->buildLayers[s], 0);
        EXPECT_EQ(c->buildLevels[s], 0);
    }
    EXPECT_EQ(c->buildDays[0], 2);  // day counters survive a change of owner
    EXPECT_TRUE(c->garrison.empty());
}

TEST_F(UserDataTest, StoredUnitsCopyTheirMacrosOrStartEmpty) {
    const int conditions[6] = {1, 2, 3, 4, 5, 6};
    const int processes[6] = {11, 12, 13, 14, 15, 16};
    // The two arrays hold different values so that a mix-up of conditions and processes would
    // show. The shorter constructor has to zero both, since no caller fills them later here.
    UnitTempObj full(7, 300, 2, 1, conditions, processes);
    UnitTempObj bare(7, 300, 2, 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(full.macroConditions[i], i + 1);
        EXPECT_EQ(full.macroProcesses[i], i + 11);
        EXPECT_EQ(bare.macroConditions[i], 0);
        EXPECT_EQ(bare.macroProcesses[i], 0);
    }
    const int layers[8] = {2001, 0, 0, 0, 0, 0, 0, 3001};
    // A castle can be built on its own, outside a campaign. The layers array only fills the
    // building ids; levels start at 0 even where a building is given.
    CastleObj castle(2, 12, 100, 200, 3, 4, layers);
    EXPECT_EQ(castle.buildLayers[7], 3001);
    EXPECT_EQ(castle.buildLevels[7], 0);
    EXPECT_EQ(castle.castleNo, 12);
    EXPECT_EQ(castle.truceDays, 4);
}

// --- queries ---------------------------------------------------------------------------

TEST_F(UserDataTest, HeroListsFollowOwnerAndCastleInListOrder) {
    UserData* u = freshCampaign(1);
    // Assigned out of order on purpose: the lists below must follow the hero list, so 5, 2, 33
    // comes back as 2, 5, 33.
    for (int id : {5, 2, 33}) {
        u->getHeroInfo(id)->nation = 1;
        u->getHeroInfo(id)->castleNo = 6;
    }
    u->getHeroInfo(9)->nation = 1;
    // A travelling hero still belongs to the nation and is counted in myHeroList, but stands in no
    // castle.
    u->getHeroInfo(9)->castleNo = HeroInfo::kTravelling;
    // Hero 12 stands in castle 6 too but serves nation 2, so neither list may contain him.
    u->getHeroInfo(12)->nation = 2;
    u->getHeroInfo(12)->castleNo = 6;

    // myHeroList and myHeroCount are stored results, so they must be rebuilt after owners change.
    u->reflashMyHeroList();
    EXPECT_EQ(u->myHeroList, (std::vector<int>{2, 5, 9, 33}));
    EXPECT_EQ(u->myHeroCount, 4);
    EXPECT_EQ(u->getHeroListInCastle(6), (std::vector<int>{2, 5, 33}));
    // Hero 1 still stands in castle 7, but with nation 0, so he does not count.
    EXPECT_TRUE(u->getHeroListInCastle(7).empty());
    // Takes the hero's number, 1 to 40; one step outside either end gives null.
    EXPECT_EQ(u->getHeroInfo(0), nullptr);
    EXPECT_EQ(u->getHeroInfo(41), nullptr);
    EXPECT_EQ(u->getHeroInfo(40)->heroId, 40);
}

TEST_F(UserDataTest, ActionPointsNeverGoBelowZero) {
    UserData* u = freshCampaign(1);
    u->consumeActivePoint(30);
    EXPECT_EQ(u->activePoint, 50);
    // One more than the 50 points left: the result stops at 0 instead of reaching -1.
    u->consumeActivePoint(51);
    EXPECT_EQ(u->activePoint, 0);
}

TEST_F(UserDataTest, DestroyedNationsAreReportedOnce) {
    UserData* u = freshCampaign(1);
    // Hands the four castles of nation 3 to nation 1, which now really holds nine.
    for (CastleObj* c : u->castles)
        if (c->nation == 3) c->nation = 1;
    u->destroyNationsCheck();
    EXPECT_EQ(u->destroyedNations, std::vector<int>{3});
    EXPECT_EQ(u->nationCastleCount[3], 0);
    EXPECT_EQ(u->nationCastleCount[1], 5);  // counts of living nations are left alone
    // A second check empties the list of the previous one and does not report nation 3 again,
    // because its count is already 0.
    u->destroyNationsCheck();
    EXPECT_TRUE(u->destroyedNations.empty());

    for (CastleObj* c : u->castles)
        if (c->nation == 2 || c->nation == 1) c->nation = 0;
    u->destroyNationsCheck();
    // Nation 3 still has no castle but is missing here: only nations that fell since the last
    // check are listed.
    EXPECT_EQ(u->destroyedNations, (std::vector<int>{1, 2}));
}

// --- engagements and macros --------------------------------------------------------------

TEST_F(UserDataTest, EngagementsHoldOneEventPerTarget) {
    UserData* u = freshCampaign(1);
    EXPECT_TRUE(u->addEngageEvent({4, 9}));
    // The first number identifies the target. A second event for target 4 is refused even though
    // its other value differs, and the first one stays as it was.
    EXPECT_FALSE(u->addEngageEvent({4, 12}));
    EXPECT_TRUE(u->addEngageEvent({7, 8}));
    EXPECT_TRUE(u->addEngageEvent({2, 1}));
    ASSERT_EQ(u->engageEvents.size(), 3u);
    EXPECT_EQ(u->getCurrentEngageInfo(4), (engageInfo{4, 9}));

    u->removeEngageEvent(4);
    EXPECT_EQ(u->engageEvents, (std::vector<engageInfo>{{7, 8}, {2, 1}}));
    // The pair -99, -99 stands for "no event for this target"; callers have to compare against it,
    // as there is no separate flag.
    EXPECT_EQ(u->getCurrentEngageInfo(4), (engageInfo{-99, -99}));
    u->removeEngageEvent(30);  // no such event: nothing happens
    EXPECT_EQ(u->engageEvents.size(), 2u);
    // Removing the event frees the target, so the addition refused above now succeeds.
    EXPECT_TRUE(u->addEngageEvent({4, 12}));
}

struct MacroCase {
    const char* name;
    // Deliberately unsorted in some cases, because the lookup must find the lowest code whatever
    // the order.
    std::vector<int> owned;
    int code;
    int expected;
};
void PrintTo(const MacroCase& c, std::ostream* os) { *os << c.name; }

class MacroLookupTest : public UserDataTest, public ::testing::WithParamInterface<MacroCase> {};

// Codes 10901 to 10904 stand for four ranges of nine codes, beginning at 10401, 10410, 10419 and
// 10428. With 10415 and 10412 owned, 10902 gives 10412. Any other code gives itself when owned,
// and 0 means nothing was found.
TEST_P(MacroLookupTest, GroupCodesGiveTheLowestOwnedCodeOfTheirRange) {
    const MacroCase& c = GetParam();
    UserData* u = freshCampaign(1);
    u->battleMacros = c.owned;
    EXPECT_EQ(u->isExcistBattleMacro(c.code), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, MacroLookupTest,
    ::testing::Values(MacroCase{"GroupLowestOwned", {0, 10415, 10101, 10412}, 10902, 10412},
                      MacroCase{"GroupNoneOwned", {0, 10101, 10409, 10419}, 10902, 0},
                      MacroCase{"FirstGroupUpperEnd", {10409}, 10901, 10409},
                      MacroCase{"FirstGroupIgnoresNextRange", {10410}, 10901, 0},
                      MacroCase{"ThirdGroup", {10427, 10419}, 10903, 10419},
                      MacroCase{"LastGroupUpperEnd", {10436, 10437}, 10904, 10436},
                      MacroCase{"PlainCodeOwned", {0, 10101, 10102}, 10101, 10101},
                      MacroCase{"PlainCodeNotOwned", {0, 10101}, 10103, 0},
                      MacroCase{"GroupCodeItselfOwnedDoesNotCount", {10901}, 10901, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A static method with no list of owned macros to look at: the four group codes become the first
// code of their range, and everything else, 10905 and 0 included, passes through unchanged.
TEST_F(UserDataTest, EnemyMacrosTakeTheFirstCodeOfEachGroup) {
    const std::pair<int, int> cases[] = {{10901, 10401}, {10902, 10410}, {10903, 10419},
                                         {10904, 10428}, {10905, 10905}, {10101, 10101}, {0, 0}};
    for (auto [code, expected] : cases) EXPECT_EQ(UserData::getEnemyBattleMacro(code), expected) << code;
}

// --- purchases --------------------------------------------------------------------------------

class RecordingStore : public PurchaseListener {
public:
    void successPurchase(int funds, int orbs, bool fundsPack) override {
        calls.push_back("success " + std::to_string(funds) + " " + std::to_string(orbs) + (fundsPack ? " funds" : " orbs"));
    }
    void removePop() override { calls.push_back("removePop"); }
    std::vector<std::string> calls;
};

TEST_F(UserDataTest, APurchaseIsCreditedAnnouncedAndSaved) {
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 3;
    dm->myNation = 1;
    // Slot and nation must be set before this call, since the new slot is made from them.
    dm->makeNewData();
    UserData* u = UserData::getInstance();
    RecordingStore store;
    // A plain pointer to a local object: it has to be cleared or unused before store goes out of
    // scope.
    u->purchaseLayer = &store;

    u->inAppPurchaseSuccess(50000, 0, true);
    // Both amounts are credited whatever the flag says: this orb pack also brings 1000 funds. The
    // flag only reaches the listener.
    u->inAppPurchaseSuccess(1000, 120, false);
    EXPECT_EQ(u->warFunds, 15000 + 51000);
    EXPECT_EQ(u->orbs, 3000 + 120);
    EXPECT_EQ(store.calls, (std::vector<std::string>{"success 50000 0 funds", "success 1000 120 orbs"}));
    // The slot index already shows 15000 + 51000 = 66000, although the test never calls saveGame.
    EXPECT_EQ(dm->getSlotData(3)->warFunds, 66000);
    EXPECT_EQ(dm->getSlotData(3)->orbs, 3120);

    u->closeIAP_blankBG();
    EXPECT_EQ(store.calls.back(), "removePop");
    u->purchaseLayer = nullptr;
    u->closeIAP_blankBG();  // no window: nothing to tell
    EXPECT_EQ(store.calls.size(), 3u);

    // Saved at once: a new start finds the money in the slot file and the index.
    restartGameProcess();
    // dm is fetched again after the restart, and u is not used any more.
    dm = DataManager::getInstance();
    EXPECT_EQ(dm->getSlotData(3)->orbs, 3120);
    // getInstance loads the file of the current slot, so the slot has to be chosen first.
    dm->currentSlot = 3;
    EXPECT_EQ(UserData::getInstance()->warFunds, 66000);
}

TEST_F(UserDataTest, PurchasesWithoutAWindowAreStillCreditedAndNeverOverflow) {
    UserData* u = freshCampaign(1, 2);
    // 2,147,000,000 + 5,000,000 would pass the largest 32-bit signed value, so the sum has to stop
    // at 2,147,483,647 instead of wrapping to a negative amount.
    u->warFunds = 2'147'000'000;
    u->inAppPurchaseSuccess(5'000'000, 7, true);
    EXPECT_EQ(u->warFunds, 2'147'483'647);
    EXPECT_EQ(u->orbs, 3007);
}

}  // namespace
}  // namespace core_test
