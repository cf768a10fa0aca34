/*
 * Turns a campaign into a flat run of 32-bit values and back, and links that to the encrypted slot
 * files. Saving goes from UserData through buildSlotStream, a trial parse, the cipher and an
 * atomic write. Loading goes through readSlotFile, which decrypts and parses into a separate
 * SlotImage, and then applySlotImage copies the image into the live records. The stream carries no
 * tags or offsets, so writer and parser must handle the same fields in the same order. loadGame
 * also brings DataManager's nation and, when the older file was used, its slot summary in line
 * with what was read.
 */
#include "core/SaveFile.h"

#include <algorithm>
#include <climits>

#include "core/BuildLines.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/HeroTable.h"
#include "core/UserData.h"
#include "engine/base/Log.h"

// The slot file: one campaign as a plain stream, and UserData's save and load.

namespace SaveFile {

namespace {

// Heroes and castles may also carry nation 0; the player's own nation must be 1 to 3.
constexpr int kMaxNation = 3;
constexpr int kTravellingCastle = HeroInfo::kTravelling;
// Far beyond any campaign, small enough that the day arithmetic of the rules
// cannot overflow.
constexpr int kMaxGameDay = 1000000;

// Classes a castle garrison may hold. Formation boards are stricter and take 1 to kClassCount, see
// Parse::unit.
bool isUnitClass(int c) {
    return (c >= 1 && c <= 25) || (c >= 51 && c <= 93) || c == 101 || c == 102 || c == 103 || c == 201 ||
           c == 301 || c == 302 || c == 501 || c == 601;
}

// An id between the two line bounds still needs a class in the table, so gaps inside the span are
// refused too.
bool isBuildLayer(int id) {
    if (id == 0 || id == BuildingDefense || id == BuildingEther || id == BuildingMarket || id == BuildingPub) return true;
    // Only unit-line ids reach the table: it does arithmetic on the id.
    return id > BuildingAttackLine && id < BuildingMagicLine + 100 && BuildLines::getClassIDByLayer(id) != 0;
}

// A hero without a table row counts as having an empty route, which leaves route index 0 as the
// one accepted value.
int routeLength(int heroId) {
    const HeroRecord* row = HeroTable::get(heroId);
    return row ? row->routeLength() : 0;
}

// Writes 4 + 6 + 6 = 16 values, which must stay equal to kUnitValues: the parser uses that
// constant to judge whether a unit count fits in the rest of the stream. Parse::unit reads the
// same order.
void putUnit(SaveWriter& w, const UnitTempObj& u) {
    w.put(u.classId);
    w.put(u.hp);
    w.put(u.tileX);
    w.put(u.tileY);
    w.put(u.macroConditions, 6);
    w.put(u.macroProcesses, 6);
}

// Collects the reason of the first failure for the log line.
struct Parse {
    SaveReader& r;
    const char* what = nullptr;

    // Passes ok through so that calls can be chained with &&. Later failures do not replace the
    // first name, which is the one that explains the rejection.
    bool check(bool ok, const char* field) {
        if (!ok && !what) what = field;
        return ok;
    }
    bool value(int& v, const char* field) { return check(r.get(v), field); }
    bool range(int& v, int lo, int hi, const char* field) { return check(r.getInRange(v, lo, hi), field); }
    // perItem is the least number of values one item takes, so a count that the remaining stream
    // cannot hold fails here, before the caller's loop allocates anything.
    bool count(int& n, int maxCount, size_t perItem, const char* field) {
        return check(r.getCount(n, maxCount, perItem), field);
    }

    // The class is read and judged first, then the rest in putUnit's order. A formation tile must
    // lie in 0 to 2 on both axes, a garrison tile in 0 to 25 by 0 to 11. Hit points and macros are
    // taken as they are.
    bool unit(UnitTempObj& u, bool formation) {
        int maxTileX = formation ? kFormationTiles - 1 : kBoardColumns - 1;
        int maxTileY = formation ? kFormationTiles - 1 : kBoardRows - 1;
        if (!value(u.classId, "unit class")) return false;
        bool classOk = formation ? (u.classId >= 1 && u.classId <= kClassCount) : isUnitClass(u.classId);
        if (!check(classOk, "unit class")) return false;
        return value(u.hp, "unit hp") && range(u.tileX, 0, maxTileX, "unit tile") &&
               range(u.tileY, 0, maxTileY, "unit tile") && values(u.macroConditions, 6, "unit macro") &&
               values(u.macroProcesses, 6, "unit macro");
    }

    bool values(int* dst, int n, const char* field) {
        for (int i = 0; i < n; ++i)
            if (!value(dst[i], field)) return false;
        return true;
    }
};

}  // namespace

// Emits the fields in the order parseSlotStream reads them. Lists of varying length are preceded
// by their count, while heroes, formations and castles have none because the parser expects fixed
// numbers of them.
SaveBytes buildSlotStream(const UserData& user) {
    SaveWriter w;
    // These sums only size the buffer up front to spare reallocations; the bytes written do not
    // depend on them. A transport takes 5 values (days, two castles, ether, hero count) plus one
    // per hero, so one with 3 heroes takes 8.
    size_t units = 0;
    for (const UnitFormObj* f : user.formations) units += f ? f->formUnits.size() : 0;
    for (const CastleObj* c : user.castles) units += c ? c->garrison.size() : 0;
    size_t transportValues = 0;
    for (const TransportData* t : user.transports) transportValues += t ? 5 + t->heroIds.size() : 0;
    // 1488 values without units, transports or engagements, 6 macros included.
    w.reserveValues(1488 + kUnitValues * units + user.battleMacros.size() + transportValues +
                    2 * user.engageEvents.size());
    w.put(user.myNation);
    w.put(user.warFunds);
    w.put(user.orbs);
    w.put(user.rankPoints);
    w.put(user.rankGrade);
    w.put(user.gameDay);
    w.put(user.activePoint);
    w.put(user.maxActivePoint);
    w.put(user.slotNumber);
    w.put(user.clearCount);
    w.put(user.monsterLevel);
    w.put(user.unitOpenFlags, kClassCount);

    for (const HeroInfo* h : user.heroInfos) {
        // A null entry is written with HeroInfo's defaults, so that it still fills its five values
        // and the heroes after it stay in position.
        HeroInfo none;
        const HeroInfo& hero = h ? *h : none;
        w.put(hero.heroId);
        w.put(hero.nation);
        w.put(hero.castleNo);
        w.put(hero.routeIndex);
        w.put(hero.standPoint);
    }

    // The count has to match the units that follow, so null pointers are left out of both. With
    // three pointers of which one is null, it writes 2 and then two units.
    auto putUnits = [&w](const std::vector<UnitTempObj*>& units) {
        int n = 0;
        for (const UnitTempObj* u : units) n += u ? 1 : 0;
        w.put(n);
        for (const UnitTempObj* u : units)
            if (u) putUnit(w, *u);
    };

    // A missing board becomes an empty list, that is a single 0, which keeps the later boards at
    // their place in the stream.
    for (const UnitFormObj* f : user.formations) putUnits(f ? f->formUnits : std::vector<UnitTempObj*>{});

    for (const CastleObj* c : user.castles) {
        if (!c) continue;
        w.put(c->nation);
        w.put(c->ether);
        w.put(c->durability);
        w.put(c->towerLevel);
        w.put(c->truceDays);
        // Three whole arrays one after the other, not slot by slot; the parser has three matching
        // loops.
        w.put(c->buildLayers, CastleObj::kSlots);
        w.put(c->buildLevels, CastleObj::kSlots);
        w.put(c->buildDays, CastleObj::kSlots);
        putUnits(c->garrison);
    }

    w.put(static_cast<int>(user.battleMacros.size()));
    for (int code : user.battleMacros) w.put(code);

    // Counted in a pass of its own because the count comes before the items and null entries are
    // skipped below.
    int transports = 0;
    for (const TransportData* t : user.transports) transports += t ? 1 : 0;
    w.put(transports);
    for (const TransportData* t : user.transports) {
        if (!t) continue;
        w.put(t->days);
        w.put(t->fromIndex);
        w.put(t->toIndex);
        w.put(t->ether);
        w.put(static_cast<int>(t->heroIds.size()));
        for (int id : t->heroIds) w.put(id);
    }

    w.put(static_cast<int>(user.engageEvents.size()));
    for (const engageInfo& e : user.engageEvents) {
        w.put(e.targetIndex);
        w.put(e.attackerIndex);
    }

    w.put(saveEndMarker);
    return w.bytes();
}

// Every step is guarded by ok, so the first failure stops all further reading and the log can name
// that field and position. Everything goes into the local img, and out is assigned at the very
// end, so a refused stream leaves the caller's image as it was.
bool parseSlotStream(const unsigned char* data, size_t size, int expectedSlot, SlotImage& out) {
    SaveReader reader(data, size);
    Parse p{reader};
    SlotImage img;

    // The && chain fixes the reading order as well as the checks. The slot number is compared with
    // the expected one, so a file copied over from another slot is refused even if the rest of it
    // is valid.
    bool ok = p.range(img.myNation, 1, kMaxNation, "nation") && p.value(img.warFunds, "war funds") &&
              p.value(img.orbs, "orbs") && p.value(img.rankPoints, "rank points") &&
              p.range(img.rankGrade, 0, kMaxRankGrade, "rank grade") &&
              p.range(img.gameDay, 1, kMaxGameDay, "game day") &&
              p.range(img.activePoint, 0, INT_MAX, "action points") &&
              p.range(img.maxActivePoint, 0, INT_MAX, "action points") && p.value(img.slotNumber, "slot number") &&
              p.check(img.slotNumber == expectedSlot, "slot number") &&
              p.range(img.clearCount, 0, kMaxClearCount, "clear count") && p.value(img.monsterLevel, "monster level");

    for (int c = 0; ok && c < kClassCount; ++c) ok = p.range(img.unitOpenFlags[c], 0, 1, "unit unlock flag");

    for (int i = 0; ok && i < kHeroCount; ++i) {
        // The id is checked before routeLength uses it. A hero with a route of 6 castles accepts
        // index 0 to 5; for an empty route std::max keeps the upper bound at 0 instead of -1.
        HeroInfo& h = img.heroes[static_cast<size_t>(i)];
        // The list is looked up by position, so the ids must be in order.
        ok = p.range(h.heroId, i + 1, i + 1, "hero id") && p.range(h.nation, 0, kMaxNation, "hero nation") &&
             p.value(h.castleNo, "hero castle") &&
             p.check((h.castleNo >= 1 && h.castleNo <= kCastleCount) || h.castleNo == kTravellingCastle,
                     "hero castle") &&
             p.range(h.routeIndex, 0, std::max(0, routeLength(h.heroId) - 1), "hero route index") &&
             p.value(h.standPoint, "hero stand point");
    }

    for (int f = 0; ok && f < kFormationCount; ++f) {
        int n = 0;
        // The count is bounded before the loop, so at most 9 units are appended. A unit that fails
        // halfway stays in img, which is then thrown away as a whole.
        ok = p.count(n, kMaxFormationUnits, kUnitValues, "formation unit count");
        auto& units = img.formations[static_cast<size_t>(f)];
        for (int i = 0; ok && i < n; ++i) {
            units.emplace_back();
            ok = p.unit(units.back(), true);
        }
    }

    for (int ci = 0; ok && ci < kCastleCount; ++ci) {
        CastleImage& c = img.castles[static_cast<size_t>(ci)];
        ok = p.range(c.nation, 0, kMaxNation, "castle nation") && p.value(c.ether, "castle ether") &&
             p.value(c.durability, "castle durability") &&
             p.range(c.towerLevel, 0, kMaxTowerLevel, "castle tower level") &&
             p.value(c.truceDays, "castle truce days");
        // The building id is range-checked by isBuildLayer rather than by bounds, since the
        // accepted ids are not one continuous span.
        for (int s = 0; ok && s < CastleObj::kSlots; ++s)
            ok = p.value(c.buildLayers[s], "building id") && p.check(isBuildLayer(c.buildLayers[s]), "building id");
        for (int s = 0; ok && s < CastleObj::kSlots; ++s)
            ok = p.range(c.buildLevels[s], 0, kMaxBuildLevel, "building level");
        for (int s = 0; ok && s < CastleObj::kSlots; ++s) ok = p.value(c.buildDays[s], "building days");
        int n = 0;
        ok = ok && p.count(n, kMaxGarrisonUnits, kUnitValues, "garrison count");
        for (int i = 0; ok && i < n; ++i) {
            c.garrison.emplace_back();
            ok = p.unit(c.garrison.back(), false);
        }
    }

    int macros = 0;
    // There is no fixed upper limit here; the real bound is the stream itself, because each macro
    // needs at least one more value.
    ok = ok && p.count(macros, INT_MAX, 1, "battle macro count");
    for (int i = 0; ok && i < macros; ++i) {
        int code = 0;
        ok = p.value(code, "battle macro");
        img.battleMacros.push_back(code);
    }

    int transports = 0;
    // A transport takes at least 5 values, so with 14 values left a count of 3 is refused (14 / 5
    // = 2) before any are created. The heroes of each one are bounded again by their own count.
    ok = ok && p.count(transports, INT_MAX, 5, "transport count");
    for (int i = 0; ok && i < transports; ++i) {
        TransportData t;
        int heroes = 0;
        ok = p.value(t.days, "transport days") && p.range(t.fromIndex, 0, kCastleCount - 1, "transport castle") &&
             p.range(t.toIndex, 0, kCastleCount - 1, "transport castle") && p.value(t.ether, "transport ether") &&
             p.count(heroes, kHeroCount, 1, "transport hero count");
        for (int k = 0; ok && k < heroes; ++k) {
            int id = 0;
            ok = p.range(id, 1, kHeroCount, "transport hero id");
            t.heroIds.push_back(id);
        }
        img.transports.push_back(std::move(t));
    }

    int events = 0;
    // Two values per engagement, and both are castle indices from 0, unlike a hero's castleNo,
    // which starts at 1.
    ok = ok && p.count(events, kMaxEngagements, 2, "engagement count");
    for (int i = 0; ok && i < events; ++i) {
        engageInfo e;
        ok = p.range(e.targetIndex, 0, kCastleCount - 1, "engagement castle") &&
             p.range(e.attackerIndex, 0, kCastleCount - 1, "engagement castle");
        img.engageEvents.push_back(e);
    }
    // The end marker is not checked: the game never did, and the counts
    // above already pin every value down.

    if (!ok) {
        engine::logError("user data savedata rejected: %s out of range or missing at value %zu",
                         p.what ? p.what : "stream", reader.valuesRead());
        return false;
    }
    // Moved only now, when all fields have passed.
    out = std::move(img);
    return true;
}

// Works in two stages: all records are checked for presence first, and only then is anything
// written, so a false return leaves the campaign untouched. The values themselves are not checked
// again; they are expected to come from parseSlotStream.
bool applySlotImage(UserData& user, const SlotImage& img) {
    if (user.heroInfos.size() != kHeroCount || user.formations.size() != kFormationCount ||
        user.castles.size() != kCastleCount) {
        engine::logError("user data savedata not applied: campaign records missing");
        return false;
    }
    for (const HeroInfo* h : user.heroInfos)
        if (!h) return false;
    for (const UnitFormObj* f : user.formations)
        if (!f) return false;
    for (const CastleObj* c : user.castles)
        if (!c) return false;

    user.myNation = img.myNation;
    user.warFunds = img.warFunds;
    user.orbs = img.orbs;
    user.rankPoints = img.rankPoints;
    user.rankGrade = img.rankGrade;
    user.gameDay = img.gameDay;
    user.activePoint = img.activePoint;
    user.maxActivePoint = img.maxActivePoint;
    user.slotNumber = img.slotNumber;
    user.clearCount = img.clearCount;
    user.monsterLevel = img.monsterLevel;
    for (int c = 0; c < kClassCount; ++c) user.unitOpenFlags[c] = img.unitOpenFlags[c];

    for (int i = 0; i < kHeroCount; ++i) {
        HeroInfo* h = user.heroInfos[static_cast<size_t>(i)];
        const HeroInfo& src = img.heroes[static_cast<size_t>(i)];
        // Copied field by field into the existing object, so pointers to the hero stay valid and
        // beerCount survives.
        h->heroId = src.heroId;
        h->nation = src.nation;
        h->castleNo = src.castleNo;
        h->routeIndex = src.routeIndex;
        h->standPoint = src.standPoint;  // beerCount stays: it is not saved
    }

    for (int f = 0; f < kFormationCount; ++f) {
        UnitFormObj* board = user.formations[static_cast<size_t>(f)];
        // The old units have to go before the new ones are added, or a load would pile them on top
        // of the present board. Units are heap copies because formUnits holds pointers; the image
        // keeps its own.
        board->clearUnits();
        for (const UnitTempObj& u : img.formations[static_cast<size_t>(f)]) board->formUnits.push_back(new UnitTempObj(u));
    }

    for (int ci = 0; ci < kCastleCount; ++ci) {
        CastleObj* c = user.castles[static_cast<size_t>(ci)];
        const CastleImage& src = img.castles[static_cast<size_t>(ci)];
        c->nation = src.nation;
        c->ether = src.ether;
        c->durability = src.durability;
        c->towerLevel = src.towerLevel;
        c->truceDays = src.truceDays;
        for (int s = 0; s < CastleObj::kSlots; ++s) {
            c->buildLayers[s] = src.buildLayers[s];
            c->buildLevels[s] = src.buildLevels[s];
            c->buildDays[s] = src.buildDays[s];
        }
        // Same replacement as for the boards: empty the garrison, then add heap copies.
        c->clearGarrison();
        for (const UnitTempObj& u : src.garrison) c->garrison.push_back(new UnitTempObj(u));
    }

    user.battleMacros = img.battleMacros;
    // The campaign owns its transports through raw pointers, so the old ones are deleted before
    // the list is cleared and refilled with copies.
    for (TransportData* t : user.transports) delete t;
    user.transports.clear();
    for (const TransportData& t : img.transports) user.transports.push_back(new TransportData(t));
    user.engageEvents = img.engageEvents;

    // What the file does not carry follows from what it does.
    user.reflashUnitLevelTable(false);
    // Counted afresh from the castles just loaded. Castles of nation 0 are left out, so entry 0
    // stays 0.
    user.nationCastleCount[0] = 0;
    for (int n = 1; n <= kMaxNation; ++n) user.nationCastleCount[n] = 0;
    for (const CastleObj* c : user.castles)
        if (c->nation >= 1 && c->nation <= kMaxNation) ++user.nationCastleCount[c->nation];
    // Nations run from 1 to 3, the index from 0 to 2.
    user.nationIndex = user.myNation - 1;
    // Replaces the level copied from the file above. It runs last, once the loaded fields and the
    // castle counts are in place.
    user.monsterLevel = user.getMonsterLevel();
    return true;
}

}  // namespace SaveFile

namespace {
// Slots are numbered from 1. Callers use an empty path for a number outside the range, which then
// fails like a file that cannot be opened.
bool isSlot(int slot) { return slot >= 1 && slot <= SaveFile::kSlotCount; }
}  // namespace

// Checks the slot and record counts, builds the plain stream, parses it back, encrypts it and
// hands it to writeAtomic. Up to that last call nothing on disk has been touched, so each earlier
// return leaves the existing save in place.
bool UserData::saveGame() {
    std::string path = isSlot(slotNumber) ? FileOperation::getFilePath(slotNumber) : std::string();
    if (path.empty() || heroInfos.size() != kHeroCount || formations.size() != kFormationCount ||
        castles.size() != kCastleCount) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    SaveBytes plain = SaveFile::buildSlotStream(*this);
    // Never write a file this game would refuse to load: keep the old one.
    SaveFile::SlotImage check;
    // Uses the same parser and slot number as loading, so a campaign with, say, game day 0 is
    // refused here. The parsed image itself is not used.
    if (!SaveFile::parseSlotStream(plain.data(), plain.size(), slotNumber, check)) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    engine::log("saveTempFile, path = %s", path.c_str());
    engine::log("saveTempFile, size = %zu", plain.size());
    SaveBytes cipher = SaveStream::encrypt(plain.data(), plain.size());
    // An empty result is how the cipher reports failure; writing it would replace the save with an
    // empty file.
    if (cipher.empty()) {
        engine::logError("can not create file %s", path.c_str());
        return false;
    }
    return SaveStream::writeAtomic(path, cipher.data(), cipher.size());
}

namespace SaveFile {

// The lambda can run twice, for the current file and then for the previous one. Since
// parseSlotStream fills out only on success, a refused first file leaves no traces in the image
// taken from the second.
SaveStream::LoadResult readSlotFile(int slot, SlotImage& out, bool quietWhenMissing) {
    std::string path = isSlot(slot) ? FileOperation::getFilePath(slot) : std::string();
    return SaveStream::loadGenerations(
        path, "user data savedata", "user data savedata is local",
        [&](const SaveBytes& plain) { return parseSlotStream(plain.data(), plain.size(), slot, out); },
        quietWhenMissing);
}

}  // namespace SaveFile

// slotNumber must be set by the caller, as it picks the file. The campaign is changed only once a
// file has been read and parsed in full.
bool UserData::loadGame() {
    engine::log("user data savedata load start");
    std::string path = isSlot(slotNumber) ? FileOperation::getFilePath(slotNumber) : std::string();
    engine::log("write, path = %s", path.c_str());
    // A file that exists but is unusable is kept aside, and the previous
    // generation is tried; when neither loads the caller writes a new
    // campaign in its place.
    SaveFile::SlotImage image;
    SaveStream::LoadResult loaded = SaveFile::readSlotFile(slotNumber, image);
    if (loaded.from == SaveStream::Generation::None) return false;
    // The rules read the player's nation from the data manager; after a load
    // it must be the campaign's own, whatever the slot summary said.
    DataManager* dm = DataManager::getInstance();
    // The nation is switched before the image is applied, because applying also recomputes derived
    // values. The old one is kept so that it can be put back if the campaign's records turn out to
    // be incomplete.
    int summaryNation = dm->myNation;
    dm->myNation = image.myNation;
    if (!SaveFile::applySlotImage(*this, image)) {
        dm->myNation = summaryNation;
        return false;
    }
    if (summaryNation != image.myNation)
        engine::logWarning("user data savedata: nation %d replaces %d", image.myNation, summaryNation);
    // The slot list shows what was loaded, also when it is the older file.
    SlotData* summary = dm->getSlotData(slotNumber);
    // After a load from the current file the summary is left alone. After a fallback it may
    // describe a later day than the one now loaded, so it is rebuilt from the campaign, and only
    // for a slot already marked as used.
    if (loaded.from == SaveStream::Generation::Previous && summary && summary->used) {
        // Starts from a copy, so summary fields not set below keep their values.
        SlotData fromFile = *summary;
        fromFile.nation = myNation;
        fromFile.ruledWorldCount = getRuledWorldCount();
        fromFile.gameDay = gameDay;
        fromFile.warFunds = warFunds;
        fromFile.orbs = orbs;
        fromFile.clearCount = clearCount;
        // The index file is written only if refreshSlotSummary returns true.
        if (dm->refreshSlotSummary(slotNumber, fromFile)) dm->writeSlotIndex();
    }
    engine::log("user data savedata load end");
    return true;
}
