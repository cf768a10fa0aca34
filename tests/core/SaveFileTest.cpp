/*
 * Tests the save files on disk from several sides: exact layout, round trip, damaged files,
 * interrupted writes and cloud copies. Campaigns are built in memory, saved through the game's
 * code and then read back as plain 32-bit values, partly with a separate decryption so that the
 * cipher is checked too. One large campaign with known contents serves as the base for the damage
 * cases, which change a single value at a fixed position. The current slot and nation are shared
 * state in the DataManager and have to be set before a campaign is made or the index is saved.
 */
#include <algorithm>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <openssl/evp.h>

#include <ostream>

#include <gtest/gtest.h>

#include "CoreFixture.h"
#include "SaveFixture.h"
#include "core/BuildSettings.h"
#include "core/CloudCopy.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/SaveFile.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/base/Log.h"

namespace core_test {
namespace {

namespace fs = std::filesystem;
using Values = std::vector<int>;

// Where each hero starts: the first castle of its route, hero 1 first.
constexpr int kFirstRouteCastle[40] = {7,  30, 11, 5,  30, 23, 32, 34, 28, 21, 21, 17, 12, 14,
                                       4,  25, 36, 2,  9,  2,  1,  1,  38, 34, 18, 6,  28, 15,
                                       19, 1,  9,  30, 20, 5,  8,  26, 2,  10, 13, 11};

// Gives the nation holding a castle at the start of a campaign, or 0 for a neutral one. Nations 1,
// 2 and 3 start with 5, 6 and 4 castles.
int firstOwner(int castleNo) {
    for (int no : {1, 2, 5, 6, 7})
        if (no == castleNo) return 1;
    for (int no : {19, 20, 21, 23, 24, 25})
        if (no == castleNo) return 2;
    for (int no : {36, 37, 40, 41})
        if (no == castleNo) return 3;
    return 0;
}

// Reads little-endian 32-bit values whatever the byte order of the machine. Up to three bytes left
// over at the end are dropped.
Values valuesOf(const Bytes& b) {
    Values v(b.size() / 4);
    for (size_t i = 0; i < v.size(); ++i) {
        uint32_t u = uint32_t{b[4 * i]} | uint32_t{b[4 * i + 1]} << 8 | uint32_t{b[4 * i + 2]} << 16 |
                     uint32_t{b[4 * i + 3]} << 24;
        v[i] = static_cast<int32_t>(u);
    }
    return v;
}

// The inverse of valuesOf. The shift works on an unsigned copy, so a negative number keeps its bit
// pattern: -1 becomes four bytes of 0xff.
Bytes bytesOf(const Values& v) {
    Bytes b;
    for (int x : v)
        for (int k = 0; k < 4; ++k) b.push_back(static_cast<unsigned char>(static_cast<uint32_t>(x) >> (8 * k)));
    return b;
}

// The file format decrypted without the game's cipher code: AES-256-ECB, no
// padding, key = the key text's first 8 characters and 24 zero bytes.
Bytes independentDecrypt(const Bytes& cipher) {
    unsigned char key[32] = {};
    std::memcpy(key, BuildSettings::saveKeyText(), 8);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    EVP_DecryptInit_ex(ctx, EVP_aes_256_ecb(), nullptr, key, nullptr);
    // The stream is filled up with zero bytes, not with the padding OpenSSL expects, so its final
    // step would reject or trim the data if padding stayed on.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    // OpenSSL may need up to one block more than the input as room for its output; the real length
    // is set from the two counts afterwards.
    Bytes out(cipher.size() + 16);
    int n = 0, tail = 0;
    EVP_DecryptUpdate(ctx, out.data(), &n, cipher.data(), static_cast<int>(cipher.size()));
    EVP_DecryptFinal_ex(ctx, out.data() + n, &tail);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<size_t>(n + tail));
    return out;
}

// Goes straight to the cipher and past the checks made by saveGame, so that values a normal save
// would refuse can be put into a file.
Bytes encryptPlain(const Values& v) {
    Bytes plain = bytesOf(v);
    return SaveStream::encrypt(plain.data(), plain.size());
}

// --- the rich campaign and where its values sit in the slot stream ------------------

// Formation 0 holds 2 units and formation 11 one; castle 0 a garrison of 2 and
// castle 40 of 1; 9 owned macros; 2 transports (2 heroes and none); 2
// engagements. The positions follow from that and the format.
namespace at {
// The header takes positions 0 to 10 and the 25 unlock flags take 11 to 35, which is why the
// heroes begin at 36.
constexpr int kNation = 0, kRankGrade = 4, kGameDay = 5, kSlot = 8, kClear = 9, kFlags = 11;
// Each hero takes five values, so 40 heroes fill 36 to 235 and formation 0 follows at 236.
constexpr int hero(int i) { return 36 + 5 * i; }                    // + 0 id, 1 nation, 2 castle, 3 route
// A unit takes 16 values: 4 of its own and 12 macros. Formation 0 is a count and two units, 33
// values, then come ten empty formations with one count each: 236 + 33 + 10 = 279.
constexpr int kForm0 = 236, kForm0Unit = 237, kForm11 = 279;       // unit + 0 class, 2 tileX, 3 tileY
// Formation 11 has its count at 279 and one unit up to 295, so the castles start at 296.
constexpr int kCastle0 = 296;                                       // + 3 tower, 5 layers, 13 levels
// Five castle values and 24 slot values come before the garrison count: 296 + 29 = 325.
constexpr int kGarrison0 = 325, kGarrison0Unit = 326;
// Castle 0 is longer because of its two garrison units: 326 + 2 * 16 = 358. The castles after it
// have no garrison and take 30 values each. The argument is the position in the list, one less
// than the castle number.
constexpr int castle(int k) { return k == 0 ? kCastle0 : 358 + 30 * (k - 1); }
// castle(40) is 358 + 30 * 39 = 1528, and its garrison count comes 29 values later.
constexpr int kGarrison40 = 1557;
// The unit in the last garrison ends at 1573. The macro count at 1574 is followed by nine macros,
// which puts the transport count at 1584.
constexpr int kMacros = 1574, kTransports = 1584, kTransport0 = 1585;  // + 1 from, 2 to, 4 heroes, 5 first id
// The first transport takes five values and two hero ids, 1585 to 1591. The second starts at 1592
// and has its hero count four values on, at 1596. Two engagements of two values each follow from
// 1598, so the second is at 1600 and the closing marker at 1602.
constexpr int kTransport1Heroes = 1596, kEngagements = 1597, kEngage1 = 1600, kEnd = 1602;
constexpr int kValues = 1603;
}  // namespace at

class SaveFileTest : public CoreTest {
protected:
    DataManager* dm() { return DataManager::getInstance(); }

    // Nation and slot are set first because the new campaign takes both from the DataManager. The
    // campaign returned is also the one getInstance hands out from then on.
    UserData* freshCampaign(int nation, int slot) {
        dm()->myNation = nation;
        dm()->currentSlot = slot;
        return UserData::getNewInit();
    }

    // Gives the units recognisable macros, so that swapped units or shifted positions show up in a
    // comparison. Seed 5 yields conditions 10151 to 10156, while the processes cycle through 20101
    // to 20104.
    static void fillUnit(UnitTempObj* u, int seed) {
        for (int i = 0; i < 6; ++i) {
            u->macroConditions[i] = 10101 + seed * 10 + i;
            u->macroProcesses[i] = 20101 + (seed + i) % 4;
        }
    }

    // A played campaign touching every part of the file, for nation 1.
    UserData* richCampaign(int slot) {
        UserData* u = freshCampaign(1, slot);
        u->warFunds = 123456;
        u->orbs = 789;
        u->rankPoints = 4321;
        u->rankGrade = 5;
        u->gameDay = 94;
        u->activePoint = 37;
        u->maxActivePoint = 120;
        u->clearCount = 0;
        u->monsterLevel = 77;  // stale on purpose: a load recomputes it
        for (int c : {3, 4, 5, 13}) u->unitOpenFlags[c - 1] = 1;

        HeroInfo* h3 = u->heroInfos[2];
        h3->nation = 1, h3->castleNo = 5, h3->routeIndex = 2, h3->standPoint = 250, h3->beerCount = 4;
        // Heroes 7 and 9 are the travelling ones, and the first transport below carries exactly
        // these two ids.
        u->heroInfos[6]->nation = 1, u->heroInfos[6]->castleNo = HeroInfo::kTravelling;
        u->heroInfos[8]->nation = 1, u->heroInfos[8]->castleNo = HeroInfo::kTravelling;
        u->heroInfos[11]->routeIndex = 1, u->heroInfos[11]->standPoint = 30;

        auto* a = new UnitTempObj(1, 420, 0, 0);
        auto* b = new UnitTempObj(5, 380, 2, 1);
        auto* c = new UnitTempObj(13, 300, 1, 2);
        fillUnit(a, 1), fillUnit(b, 2), fillUnit(c, 3);
        u->formations[0]->formUnits = {a, b};
        u->formations[11]->formUnits = {c};

        CastleObj* home = u->castles[0];
        home->ether = 7777, home->durability = 3500, home->towerLevel = 3, home->truceDays = 2;
        // The three arrays run in parallel, one entry for each building slot: slot 0 holds
        // building 1101 at level 10. The -1 among the days checks that a negative value survives
        // the file.
        int layers[8] = {1101, 2001, 3001, 0, 4001, 0, 0, 5001};
        int levels[8] = {10, 4, 2, 0, 7, 0, 0, 1};
        int days[8] = {0, -1, 2, 0, 0, 0, 0, 0};
        std::copy(layers, layers + 8, home->buildLayers);
        std::copy(levels, levels + 8, home->buildLevels);
        std::copy(days, days + 8, home->buildDays);
        // Column 23 would be refused in a formation, whose columns end at 2. A garrison stands on
        // a board of 26 columns and 12 rows.
        auto* g1 = new UnitTempObj(2, 250, 23, 0);
        auto* g2 = new UnitTempObj(3, 260, 24, 5);
        fillUnit(g1, 4), fillUnit(g2, 5);
        home->garrison = {g1, g2};
        // Castle 4 was neutral and castle 20 belonged to nation 2, so these two changes move the
        // castle counts to 6, 5 and 5.
        u->castles[3]->nation = 1;
        u->castles[19]->nation = 3;
        u->castles[40]->ether = 0;
        auto* g3 = new UnitTempObj(7, 111, 25, 11);
        fillUnit(g3, 6);
        u->castles[40]->garrison = {g3};

        // These are added to the six macros a new campaign owns, which makes the nine that the
        // positions above count on.
        u->battleMacros.insert(u->battleMacros.end(), {10412, 10203, 10701});
        u->transports.push_back(new TransportData{2, 0, 4, 900, {7, 9}});
        u->transports.push_back(new TransportData{1, 5, 6, 0, {}});
        u->engageEvents = {{8, 9}, {2, 20}};
        for (int& lv : u->unitLevels) lv = 99;  // stale: a load rebuilds the tables
        return u;
    }

    std::string slotPath(int n) { return FileOperation::getFilePath(n); }

    // Lists names only, so comparing two results shows files that were added, moved or left
    // behind, but not changed contents; those are compared separately.
    std::set<std::string> folder() {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(writablePath())) names.insert(e.path().filename().string());
        return names;
    }

    static Values stream(const UserData& u) { return valuesOf(SaveFile::buildSlotStream(u)); }

    // Saved and recomputed state together, to see that a failed load left it all.
    static Values snapshot(const UserData& u) {
        // Beer counts are not saved and the unit levels are rebuilt on loading, so the stream
        // alone would not show that a failed load had touched them.
        Values v = stream(u);
        v.insert(v.end(), {u.nationIndex, u.monsterLevel});
        v.insert(v.end(), std::begin(u.unitLevels), std::end(u.unitLevels));
        v.insert(v.end(), std::begin(u.nationCastleCount), std::end(u.nationCastleCount));
        for (const HeroInfo* h : u.heroInfos) v.push_back(h->beerCount);
        return v;
    }
};

// --- layouts ------------------------------------------------------------------------

TEST_F(SaveFileTest, NewCampaignIsWrittenAsTheDocumented1488Values) {
    UserData* u = freshCampaign(2, 3);
    ASSERT_TRUE(u->saveGame());

    // By position: nation 2 at 0, day 1 at 5, slot 3 at 8, no clear at 9 and monster level 1 at
    // 10.
    Values golden = {2, 7000, 1400, 0, 0, 1, 80, 80, 3, 0, 1};
    for (int c = 1; c <= 25; ++c) golden.push_back(c <= 2 ? 1 : 0);
    for (int id = 1; id <= 40; ++id) golden.insert(golden.end(), {id, 0, kFirstRouteCastle[id - 1], 0, 0});
    for (int f = 0; f < 12; ++f) golden.push_back(0);
    for (int no = 1; no <= 41; ++no) {
        golden.insert(golden.end(), {firstOwner(no), 5000, 3000, 0, 0});
        golden.insert(golden.end(), 25, 0);  // 24 slot values, no garrison
    }
    // Six owned macros, the first of them 0, then no transports, no engagements and the closing
    // marker.
    golden.insert(golden.end(), {6, 0, 10101, 10102, 10103, 10104, 10105, 0, 0, 2015});
    // 11 + 25 + 40 * 5 + 12 + 41 * 30 + 10 = 1488.
    ASSERT_EQ(golden.size(), 1488u);

    Bytes file = readFile(slotPath(3));
    // 1488 values are 5952 bytes, exactly 372 cipher blocks, so no filling is added and the
    // decrypted file can be compared whole.
    EXPECT_EQ(file.size(), 5952u);
    EXPECT_EQ(valuesOf(independentDecrypt(file)), golden);
    EXPECT_TRUE(engine::Log::contains("saveTempFile, path = " + slotPath(3)));
}

TEST_F(SaveFileTest, FreshIndexIs532PlainBytesStoredAs544) {
    dm();  // the first start writes the index
    Bytes file = readFile(slotPath(0));
    // 12 records of 11 values and a marker make 133 values or 532 bytes, which is rounded up to 34
    // blocks of 16.
    ASSERT_EQ(file.size(), 544u);
    Bytes plain = independentDecrypt(file);
    Values golden;
    for (int n = 1; n <= 12; ++n) {
        golden.push_back(n);
        golden.insert(golden.end(), 10, 0);
    }
    golden.push_back(2015);
    golden.insert(golden.end(), 3, 0);  // the cipher's 12 zero bytes
    EXPECT_EQ(valuesOf(plain), golden);
    EXPECT_TRUE(engine::Log::contains("dataListFile, path = " + slotPath(0)));
}

TEST_F(SaveFileTest, IndexRefreshesTheCurrentUsedSlotAndWritesUnusedOnesEmpty) {
    DataManager* d = dm();
    d->getSlotData(4)->used = true;
    SlotData* stale = d->getSlotData(9);  // unused, but with leftovers in memory
    stale->nation = 2, stale->gameDay = 40, stale->warFunds = 999;
    d->currentSlot = 4;
    d->myNation = 3;
    ASSERT_TRUE(d->saveSlotData(5, 9, 1234, 56, 2));

    Values v = valuesOf(independentDecrypt(readFile(slotPath(0))));
    ASSERT_EQ(v.size(), 136u);
    // The record of slot n starts at (n - 1) * 11, so slot 4 begins at 33 and slot 9 at 88. The
    // date stands third to fifth, and the nation comes from the DataManager, not from the call.
    EXPECT_EQ(Values(v.begin() + 33, v.begin() + 44), (Values{4, 1, 2017, 7, 14, 3, 5, 9, 1234, 56, 2}));
    EXPECT_EQ(Values(v.begin() + 88, v.begin() + 99), (Values{9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(v[132], 2015);

    // Read back on the next start: the summaries come back.
    DataManager* again = restartOn({2017, 7, 14});
    const SlotData* s = again->getSlotData(4);
    EXPECT_TRUE(s->used);
    EXPECT_EQ(s->nation, 3);
    EXPECT_EQ(s->ruledWorldCount, 5);
    EXPECT_EQ(s->gameDay, 9);
    EXPECT_EQ(s->warFunds, 1234);
    EXPECT_EQ(s->orbs, 56);
    EXPECT_EQ(s->clearCount, 2);
    // Folds the date into one number, so a single check covers year, month and day.
    EXPECT_EQ(s->saveYear * 10000 + s->saveMonth * 100 + s->saveDay, 20170714);
    EXPECT_FALSE(again->getSlotData(9)->used);
    EXPECT_TRUE(engine::Log::contains("Data manager slot data load end"));
}

TEST_F(SaveFileTest, IndexRecordCountsAsUsedOnlyForExactlyOne) {
    Values v;
    for (int n = 1; n <= 12; ++n) {
        v.push_back(n);
        v.insert(v.end(), 10, 0);
    }
    // Slot 3 has 2 where the used flag belongs. The record is still accepted and its other values
    // are read, but the slot counts as unused.
    Values rec3 = {3, 2, 2017, 1, 1, 2, 10, 5, 100, 10, 0};
    Values rec5 = {5, 1, 2017, 2, 3, 1, 4, 8, 70, 7, 1};
    std::copy(rec3.begin(), rec3.end(), v.begin() + 22);
    std::copy(rec5.begin(), rec5.end(), v.begin() + 44);
    v.push_back(2015);
    // The file has to be in place before the first dm() call below, because the index is read when
    // the DataManager starts.
    writeFile(writablePath() + "slotDataInfo.sav", encryptPlain(v));

    DataManager* d = dm();
    EXPECT_FALSE(d->getSlotData(3)->used);
    EXPECT_EQ(d->getSlotData(3)->warFunds, 100);
    EXPECT_TRUE(d->getSlotData(5)->used);
    EXPECT_EQ(d->getSlotData(5)->gameDay, 8);
}

// --- round trip -------------------------------------------------------------------------

TEST_F(SaveFileTest, RichCampaignComesBackEqualButForTheRecomputedFields) {
    UserData* rich = richCampaign(4);
    ASSERT_TRUE(rich->saveGame());
    Values written = stream(*rich);
    ASSERT_EQ(written.size(), size_t(at::kValues));
    // Replaces the stale 99s with real levels to compare against. The values are copied out before
    // the next campaign is made, as that one takes over as the current campaign.
    rich->reflashUnitLevelTable(false);
    Values richLevels(std::begin(rich->unitLevels), std::end(rich->unitLevels));

    UserData* loaded = freshCampaign(3, 4);  // another nation: the file decides
    // Clears the lines logged by the save, since the whole log is compared with the five lines of
    // a load.
    engine::Log::clear();
    ASSERT_TRUE(loaded->loadGame());
    std::vector<std::string> lines;
    for (const auto& line : engine::Log::lines()) lines.push_back(line.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"user data savedata load start", "write, path = " + slotPath(4),
                                               "user data savedata is local",
                                               "user data savedata: nation 1 replaces 3",
                                               "user data savedata load end"}));

    Values again = stream(*loaded);
    // Everything saved comes back; the stored monster level does not.
    written[10] = again[10];
    EXPECT_EQ(again, written);

    EXPECT_EQ(loaded->myNation, 1);
    EXPECT_EQ(dm()->myNation, 1) << "the rules read the nation there";
    EXPECT_EQ(loaded->nationIndex, 0);
    EXPECT_EQ(loaded->monsterLevel, 50) << "day 94, no clear, nation 1";
    EXPECT_EQ(Values(std::begin(loaded->unitLevels), std::end(loaded->unitLevels)), richLevels);
    EXPECT_GE(loaded->unitLevels[0], 11) << "the attack building of class 1 counts";
    // Neutral castles are not counted, so entry 0 stays 0 although many castles have no owner.
    EXPECT_EQ(loaded->nationCastleCount[0], 0);
    EXPECT_EQ(loaded->nationCastleCount[1], 6);
    EXPECT_EQ(loaded->nationCastleCount[2], 5);
    EXPECT_EQ(loaded->nationCastleCount[3], 5);
    EXPECT_EQ(loaded->heroInfos[2]->beerCount, 0) << "not saved";
    ASSERT_EQ(loaded->castles[0]->garrison.size(), 2u);
    EXPECT_EQ(loaded->castles[0]->garrison[1]->tileX, 24);
    // The second garrison unit was filled with seed 5, so its last condition is 10101 + 50 + 5.
    EXPECT_EQ(loaded->castles[0]->garrison[1]->macroConditions[5], 10156);
    ASSERT_EQ(loaded->transports.size(), 2u);
    EXPECT_EQ(loaded->transports[0]->heroIds, (std::vector<int>{7, 9}));
    EXPECT_EQ(loaded->engageEvents[1], (engageInfo{2, 20}));
    EXPECT_EQ(loaded->castles[5]->castleNo, 6) << "castle numbers are the position";
}

TEST_F(SaveFileTest, RichStreamHoldsItsValuesWhereTheRobustnessTableCorruptsThem) {
    // Guards the table below: each position names the value it means to hit.
    Values v = stream(*richCampaign(4));
    ASSERT_EQ(v.size(), size_t(at::kValues));
    EXPECT_EQ(v[at::kSlot], 4);
    EXPECT_EQ(v[at::hero(11)], 12);
    EXPECT_EQ(v[at::hero(11) + 3], 1);
    EXPECT_EQ(v[at::kForm0], 2);
    EXPECT_EQ(v[at::kForm0Unit], 1);
    EXPECT_EQ(v[at::kForm11], 1);
    EXPECT_EQ(v[at::kCastle0 + 3], 3);
    EXPECT_EQ(v[at::kCastle0 + 5], 1101);
    EXPECT_EQ(v[at::kGarrison0], 2);
    EXPECT_EQ(v[at::kGarrison0Unit + 2], 23);
    EXPECT_EQ(v[at::castle(3)], 1);
    EXPECT_EQ(v[at::kGarrison40], 1);
    EXPECT_EQ(v[at::kMacros], 9);
    EXPECT_EQ(v[at::kTransports], 2);
    EXPECT_EQ(v[at::kTransport0 + 5], 7);
    EXPECT_EQ(v[at::kTransport1Heroes], 0);
    EXPECT_EQ(v[at::kEngagements], 2);
    EXPECT_EQ(v[at::kEngage1 + 1], 20);
    EXPECT_EQ(v[at::kEnd], 2015);
}

// --- robustness -------------------------------------------------------------------------

struct BrokenFile {
    // Also used as the name of the test case, so it must be unique and hold only characters that
    // GoogleTest allows in test names.
    const char* name;
    bool index;  // the slot index, else slot 4's file
    // Either cut the stored file to this many bytes ...
    int cutTo = -1;
    // ... or set one plain value.
    int position = 0;
    // Used with the position only when cutTo is negative. A cut to 0 is a real case, the empty
    // file, so -1 stands for no cut.
    int value = 0;
};
// GoogleTest finds this by argument type and prints the case name; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const BrokenFile& c, std::ostream* os) { *os << c.name; }

// A cut to 6400 bytes leaves values 0 to 1599, so the second engagement is gone, while 6404 bytes
// are not even whole blocks. An engagement count of 3 is within the limit of 41, but just two
// pairs are stored. In the index, position 55 + 5 is the nation of slot 6, the slot the test marks
// as used. A new case needs a position from the list above, or 11 values for each index record.
const BrokenFile kBroken[] = {
    // slot file cut short
    {"SlotEmpty", false, 0},
    {"SlotLessThanABlock", false, 15},
    {"SlotOneBlock", false, 16},
    {"SlotHeaderOnly", false, 44},
    {"SlotInTheHeroes", false, 1000},
    {"SlotInTheFormations", false, 1400},
    {"SlotInTheCastles", false, 6000},
    {"SlotInTheLastEngagement", false, 6400},
    {"SlotMidValueWithCipherTail", false, 6404},
    // counts
    {"FormationCountAboveNine", false, -1, at::kForm0, 10},
    {"FormationCountNegative", false, -1, at::kForm0, -1},
    {"GarrisonCountAboveTheBoard", false, -1, at::kGarrison0, 26 * 12 + 1},
    {"GarrisonCountHuge", false, -1, at::kGarrison40, INT_MAX},
    {"MacroCountBeyondTheStream", false, -1, at::kMacros, 100000},
    {"MacroCountNegative", false, -1, at::kMacros, INT_MIN},
    {"TransportCountHuge", false, -1, at::kTransports, INT_MAX},
    {"TransportHeroCountAbove40", false, -1, at::kTransport0 + 4, 41},
    {"EngagementCountAbove41", false, -1, at::kEngagements, 42},
    {"EngagementCountBeyondTheStream", false, -1, at::kEngagements, 3},
    // indexes and ranges
    {"NationZero", false, -1, at::kNation, 0},
    {"NationFour", false, -1, at::kNation, 4},
    {"RankGradeAbove18", false, -1, at::kRankGrade, 19},
    {"GameDayZero", false, -1, at::kGameDay, 0},
    {"ClearCountNegative", false, -1, at::kClear, -1},
    {"UnlockFlagTwo", false, -1, at::kFlags + 3, 2},
    {"HeroIdOutOfOrder", false, -1, at::hero(0), 2},
    {"HeroIdAbove40", false, -1, at::hero(39), 41},
    {"HeroNationFour", false, -1, at::hero(5) + 1, 4},
    {"HeroCastleAbove41", false, -1, at::hero(5) + 2, 42},
    {"HeroCastleZero", false, -1, at::hero(5) + 2, 0},
    {"HeroRouteIndexPastItsRoute", false, -1, at::hero(11) + 3, 6},
    {"HeroRouteIndexNegative", false, -1, at::hero(11) + 3, -1},
    {"FormationClassZero", false, -1, at::kForm0Unit, 0},
    {"FormationClassMonster", false, -1, at::kForm0Unit, 51},
    {"FormationTileColumnThree", false, -1, at::kForm0Unit + 2, 3},
    {"FormationTileRowNegative", false, -1, at::kForm0Unit + 3, -1},
    {"CastleNationFour", false, -1, at::castle(7), 4},
    {"CastleTowerLevelAbove24", false, -1, at::kCastle0 + 3, 25},
    {"BuildingIdUnknown", false, -1, at::kCastle0 + 5, 1110},
    {"BuildingIdAbove2000Unknown", false, -1, at::kCastle0 + 6, 2500},
    {"BuildingLevelAbove30", false, -1, at::kCastle0 + 13, 31},
    {"GarrisonClassUnknown", false, -1, at::kGarrison0Unit, 94},
    {"GarrisonTileColumn26", false, -1, at::kGarrison0Unit + 2, 26},
    {"GarrisonTileRow12", false, -1, at::kGarrison0Unit + 3, 12},
    {"TransportFromCastle41", false, -1, at::kTransport0 + 1, 41},
    {"TransportToCastleNegative", false, -1, at::kTransport0 + 2, -1},
    {"TransportHeroIdZero", false, -1, at::kTransport0 + 5, 0},
    {"TransportHeroId41", false, -1, at::kTransport0 + 6, 41},
    {"EngagementTarget41", false, -1, at::kEngage1, 41},
    {"EngagementAttackerNegative", false, -1, at::kEngage1 + 1, -99},
    // another slot's file
    {"StoredSlotNumberOfAnotherSlot", false, -1, at::kSlot, 5},
    {"StoredSlotNumberZero", false, -1, at::kSlot, 0},
    // the slot index
    {"IndexEmpty", true, 0},
    {"IndexLessThanABlock", true, 15},
    {"IndexCutInRecordTwelve", true, 520},
    {"IndexSlotNumberOutOfOrder", true, -1, 0, 2},
    {"IndexSlotNumberZero", true, -1, 77, 0},
    {"IndexUsedSlotWithoutNation", true, -1, 55 + 5, 0},
    {"IndexNationFour", true, -1, 5, 4},
    {"IndexRuledCastlesAbove41", true, -1, 66 + 6, 42},
    {"IndexClearCountNegative", true, -1, 10, -1},
};

class BrokenFileTest : public SaveFileTest, public ::testing::WithParamInterface<BrokenFile> {};

// Stores one damaged file, tries to load it and checks three things: the load is refused, the
// damaged bytes survive under the name with .bad, and nothing else in memory or in the folder has
// changed.
TEST_P(BrokenFileTest, FailsToLoadKeepsTheBytesAsideAndChangesNothingElse) {
    const BrokenFile& c = GetParam();
    expectErrorLog(c.index ? "Data manager slot data rejected" : "user data savedata rejected");

    // A good slot 4 and a good index with slot 6 used, both on disk.
    UserData* rich = richCampaign(4);
    ASSERT_TRUE(rich->saveGame());
    // Slot 6 is marked as used but gets no campaign file. The index cases need a used record to
    // damage, and the rebuild later has to drop this slot.
    dm()->getSlotData(6)->used = true;
    dm()->currentSlot = 6;
    ASSERT_TRUE(dm()->saveSlotData(3, 12, 500, 60, 0));
    int file = c.index ? 0 : 4;
    std::string path = slotPath(file);

    Bytes broken;
    if (c.cutTo >= 0) {
        broken = readFile(path);
        broken.resize(static_cast<size_t>(c.cutTo));
    } else {
        Values v = valuesOf(SaveStream::decrypt(readFile(path).data(), readFile(path).size()));
        // Stops the test before a wrong position could write outside the vector.
        ASSERT_LT(size_t(c.position), v.size());
        v[static_cast<size_t>(c.position)] = c.value;
        broken = encryptPlain(v);
    }
    writeFile(path, broken);
    // The index's previous generation is broken too: neither loads.
    if (c.index) writeFile(path + ".prev", broken);
    // Taken after the damaged files are written, so the comparison at the end sees only what the
    // load itself did.
    std::set<std::string> before = folder();

    if (!c.index) {
        // The campaign in memory, as it stands, must survive the failed load.
        UserData* current = freshCampaign(2, 4);
        // Values that differ from the file on disk, so a load that copied some of it before
        // failing would show in the snapshot.
        current->warFunds = 4242;
        current->heroInfos[0]->beerCount = 3;
        Values kept = snapshot(*current);
        Bytes indexBytes = readFile(slotPath(0));

        EXPECT_FALSE(current->loadGame());
        EXPECT_EQ(snapshot(*current), kept);
        EXPECT_EQ(readFile(slotPath(0)), indexBytes);
    } else {
        // A start that finds no usable index rebuilds it from the slot files:
        // only slot 4 has one.
        DataManager* again = restartOn({2017, 7, 15});
        // Slot 6 was used in the old index, yet without a campaign file it comes back as unused.
        for (int n = 1; n <= 12; ++n) EXPECT_EQ(again->getSlotData(n)->used, n == 4) << n;
        EXPECT_EQ(readFile(path).size(), 544u) << "a rebuilt index replaces it";
        EXPECT_FALSE(again->dailyBonusPending);
    }

    std::set<std::string> expected = before;
    std::string name = fs::path(path).filename().string();
    // A refused slot file is moved away and leaves no file under its name. The index keeps its
    // name in the list, because the rebuilt one is written there.
    if (!c.index) expected.erase(name);
    expected.insert(name + ".bad");
    if (c.index) {
        expected.erase(name + ".prev");
        expected.insert(name + ".prev.bad");
        EXPECT_EQ(readFile(path + ".prev.bad"), broken);
    }
    EXPECT_EQ(folder(), expected) << "only the broken files moved, nothing else written";
    EXPECT_EQ(readFile(path + ".bad"), broken);
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenFileTest, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

// When the current slot cannot be read, getInstance starts a new campaign and writes it to the
// same path, so the unreadable file has to be moved aside first or its bytes would be lost.
TEST_F(SaveFileTest, GetInstanceKeepsAnUnreadableSlotAsideBeforeWritingTheNewCampaign) {
    expectErrorLog("user data savedata rejected");
    dm()->currentSlot = 2;
    dm()->myNation = 3;
    std::string path = slotPath(2);
    Bytes older = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    writeFile(path + ".bad", older);
    // Has exactly the length of a new campaign's file, so it is the contents and not the size that
    // get it refused.
    Bytes broken(5952, 0x5a);
    writeFile(path, broken);

    // Drops the current campaign, so that the next getInstance has to go to the file of slot 2.
    UserData::releaseInstance();
    UserData* u = UserData::getInstance();
    EXPECT_EQ(u->myNation, 3);
    EXPECT_EQ(readFile(path + ".bad"), broken) << "the newer broken file replaces the older one";
    Values fresh = valuesOf(SaveStream::decrypt(readFile(path).data(), readFile(path).size()));
    ASSERT_EQ(fresh.size(), 1488u);
    // Position 0 is the nation and position 8 the slot, which shows that the file now holds the
    // new campaign.
    EXPECT_EQ(fresh[0], 3);
    EXPECT_EQ(fresh[8], 2);

    // A slot without a file is simply written; nothing is moved.
    UserData::releaseInstance();
    dm()->currentSlot = 7;
    UserData::getInstance();
    EXPECT_TRUE(fs::exists(slotPath(7)));
    EXPECT_FALSE(fs::exists(slotPath(7) + ".bad"));
}

// --- interrupted writes -------------------------------------------------------------------

struct Interrupted {
    const char* name;
    bool index;
    SaveStream::Fault fault;
};
void PrintTo(const Interrupted& c, std::ostream* os) { *os << c.name; }

// Each entry stops a write at a different stage. In each case the old file must still be there
// unchanged, even when the new contents were complete and just the rename failed.
const Interrupted kInterrupted[] = {
    {"SlotOpen", false, SaveStream::Fault::Open},     {"SlotWrite", false, SaveStream::Fault::Write},
    {"SlotSync", false, SaveStream::Fault::Sync},     {"SlotRename", false, SaveStream::Fault::Rename},
    {"IndexWrite", true, SaveStream::Fault::Write},   {"IndexRename", true, SaveStream::Fault::Rename},
};

class InterruptedWriteTest : public SaveFileTest, public ::testing::WithParamInterface<Interrupted> {};

TEST_P(InterruptedWriteTest, LeavesTheOldFileWholeAndLoadable) {
    const Interrupted& c = GetParam();
    expectErrorLog("can not create file");
    UserData* u = freshCampaign(1, 5);
    u->warFunds = 1000;
    // Twice, so both generations are there before the fault.
    ASSERT_TRUE(u->saveGame());
    ASSERT_TRUE(u->saveGame());
    dm()->getSlotData(5)->used = true;
    dm()->currentSlot = 5;
    ASSERT_TRUE(dm()->saveSlotData(5, 1, 1000, 3000, 0));
    std::string path = slotPath(c.index ? 0 : 5);
    Bytes old = readFile(path);
    std::set<std::string> files = folder();

    u->warFunds = 2000;
    // Armed directly before the save under test, because the fault hits the next write, whichever
    // file that is.
    SaveStream::failNextWriteForTests(c.fault);
    bool saved = c.index ? dm()->saveSlotData(5, 1, 2000, 3000, 0) : u->saveGame();
    EXPECT_FALSE(saved);
    EXPECT_TRUE(engine::Log::contains("can not create file " + path));
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(folder(), files) << "no temporary file left behind";

    if (c.index) {
        // A restart reads the index from disk again, so 1000 shows that the failed write of 2000
        // did not get through.
        EXPECT_EQ(restartOn({2017, 7, 14})->getSlotData(5)->warFunds, 1000);
    } else {
        UserData* back = freshCampaign(1, 5);
        ASSERT_TRUE(back->loadGame());
        EXPECT_EQ(back->warFunds, 1000);
        // The fault was one write only: the next save goes through.
        back->warFunds = 3000;
        EXPECT_TRUE(back->saveGame());
        EXPECT_TRUE(freshCampaign(1, 5)->loadGame());
        // Read through getInstance, because the campaign made in the line above was not kept in a
        // variable.
        EXPECT_EQ(UserData::getInstance()->warFunds, 3000);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, InterruptedWriteTest, ::testing::ValuesIn(kInterrupted),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SaveFileTest, ACampaignOutOfRangeInMemoryIsNotWrittenOverTheLastGoodSave) {
    expectErrorLog("user data savedata rejected");
    expectErrorLog("can not create file");
    UserData* u = freshCampaign(1, 8);
    ASSERT_TRUE(u->saveGame());
    Bytes good = readFile(slotPath(8));
    // Ten units are one more than a formation may hold. A file with them would be refused on
    // loading, so the save has to fail before it replaces the good one.
    for (int i = 0; i < 10; ++i) u->formations[0]->formUnits.push_back(new UnitTempObj(1, 10, 0, 0));
    EXPECT_FALSE(u->saveGame());
    EXPECT_EQ(readFile(slotPath(8)), good);
}

// --- cloud copies -----------------------------------------------------------------------

TEST_F(SaveFileTest, CloudExportThenImportGivesEachOfTheThirteenFilesByteForByte) {
    SaveBytes missing;
    // No campaign has been saved in slot 9 at this point, so there is nothing to export.
    EXPECT_FALSE(CloudCopy::exportFile(9, missing));
    for (int n = 1; n <= 12; ++n) {
        // Odd slots get a new campaign and even slots the rich one, so both short and long files
        // are copied. The nation varies with the slot: slot 1 gets 2, slot 3 gets 1 and slot 5
        // gets 3.
        UserData* u = n % 2 ? freshCampaign(1 + n % 3, n) : richCampaign(n);
        ASSERT_TRUE(u->saveGame());
        dm()->getSlotData(n)->used = true;
        dm()->currentSlot = n;
        dm()->myNation = u->myNation;
        ASSERT_TRUE(dm()->saveSlotData(u->getRuledWorldCount(), u->gameDay, u->warFunds, u->orbs, 0));
    }
    // Number 0 is the index and 1 to 12 are the campaign slots.
    for (int n = 0; n < 13; ++n) {
        SCOPED_TRACE(n);
        std::string path = slotPath(n);
        Bytes before = readFile(path);
        SaveBytes plain;
        ASSERT_TRUE(CloudCopy::exportFile(n, plain));
        EXPECT_EQ(plain.size(), before.size()) << "decrypted whole, padding included";
        // With the file gone, the comparison below can pass only if the import has written it
        // again.
        fs::remove(path);
        ASSERT_TRUE(CloudCopy::importFile(n, plain.data(), plain.size()));
        EXPECT_EQ(readFile(path), before);
    }
}

TEST_F(SaveFileTest, CloudImportRefusesBytesThatAreNotThatFile) {
    expectErrorLog("cloud copy of file");
    expectErrorLog("savedata rejected");
    expectErrorLog("slot data rejected");
    ASSERT_TRUE(freshCampaign(1, 3)->saveGame());
    ASSERT_TRUE(freshCampaign(1, 4)->saveGame());
    Bytes local4 = readFile(slotPath(4));
    Bytes localIndex = readFile(slotPath(0));

    SaveBytes slot3;
    ASSERT_TRUE(CloudCopy::exportFile(3, slot3));
    // The campaign is valid in itself, but it stores slot number 3 at position 8, which does not
    // fit the file for slot 4.
    EXPECT_FALSE(CloudCopy::importFile(4, slot3.data(), slot3.size())) << "slot 3's campaign";
    EXPECT_FALSE(CloudCopy::importFile(0, slot3.data(), slot3.size())) << "no index";
    // Read as values, each one is 0x11111111, far outside the nations 1 to 3.
    Bytes noise(200, 0x11);
    EXPECT_FALSE(CloudCopy::importFile(4, noise.data(), noise.size()));
    // Both files were read before the refused imports, so equal bytes show that none of them was
    // written even in part.
    EXPECT_EQ(readFile(slotPath(4)), local4);
    EXPECT_EQ(readFile(slotPath(0)), localIndex);
}

// --- paths --------------------------------------------------------------------------------

TEST_F(SaveFileTest, FilePathsLieInTheWritableFolder) {
    expectErrorLog("getFilePath");
    EXPECT_EQ(FileOperation::getFilePath(0), writablePath() + "slotDataInfo.sav");
    EXPECT_EQ(FileOperation::getFilePath(1), writablePath() + "saveData01.sav");
    EXPECT_EQ(FileOperation::getFilePath(12), writablePath() + "saveData12.sav");
    // Numbers outside 0 to 12 give an empty path and an error in the log, so a caller has to check
    // for the empty string before using it.
    EXPECT_EQ(FileOperation::getFilePath(-1), "");
    EXPECT_EQ(FileOperation::getFilePath(13), "");
}

}  // namespace
}  // namespace core_test
