#pragma once

#include <array>
#include <vector>

#include "core/DataManager.h"
#include "core/EngageInfo.h"
#include "core/HeroInfo.h"
#include "core/SaveStream.h"
#include "core/SlotData.h"
#include "core/TransportData.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"

class UserData;

// The two plain stream formats of the save files, apart from any file.
// Readers fill a separate image and check every count and index, so a
// campaign or slot list is only touched once a whole stream is known good.
namespace SaveFile {

constexpr int kSlotCount = DataManager::kSlotCount;
constexpr int kCastleCount = UserData::kCastleCount;
constexpr int kHeroCount = UserData::kHeroCount;
constexpr int kFormationCount = UserData::kFormationCount;
constexpr int kClassCount = UserData::kClassCount;
constexpr int kIndexValuesPerSlot = 11;
constexpr int kUnitValues = 16;
// The last value of both streams; never checked on reading.
constexpr int saveEndMarker = 2015;

// A formation board is 3 x 3 tiles, one unit per tile.
constexpr int kMaxFormationUnits = 9;
constexpr int kFormationTiles = 3;
// Defenders stand on the tower rows and castle columns of the 26 x 12 board.
// The cap only guards against absurd counts (each unit must also fit in the
// rest of the file): it is the whole board, so that a battle that leaves
// several units on one tile never makes a campaign unsavable.
constexpr int kMaxGarrisonUnits = 26 * 12;
constexpr int kBoardColumns = 26;
constexpr int kBoardRows = 12;
// At most one pending attack per target castle.
constexpr int kMaxEngagements = kCastleCount;
// Far beyond any campaign, small enough that the rules' arithmetic on it
// (the monster level cap, the clear bonus) cannot overflow.
constexpr int kMaxClearCount = 1000000;
// The longest hero route has 6 castles.
constexpr int kMaxRouteIndex = 5;
constexpr int kMaxRankGrade = 18;
constexpr int kMaxBuildLevel = 30;
constexpr int kMaxTowerLevel = 24;

struct CastleImage {
    int nation = 0;
    int ether = 0;
    int durability = 0;
    int towerLevel = 0;
    int truceDays = 0;
    int buildLayers[8] = {};
    int buildLevels[8] = {};
    int buildDays[8] = {};
    std::vector<UnitTempObj> garrison;
};

// Everything a slot file holds, in file order.
struct SlotImage {
    int myNation = 0;
    int warFunds = 0;
    int orbs = 0;
    int rankPoints = 0;
    int rankGrade = 0;
    int gameDay = 0;
    int activePoint = 0;
    int maxActivePoint = 0;
    int slotNumber = 0;
    int clearCount = 0;
    int monsterLevel = 0;
    int unitOpenFlags[kClassCount] = {};
    std::array<HeroInfo, kHeroCount> heroes{};  // beerCount unused
    std::array<std::vector<UnitTempObj>, kFormationCount> formations;
    std::array<CastleImage, kCastleCount> castles;
    std::vector<int> battleMacros;
    std::vector<TransportData> transports;
    std::vector<engageInfo> engageEvents;
};

// Plain slot stream of a campaign.
SaveBytes buildSlotStream(const UserData& user);
// Reads a plain slot stream (trailing bytes, such as the cipher's padding,
// are ignored). False, with an error line, when the stream is short, holds a
// value out of range, or belongs to a slot other than expectedSlot.
bool parseSlotStream(const unsigned char* data, size_t size, int expectedSlot, SlotImage& out);
// Overwrites the saved fields of user with the image (user must hold 41
// castles, 40 heroes and 12 boards), then recomputes what the file does not
// carry. False, with nothing changed, when user lacks those records.
bool applySlotImage(UserData& user, const SlotImage& image);

// Reads slot n's file for loading, falling back to its previous generation
// (see SaveStream::loadGenerations); the image is filled from the file taken.
SaveStream::LoadResult readSlotFile(int slot, SlotImage& out, bool quietWhenMissing = false);

// Plain index stream of the twelve summaries (slot n at n - 1; a missing
// entry is written as unused).
SaveBytes buildIndexStream(const std::vector<SlotData*>& slots);
// Reads a plain index stream into out. False, with an error line, when the
// stream is short or a record is out of range (its slot number included).
bool parseIndexStream(const unsigned char* data, size_t size, std::array<SlotData, kSlotCount>& out);

}  // namespace SaveFile
