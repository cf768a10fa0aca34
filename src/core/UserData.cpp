/*
 * Holds the state of the running campaign behind a single instance. The constructor always builds
 * a complete new campaign from the slot and nation chosen in DataManager; getInstance then tries
 * to load the saved one over it. The object owns its castles, heroes, formations and transports
 * through raw pointers, which clearAll frees. Most queries walk these lists, and castle lookups go
 * through castleAt, which takes a zero-based index, while castle numbers start at 1.
 */
#include "core/UserData.h"

#include <algorithm>
#include <climits>

#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/HeroTable.h"
#include "core/PurchaseListener.h"
#include "core/SaturatingMath.h"
#include "engine/base/Log.h"

// Life cycle, the new campaign, building slots and the plain queries. The unit
// class rules, the hero abilities and the save file live in their own files.

namespace {
// Set by getInstance and getNewInit; cleared by releaseInstance, or by the destructor if the live
// object is deleted directly.
UserData* gUserData = nullptr;

constexpr int kStartEther = 5000;
constexpr int kStartDurability = 3000;
constexpr int kMaxBuildLevel = 30;
constexpr int kMaxTowerLevel = 24;
constexpr int kLowestBuildingId = 1100;

// Macro groups: a group code stands for the first owned code of its range.
struct MacroGroup {
    // Both ends of the range count: 10901 covers 10401 up to and including 10409.
    int code;
    int first;
    int last;
};
constexpr MacroGroup kMacroGroups[] = {
    {10901, 10401, 10409},
    {10902, 10410, 10418},
    {10903, 10419, 10427},
    {10904, 10428, 10436},
};
}  // namespace

// --- life cycle ---------------------------------------------------------------

UserData* UserData::getInstance() {
    if (!gUserData) {
        // The pointer is set before loadGame runs, so a nested getInstance call finds this object
        // instead of creating a second one.
        gUserData = new UserData();
        // A slot without a readable file starts from the new campaign, saved at
        // once, and the slot list says so.
        if (!gUserData->loadGame()) {
            gUserData->saveGame();
            SlotData fresh;
            fresh.used = true;
            fresh.nation = gUserData->myNation;
            fresh.ruledWorldCount = gUserData->getRuledWorldCount();
            fresh.gameDay = gUserData->gameDay;
            fresh.warFunds = gUserData->warFunds;
            fresh.orbs = gUserData->orbs;
            fresh.clearCount = gUserData->clearCount;
            // Takes effect only if the slot list shows this slot as used.
            DataManager::getInstance()->markSlotReplaced(gUserData->slotNumber, fresh);
        }
    }
    return gUserData;
}

// Starts a new campaign without trying to load. Pointers to the former instance, its castles or
// its heroes are invalid afterwards.
UserData* UserData::getNewInit() {
    releaseInstance();
    gUserData = new UserData();
    return gUserData;
}

void UserData::releaseInstance() {
    UserData* old = gUserData;
    // Cleared before the delete, so hasInstance already reports false while the old object is
    // being destroyed.
    gUserData = nullptr;
    delete old;
}

bool UserData::hasInstance() { return gUserData != nullptr; }

// Unit levels are set only here; resetData does not touch them.
UserData::UserData() {
    for (int c = 0; c < kClassCount; ++c) {
        int start = c < 2 ? 1 : 0;  // soldiers and archers from the first day
        unitLevels[c] = start;
        unitOpenFlags[c] = start;
        for (auto& row : nationUnitLevels) row[c] = start;
    }
    resetData();
}

UserData::~UserData() {
    if (gUserData == this) gUserData = nullptr;
    clearAll();
}

// Serves both the destructor and resetData. Emptying each list after its deletes means a second
// call finds nothing to free.
void UserData::clearAll() {
    for (HeroInfo* h : heroInfos) delete h;
    heroInfos.clear();
    for (UnitFormObj* f : formations) delete f;
    formations.clear();
    for (CastleObj* c : castles) delete c;
    castles.clear();
    for (TransportData* t : transports) delete t;
    transports.clear();
}

// Reads currentSlot and myNation from DataManager, so both must be set beforehand. The old objects
// go first because the loops below append.
void UserData::resetData() {
    clearAll();

    DataManager* dm = DataManager::getInstance();
    purchaseLayer = nullptr;
    slotNumber = dm->currentSlot;
    myNation = dm->myNation;
    nationIndex = myNation - 1;

    switch (myNation) {
        case Nation1: warFunds = 15000; orbs = 3000; break;
        case Nation2: warFunds = 7000; orbs = 1400; break;
        case Nation3: warFunds = 5000; orbs = 800; break;
        default: warFunds = 0; orbs = 0; break;
    }

    clearCount = 0;
    myHeroCount = 0;
    rankPoints = 0;
    rankGrade = 0;
    activePoint = 80;
    maxActivePoint = 80;
    gameDay = 1;
    monsterLevel = 1;

    // Pushed in number order, so castle n sits at index n - 1; getTotalTowerLevelInCastle depends
    // on this when it turns an index into a number.
    castles.reserve(kCastleCount);
    for (int no = 1; no <= kCastleCount; ++no)
        castles.push_back(new CastleObj(CastleMap::getFirstOwner(no), no, kStartEther, kStartDurability, 0, 0));

    // Indexed by nation number, not by nationIndex. Castles of any other owner are not counted.
    for (int& count : nationCastleCount) count = 0;
    for (const CastleObj* c : castles)
        if (c->nation >= Nation1 && c->nation <= Nation3) ++nationCastleCount[c->nation];

    heroInfos.reserve(kHeroCount);
    for (int id = 1; id <= kHeroCount; ++id) {
        auto* hero = new HeroInfo();
        hero->heroId = id;
        // Every hero starts neutral, at the first castle of its route, so the player has none at
        // the start.
        hero->nation = NationNeutral;
        hero->castleNo = HeroTable::firstRouteCastle(id);
        heroInfos.push_back(hero);
    }

    formations.reserve(kFormationCount);
    for (int i = 0; i < kFormationCount; ++i) formations.push_back(new UnitFormObj());

    myHeroList.clear();
    castleAlarmTexts.clear();
    engageEvents.clear();
    battleMacros = {0, 10101, 10102, 10103, 10104, 10105};
}

// --- castle building slots ----------------------------------------------------

CastleObj* UserData::castleAt(int castleIndex) const {
    if (castleIndex < 0 || castleIndex >= static_cast<int>(castles.size())) {
        engine::logWarning("UserData: castle index %d out of range", castleIndex);
        return nullptr;
    }
    return castles[static_cast<size_t>(castleIndex)];
}

namespace {
bool validSlot(int slot) {
    if (slot >= 0 && slot < CastleObj::kSlots) return true;
    engine::logWarning("UserData: building slot %d out of range", slot);
    return false;
}

// Selects the field by `what`: 0 is the layer, 1 the level, and any other value the days. It does
// no checking, so callers run castleAt and validSlot first.
int* slotField(CastleObj* c, int slot, int what) {
    if (what == 0) return &c->buildLayers[slot];
    if (what == 1) return &c->buildLevels[slot];
    return &c->buildDays[slot];
}
}  // namespace

// A bad index or slot gives 0, which for the layer is also the value of an empty slot.
int UserData::getCastleBuildInfo(int castleIndex, int slot, int what) const {
    CastleObj* c = castleAt(castleIndex);
    if (!c || !validSlot(slot)) return 0;
    return *slotField(c, slot, what);
}

int UserData::getCurrentCastleBuildInfo(int slot, int what) const {
    return getCastleBuildInfo(DataManager::getInstance()->selectedCastleIndex, slot, what);
}

void UserData::setCurrentCastleBuildInfo(int slot, int what, int value) {
    CastleObj* c = castleAt(DataManager::getInstance()->selectedCastleIndex);
    if (!c || !validSlot(slot)) return;
    *slotField(c, slot, what) = value;
}

// Sets all three fields of a slot together; an invalid castle or slot changes nothing.
void UserData::setCurrentCastleBuildInfo(int slot, int layer, int level, int days) {
    CastleObj* c = castleAt(DataManager::getInstance()->selectedCastleIndex);
    if (!c || !validSlot(slot)) return;
    c->buildLayers[slot] = layer;
    c->buildLevels[slot] = level;
    c->buildDays[slot] = days;
}

// Returns the first matching slot, or -1. With id 0 it finds an empty slot whatever its level;
// with a building id it skips those already at kMaxBuildLevel.
int UserData::getFindBuildObj(int castleIndex, int id) const {
    CastleObj* c = castleAt(castleIndex);
    if (!c) return -1;
    for (int s = 0; s < CastleObj::kSlots; ++s) {
        if (c->buildLayers[s] != id) continue;
        if (id == 0 || c->buildLevels[s] < kMaxBuildLevel) return s;
    }
    return -1;
}

// Raises an existing building first and constructs a new one only when none can be raised. With
// one at level 30 and a free slot, the call starts a second at level 1; with no free slot it
// returns false.
bool UserData::upgradeBuildObj(int castleIndex, int id) {
    // This also keeps out id 0, which would match empty slots and raise their level.
    if (id < kLowestBuildingId) return false;
    CastleObj* c = castleAt(castleIndex);
    if (!c) return false;
    int slot = getFindBuildObj(castleIndex, id);
    if (slot >= 0) {
        // The search returned a slot below the maximum, so a single step ends at 30 at most.
        c->buildLevels[slot] += 1;
        engine::log("업그레이드: %d: %d, %d", c->castleNo, c->nation, id);
        return true;
    }
    slot = getFindBuildObj(castleIndex, 0);
    if (slot >= 0) {
        c->buildLayers[slot] = id;
        c->buildLevels[slot] = 1;
        engine::log("건설: %d: %d, %d", c->castleNo, c->nation, id);
        return true;
    }
    return false;
}

// The hero bonus counts once per tower, not once per castle: levels 10 and 12 with a bonus of 2
// give 12 + 14 = 26, capped to 24. The result is also stored in the castle's towerLevel, so this
// query changes state.
int UserData::getTotalTowerLevelInCastle(int castleIndex) {
    CastleObj* c = castleAt(castleIndex);
    if (!c) return 0;
    int bonus = addDefenseLevelByHero(castleIndex + 1);
    int total = 0;
    for (int s = 0; s < CastleObj::kSlots; ++s)
        if (c->buildLayers[s] == BuildingDefense) total += c->buildLevels[s] + bonus;
    c->towerLevel = std::min(total, kMaxTowerLevel);
    return c->towerLevel;
}

int UserData::getTotalTowerLevelInCastle() {
    return getTotalTowerLevelInCastle(DataManager::getInstance()->selectedCastleIndex);
}

// --- queries and setters --------------------------------------------------------

int UserData::getRuledWorldCount() const {
    return static_cast<int>(
        std::count_if(castles.begin(), castles.end(), [&](const CastleObj* c) { return c->nation == myNation; }));
}

// Does not check that enough points are there: spending 8 out of 5 leaves 0.
void UserData::consumeActivePoint(int n) { activePoint = std::max(0, activePoint - n); }

HeroInfo* UserData::getHeroInfo(int heroId) const {
    for (HeroInfo* h : heroInfos)
        if (h->heroId == heroId) return h;
    return nullptr;
}

// Must be called again after a hero changes nation, since the list and its count are a snapshot.
// The nation comes from DataManager, not from this object's own field.
void UserData::reflashMyHeroList() {
    int nation = DataManager::getInstance()->myNation;
    myHeroList.clear();
    for (const HeroInfo* h : heroInfos)
        if (h->nation == nation) myHeroList.push_back(h->heroId);
    myHeroCount = static_cast<int>(myHeroList.size());
}

// Takes a castle number, not an index, and returns hero ids in heroInfos order; empty when no own
// hero is there.
std::vector<int> UserData::getHeroListInCastle(int castleNo) const {
    std::vector<int> ids;
    for (const HeroInfo* h : heroInfos)
        if (h->nation == myNation && h->castleNo == castleNo) ids.push_back(h->heroId);
    return ids;
}

std::vector<int> UserData::getMyCastleList() const {
    std::vector<int> list;
    for (const CastleObj* c : castles)
        if (c->nation == myNation) list.push_back(c->castleNo);
    return list;
}

// Reports a nation once, on the first check after it loses its last castle. Its count is then
// zeroed, so the next call skips it and, as the list is cleared each time, no longer lists it.
void UserData::destroyNationsCheck() {
    destroyedNations.clear();
    for (int nation = Nation1; nation <= Nation3; ++nation) {
        if (nationCastleCount[nation] <= 0) continue;
        // The castles themselves decide; the stored count only tells whether the nation was still
        // standing at the last check.
        bool ownsOne =
            std::any_of(castles.begin(), castles.end(), [&](const CastleObj* c) { return c->nation == nation; });
        if (ownsOne) continue;
        nationCastleCount[nation] = 0;
        destroyedNations.push_back(nation);
    }
}

// --- engagements ------------------------------------------------------------------

bool UserData::addEngageEvent(const engageInfo& event) {
    // One event per target: a second is refused and the first kept, which is why removal and
    // lookup can stop at the first match.
    for (const engageInfo& e : engageEvents)
        if (e.targetIndex == event.targetIndex) return false;
    engageEvents.push_back(event);
    return true;
}

void UserData::removeEngageEvent(int targetIndex) {
    auto it = std::find_if(engageEvents.begin(), engageEvents.end(),
                           [&](const engageInfo& e) { return e.targetIndex == targetIndex; });
    if (it != engageEvents.end()) engageEvents.erase(it);
}

engageInfo UserData::getCurrentEngageInfo(int targetIndex) const {
    for (const engageInfo& e : engageEvents)
        if (e.targetIndex == targetIndex) return e;
    // No event for this target gives a value-initialised engageInfo rather than an error.
    return engageInfo{};
}

// --- battle macros ------------------------------------------------------------------

int UserData::isExcistBattleMacro(int code) const {
    // Returns the macro code to use, not just a flag. For group code 10901 with 10403 and 10405
    // owned the answer is 10403; with none of the range owned it is 0. A code that is no group
    // comes back unchanged if owned, else as 0.
    auto owned = [&](int c) { return std::find(battleMacros.begin(), battleMacros.end(), c) != battleMacros.end(); };
    for (const MacroGroup& g : kMacroGroups) {
        if (g.code != code) continue;
        for (int c = g.first; c <= g.last; ++c)
            if (owned(c)) return c;
        return 0;
    }
    return owned(code) ? code : 0;
}

// Enemies need not own anything: a group code gives the start of its range, so 10902 becomes
// 10410, and any other code passes through.
int UserData::getEnemyBattleMacro(int code) {
    for (const MacroGroup& g : kMacroGroups)
        if (g.code == code) return g.first;
    return code;
}

// --- purchases ------------------------------------------------------------------------

void UserData::inAppPurchaseSuccess(int funds, int orbsBought, bool fundsPack) {
    // Credited before the listener is told and before saving, so both work with the new totals.
    warFunds = SaturatingMath::add(warFunds, funds);
    orbs = SaturatingMath::add(orbs, orbsBought);
    if (purchaseLayer) purchaseLayer->successPurchase(funds, orbsBought, fundsPack);
    bool saved = saveGame();
    // The call stands left of && so the slot index is written even when saveGame failed; `saved`
    // stays true only if both succeeded.
    saved = DataManager::getInstance()->saveSlotData(getRuledWorldCount(), gameDay, warFunds, orbs, clearCount) &&
            saved;
    // The next save of this campaign writes it.
    if (!saved) engine::logError("[UserData::inAppPurchaseSuccess] not saved; the credit stays in memory");
}

void UserData::closeIAP_blankBG() {
    if (purchaseLayer) purchaseLayer->removePop();
}
