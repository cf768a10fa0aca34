/*
 * Runs the end-of-day rules of a campaign against scripted random draws, from single steps such as
 * attacks, building, declarations and transports up to the whole day and a year of play. A case
 * typically starts a new campaign, overwrites owners, ether and building slots, scripts the draws,
 * calls one step on UserData, then compares the resulting state and the recorded draw bounds.
 * Setup comes before the script call, because that call also clears the recorded draws. The
 * generator is shared by the process, so a missing, extra or reordered draw in the engine shows up
 * as a failure even when the final state looks right.
 */
#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "EndOfDayFixture.h"
#include "core/CastleMap.h"
#include "core/HeroTable.h"
#include "core/SaveFile.h"
#include "core/UnitTempObj.h"
#include "core/UserData.h"

namespace endofday_test {
namespace {

// Level 0 in the market pair of an EconomyCase; IncomeAndEther then skips fillSlot and leaves that
// slot as the new campaign made it.
constexpr int kNoMarket = 0;

// Castles are numbered from 1, but engageEvents, transports and castleAlarmTexts use positions
// from 0. HeroInfo::castleNo and the fixture's castle() take the number itself, so mixing the two
// forms is off by one castle.
int indexOf(int castleNo) { return castleNo - 1; }

// Direction matters: hasEvent(ud, 26, 27) is true only if castle 27 attacks castle 26, not the
// other way round.
bool hasEvent(const UserData& ud, int targetNo, int attackerNo) {
    for (const engageInfo& e : ud.engageEvents)
        if (e.targetIndex == indexOf(targetNo) && e.attackerIndex == indexOf(attackerNo)) return true;
    return false;
}

// A days value of 0 means no work is pending in the slot. Positive values and -1 are timers that
// the castle's day step acts on, as BuildTimersFinishBuildingsAndTheDayUsesTheNewLevels shows.
void fillSlot(CastleObj& c, int slot, int layer, int level, int days = 0) {
    c.buildLayers[slot] = layer;
    c.buildLevels[slot] = level;
    c.buildDays[slot] = days;
}

// Slot 7 at level 30 marks a castle as fully built: its owner builds nothing.
void markFullyBuilt(CastleObj& c) { fillSlot(c, 7, BuildingPub, 30); }

// ---------------------------------------------------------------------------
// Pending attacks on the player's castles

struct PlayerCastleFallsCase {
    // Becomes the last part of the test's name through the lambda at INSTANTIATE_TEST_SUITE_P.
    // GoogleTest needs such names to be unique within the suite and free of spaces and
    // punctuation.
    const char* name;
    std::vector<int> keptCastles;  // the player's castles besides the one that falls
    // One value per escaping hero, used as an index into keptCastles. With {1, 2, 5} and draws {2,
    // 0}, hero 21 goes to castle 5 and hero 26 to castle 1. It stays empty with one castle or
    // none, as there is nothing to choose.
    std::vector<double> escapeDraws;
    int hero21At;
    int hero26At;
};
// GoogleTest finds this overload by the argument's namespace and prints the case name in failures;
// without it the struct would appear as raw bytes. The same holds for the other PrintTo functions.
void PrintTo(const PlayerCastleFallsCase& c, std::ostream* os) { *os << c.name; }

class PlayerCastleAttack : public EndOfDayTest {
protected:
    // Castle 6 of nation 1's player, attacked from castle 10 of nation 2, with
    // heroes 21 and 26 inside and hero 30 elsewhere.
    UserData& setUpAttack(const std::vector<int>& kept) {
        UserData& ud = newCampaign(1);
        // All five go neutral first and the chosen ones are handed back afterwards, so the
        // player's castles are exactly 6 plus the kept ones. The escape draw's upper bound depends
        // on that count.
        setOwner(ud, {1, 2, 5, 6, 7}, NationNeutral);
        castle(ud, 6).nation = 1;
        for (int no : kept) castle(ud, no).nation = 1;
        castle(ud, 10).nation = 2;
        // The attacker holds 8000 of a total of 12000. No capture draw is scripted for an attack
        // on the player: the castle falls outright and only the three loss factors are drawn.
        castle(ud, 10).ether = 8000;

        CastleObj& t = castle(ud, 6);
        t.ether = 4000;
        // Neither at the maximum nor equal to it after the reset, so the expected 750 can only
        // come from the reset castle: 0.25 of 2500 would be 625.
        t.durability = 2500;
        // The timer of 2 is there to show that a capture clears layers and levels but leaves the
        // day counters alone.
        fillSlot(t, 0, BuildingEther, 5, 2);
        fillSlot(t, 1, BuildingDefense, 3);
        t.garrison.push_back(new UnitTempObj(1, 100, 3, 4, nullptr, nullptr));
        t.garrison.push_back(new UnitTempObj(2, 100, 5, 4, nullptr, nullptr));

        placeHero(ud, 21, 6, 1);
        placeHero(ud, 26, 6, 1);
        // Hero 30 waits in the first kept castle, where the capture must not move it. With no kept
        // castle it is inside castle 6 too, and stays there like the others.
        placeHero(ud, 30, kept.empty() ? 6 : kept.front(), 1);
        // The target comes first and the attacker second, both as indices.
        ud.engageEvents = {engageInfo{indexOf(6), indexOf(10)}};
        return ud;
    }
};

class PlayerCastleFalls : public PlayerCastleAttack, public ::testing::WithParamInterface<PlayerCastleFallsCase> {};

TEST_P(PlayerCastleFalls, ToTheAttackerWithItsHeroesSentAway) {
    const PlayerCastleFallsCase& c = GetParam();
    UserData& ud = setUpAttack(c.keptCastles);
    // In order: the factor for the walls, for the attacker's ether and for the target's ether.
    // They give 3000 x 0.25 = 750, 8000 x 0.5 = 4000 and 4000 x 0.25 = 1000. The escape draws
    // follow, so the heroes leave after the losses are settled.
    std::vector<double> draws = {0.25, 0.5, 0.25};
    draws.insert(draws.end(), c.escapeDraws.begin(), c.escapeDraws.end());
    script(draws);

    ud.resolveEngageEvents();

    const CastleObj& t = castle(ud, 6);
    EXPECT_EQ(t.nation, 2);
    EXPECT_EQ(t.truceDays, 3);
    for (int s = 0; s < CastleObj::kSlots; ++s) {
        EXPECT_EQ(t.buildLayers[s], 0) << "slot " << s;
        EXPECT_EQ(t.buildLevels[s], 0) << "slot " << s;
    }
    EXPECT_EQ(t.buildDays[0], 2) << "day counters survive the change of owner";
    EXPECT_TRUE(t.garrison.empty());
    EXPECT_EQ(t.durability, 750) << "30 % x 0.25 of the reset castle's 3000";
    EXPECT_EQ(castle(ud, 10).ether, 4000);
    EXPECT_EQ(t.ether, 1000);
    EXPECT_EQ(ud.getHeroInfo(21)->castleNo, c.hero21At);
    EXPECT_EQ(ud.getHeroInfo(26)->castleNo, c.hero26At);
    EXPECT_EQ(ud.getHeroInfo(30)->castleNo, c.keptCastles.empty() ? 6 : c.keptCastles.front());
    EXPECT_TRUE(ud.engageEvents.empty());

    // real() goes through float because the engine passes single-precision bounds; a plain double
    // 0.1 would not compare equal. Each escape draw covers the indices of the kept castles, 0 to 2
    // for three of them.
    std::vector<Bounds> expected = {real(0.1f, 0.3f), real(0.1f, 0.6f), real(0.1f, 0.3f)};
    for (size_t i = 0; i < c.escapeDraws.size(); ++i)
        expected.push_back(whole(0, static_cast<int>(c.keptCastles.size()) - 1));
    EXPECT_EQ(drawBounds(), expected);
    // Values left over would mean that the engine took fewer draws than the case expects; too many
    // draws are reported by the fixture's failure hook.
    EXPECT_EQ(scriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfDay, PlayerCastleFalls,
    ::testing::Values(PlayerCastleFallsCase{"threeOtherCastles", {1, 2, 5}, {2, 0}, 5, 1},
                      PlayerCastleFallsCase{"oneOtherCastle", {2}, {}, 2, 2},
                      PlayerCastleFallsCase{"noOtherCastle", {}, {}, 6, 6}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PlayerCastleAttack, AfterTheWholeDayTheTruceHasRunOneDayAndTheWallsAreRepaired) {
    // The castle is captured with a truce of 3 and 750 durability; the same
    // day's truce and repair steps run after the capture.
    UserData& ud = setUpAttack({1, 2, 5});
    // Five values settle the attack: three factors, then the escapes of heroes 21 and 26. The rest
    // of the day covers the whole map and takes its draws from seed 11, so it stays repeatable
    // without being scripted.
    scriptThenSeeded({0.25, 0.5, 0.25, 2, 0}, 11);

    ud.nextDayProcessEvent();

    const std::vector<Bounds> first = {real(0.1f, 0.3f), real(0.1f, 0.6f), real(0.1f, 0.3f), whole(0, 2),
                                       whole(0, 2)};
    std::vector<Bounds> drawn = drawBounds();
    // Stops here if fewer than five draws were made, since begin() + 5 below would run past the
    // end.
    ASSERT_GE(drawn.size(), first.size());
    EXPECT_EQ(std::vector<Bounds>(drawn.begin(), drawn.begin() + 5), first) << "the attack is settled first";

    const CastleObj& t = castle(ud, 6);
    EXPECT_EQ(t.nation, 2);
    // The capture sets 3 and the castle's own day step then takes one off.
    EXPECT_EQ(t.truceDays, 2);
    // Nation 2 may have built defence there today, which raises the repair too.
    EXPECT_GE(t.durability, 750 + 300);
    // The repair is 10 % of the maximum plus a draw of up to 15 %, hence at least 300 of 3000 and
    // at most a quarter. The upper limit uses the maximum at the end of the day, which includes
    // any defence built since the capture.
    EXPECT_LE(t.durability, 750 + static_cast<int>(static_cast<float>(t.getMaxDurability()) * 0.25f));
    EXPECT_EQ(ud.getHeroInfo(21)->castleNo, 5);
    EXPECT_EQ(ud.getHeroInfo(26)->castleNo, 1);
}

// ---------------------------------------------------------------------------
// Attacks between castles the player does not own

struct NationAttackCase {
    const char* name;
    std::vector<int> nation2Keeps;  // nation 2's castles besides the attacker
    // The n in the formula counts the attacker too. Seven castles give 0.45 x 10001 = 4500, three
    // give 0.35 and 3500, one gives 0.15 and 1500, so a nation with fewer castles draws lower and
    // captures more easily.
    int drawTop;                    // int(total x (0.45 - 0.1 x (4 - min(n, 4))))
    // The capture draw, compared with the attacker's ether of 1000.
    double r;
    bool captured;
};
void PrintTo(const NationAttackCase& c, std::ostream* os) { *os << c.name; }

class NationAttacker : public EndOfDayTest, public ::testing::WithParamInterface<NationAttackCase> {};

// Castle 10 of nation 2 attacks neutral castle 9. The capture draw must be strictly below the
// attacker's ether: 999 against 1000 captures, 1000 does not. Four factor draws follow in either
// case, two for the walls and two for the ether left on both sides.
TEST_P(NationAttacker, CapturesOnlyWhenTheDrawIsBelowItsEther) {
    const NationAttackCase& c = GetParam();
    UserData& ud = newCampaign(1);
    // Takes these castles away from their owners so that nation 2 holds just the attacker and
    // nation2Keeps; the draw's upper bound depends on that number.
    setOwner(ud, {19, 20, 21, 23, 24, 25}, NationNeutral);
    for (int no : c.nation2Keeps) castle(ud, no).nation = 2;
    castle(ud, 10).nation = 2;
    castle(ud, 10).ether = 1000;
    CastleObj& t = castle(ud, 9);
    t.ether = 9001;
    fillSlot(t, 0, BuildingEther, 4);
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}};
    // total 10001, a / total < 0.8, so F = 0.2
    script({c.r, 0.125, 0.1875, 0.125, 0.125});

    ud.resolveEngageEvents();

    EXPECT_EQ(t.nation, c.captured ? 2 : 0);
    EXPECT_EQ(t.truceDays, c.captured ? 3 : 0);
    EXPECT_EQ(t.buildLayers[0], c.captured ? 0 : BuildingEther);
    // The first wall draw sets a limit of 3000 x 0.125 = 375. The walls stand above it, so a
    // second draw decides what is left: 3000 x 0.1875 = 562.5, cut to 562.
    EXPECT_EQ(t.durability, 562) << "3000 x 0.1875, as 3000 was above 3000 x 0.125";
    // Both sides pay the same losses whether or not the castle falls, which is why these two
    // values do not depend on the case.
    EXPECT_EQ(castle(ud, 10).ether, 625) << "1000 x (0.5 + 0.125)";
    EXPECT_EQ(t.ether, 2925) << "9001 x (0.2 + 0.125)";
    const Bounds f = real(0.1f, 0.2f);
    EXPECT_EQ(drawBounds(), (std::vector<Bounds>{whole(0, c.drawTop), f, f, f, f}));
    EXPECT_EQ(scriptLeft(), 0u);
}

// The first two cases sit on both sides of the capture limit. The other two change only the number
// of castles, to show drawTop falling.
INSTANTIATE_TEST_SUITE_P(
    EndOfDay, NationAttacker,
    ::testing::Values(NationAttackCase{"drawJustBelowEther", {19, 20, 21, 23, 24, 25}, 4500, 999, true},
                      NationAttackCase{"drawEqualToEther", {19, 20, 21, 23, 24, 25}, 4500, 1000, false},
                      NationAttackCase{"threeCastlesDrawLower", {19, 20}, 3500, 999, true},
                      NationAttackCase{"oneCastleDrawsLowest", {}, 1500, 1000, false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NeutralAttackCase {
    const char* name;
    std::vector<int> nation3Keeps;  // nation 3's castles besides the target
    // Here the lower end moves instead of the upper one. Two castles draw from 0.85 x 10001 = 8500
    // and five from 0.75 x 10001 = 7500, so a nation with more castles loses one to the monsters
    // more easily. A last castle draws from 0.
    Bounds rBounds;
    double r;
    bool captured;
};
void PrintTo(const NeutralAttackCase& c, std::ostream* os) { *os << c.name; }

class NeutralAttacker : public EndOfDayTest, public ::testing::WithParamInterface<NeutralAttackCase> {};

// For a nation's last castle the draw is made and then has no effect: 0 and 8999 are both below
// the attacker's 9000, yet the castle stays with nation 3. The losses still apply in full.
TEST_P(NeutralAttacker, NeverTakesANationsLastCastle) {
    const NeutralAttackCase& c = GetParam();
    UserData& ud = newCampaign(1);
    // Leaves nation 3 with the target and nation3Keeps only, so that the case controls whether the
    // target is its last castle.
    setOwner(ud, {36, 37, 40, 41}, NationNeutral);
    for (int no : c.nation3Keeps) castle(ud, no).nation = 3;
    castle(ud, 9).ether = 9000;  // the neutral attacker
    CastleObj& t = castle(ud, 10);
    t.nation = 3;
    t.ether = 1001;
    ud.engageEvents = {engageInfo{indexOf(10), indexOf(9)}};
    // F = 1 - 9000 / 10001, just above 0.1
    script({c.r, 0.1, 0.1, 0.1, 0.1});

    ud.resolveEngageEvents();

    EXPECT_EQ(t.nation, c.captured ? 0 : 3);
    // The limit is 3000 x 0.1 = 300, the walls stand above it, and the second draw of 0.1 gives
    // 300 again.
    EXPECT_EQ(t.durability, 300);
    EXPECT_EQ(castle(ud, 9).ether, 2700) << "9000 x (0.2 + 0.1): a monster attacker keeps less";
    EXPECT_EQ(t.ether, 300);
    std::vector<Bounds> drawn = drawBounds();
    // Guards the indexing below, and shows that the capture draw is made even where it cannot
    // matter.
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[0], c.rBounds);
    EXPECT_DOUBLE_EQ(drawn[1].first, 0.1f);
    // The attacker holds 9000 of 10001, so F is about 0.10009 and the range is almost empty. Only
    // a tolerance is practical here, as the value comes from a division.
    EXPECT_NEAR(drawn[1].second, 0.10009, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfDay, NeutralAttacker,
    ::testing::Values(NeutralAttackCase{"lastCastleLowDraw", {}, whole(0, 10001), 0, false},
                      NeutralAttackCase{"lastCastleDrawBelowEther", {}, whole(0, 10001), 8999, false},
                      NeutralAttackCase{"twoCastlesDrawBelowEther", {36}, whole(8500, 10001), 8999, true},
                      NeutralAttackCase{"fiveCastlesDrawAtEther", {36, 37, 40, 41}, whole(7500, 10001), 9000,
                                        false},
                      NeutralAttackCase{"fiveCastlesDrawBelowEther", {36, 37, 40, 41}, whole(7500, 10001), 8999,
                                        true}),
    [](const auto& info) { return std::string(info.param.name); });

struct NinetyFiveCase {
    const char* name;
    int durability;
    std::vector<double> draws;
    int durabilityAfter;
    // The factor draws after the capture draw: four when the walls are drawn twice, three when
    // they are already at or below the limit and keep their value.
    size_t realDraws;
};
void PrintTo(const NinetyFiveCase& c, std::ostream* os) { *os << c.name; }

class AttackerWithNinetyFivePercent : public EndOfDayTest, public ::testing::WithParamInterface<NinetyFiveCase> {};

TEST_P(AttackerWithNinetyFivePercent, DrawsEveryFactorBetweenFiveAndTenPercent) {
    const NinetyFiveCase& c = GetParam();
    UserData& ud = newCampaign(1);
    castle(ud, 10).nation = 2;
    // 9500 of 10000 is a share of 95 %, so F = 0.05 drops below 0.1. The range must then run from
    // F to 0.1, with the constant as its upper end instead of its lower one.
    castle(ud, 10).ether = 9500;
    castle(ud, 9).ether = 500;
    castle(ud, 9).durability = c.durability;
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}};
    script(c.draws);

    ud.resolveEngageEvents();

    const CastleObj& t = castle(ud, 9);
    EXPECT_EQ(t.nation, 2) << "r is at most 45 % of the total, always below 95 %";
    EXPECT_EQ(t.durability, c.durabilityAfter);
    EXPECT_EQ(castle(ud, 10).ether, 5343) << "9500 x (0.5 + 0.0625)";
    EXPECT_EQ(t.ether, 131) << "500 x (0.2 + 0.0625)";
    std::vector<Bounds> drawn = drawBounds();
    ASSERT_EQ(drawn.size(), 1 + c.realDraws);
    for (size_t i = 1; i < drawn.size(); ++i) {
        // F is the result of a subtraction and needs a tolerance, while the upper end is the
        // constant 0.1f and compares exactly.
        EXPECT_NEAR(drawn[i].first, 0.05, 1e-6) << "draw " << i;
        EXPECT_DOUBLE_EQ(drawn[i].second, 0.1f) << "draw " << i;
    }
    EXPECT_EQ(scriptLeft(), 0u);
}

// The limit is 3000 x 0.0625 = 187.5 in both cases. Walls of 3000 are above it and fall to 3000 x
// 0.09375 = 281; walls of 100 are below it, stay at 100 and take no second draw.
INSTANTIATE_TEST_SUITE_P(
    EndOfDay, AttackerWithNinetyFivePercent,
    ::testing::Values(NinetyFiveCase{"wallsAboveTheDrawFallAgain", 3000, {0, 0.0625, 0.09375, 0.0625, 0.0625}, 281, 4},
                      NinetyFiveCase{"wallsBelowTheDrawAreKept", 100, {0, 0.0625, 0.0625, 0.0625}, 100, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// Ownership is looked at when an attack is settled, not when it was declared, so the order of the
// events decides which of the two takes place.
TEST_F(EndOfDayTest, AnAttackBetweenCastlesThatCameToShareAnOwnerIsSkipped) {
    UserData& ud = newCampaign(1);
    castle(ud, 10).nation = 2;
    castle(ud, 10).ether = 1000;
    castle(ud, 9).ether = 9001;
    // Castle 9 (neutral) had declared on castle 10, then falls to castle 10 first.
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}, engageInfo{indexOf(10), indexOf(9)}};
    // Exactly one attack's worth of values. If the second attack were fought as well, its first
    // draw would go past the script and fail.
    script({0, 0.125, 0.1875, 0.125, 0.125});

    ud.resolveEngageEvents();

    EXPECT_EQ(castle(ud, 9).nation, 2);
    EXPECT_EQ(castle(ud, 10).nation, 2);
    EXPECT_EQ(castle(ud, 10).ether, 625) << "only the first attack touched it";
    EXPECT_EQ(castle(ud, 9).ether, 2925);
    EXPECT_EQ(drawBounds().size(), 5u);
    EXPECT_EQ(scriptLeft(), 0u);
    EXPECT_TRUE(ud.engageEvents.empty());
}

// The bound of the capture draw uses castle counts taken before the first attack. Counting again
// after each capture would make the result depend on the order of the events.
TEST_F(EndOfDayTest, CastleCountsOfTheDayStartServeEveryAttack) {
    UserData& ud = newCampaign(1);
    setOwner(ud, {19, 20, 21, 23, 24, 25}, NationNeutral);
    castle(ud, 10).nation = 2;  // nation 2's only castle
    castle(ud, 10).ether = 1000;
    castle(ud, 9).ether = 9001;
    // Chosen so that the second total is again 10001: the first attack leaves castle 10 with 625,
    // and 625 + 9376 = 10001. A count of two castles would give 25 % and a bound of 2500 instead
    // of 1500.
    castle(ud, 11).ether = 9376;
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}, engageInfo{indexOf(11), indexOf(10)}};
    script({0, 0.125, 0.1875, 0.125, 0.125, 0, 0.125, 0.1875, 0.125, 0.125});

    ud.resolveEngageEvents();

    EXPECT_EQ(castle(ud, 9).nation, 2);
    EXPECT_EQ(castle(ud, 11).nation, 2);
    std::vector<Bounds> drawn = drawBounds();
    ASSERT_EQ(drawn.size(), 10u);
    EXPECT_EQ(drawn[0], whole(0, 1500));
    EXPECT_EQ(drawn[5], whole(0, 1500)) << "625 + 9376 at 15 %: still one castle, not the two it holds by now";
}

TEST_F(EndOfDayTest, AnAttackFromACastleThePlayerHasTakenIsSkipped) {
    UserData& ud = newCampaign(1);
    // Castle 7 declared on castle 9 while a rival held it; the player holds it now.
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(7)}};
    // An empty script turns any draw into a failure, so the attack must be dropped before its
    // first draw.
    script({});

    ud.resolveEngageEvents();

    EXPECT_EQ(castle(ud, 9).nation, 0);
    // 5000 is the ether a new campaign gives these castles; unchanged values on both sides mean no
    // losses were applied.
    EXPECT_EQ(castle(ud, 9).ether, 5000);
    EXPECT_EQ(castle(ud, 7).ether, 5000);
    EXPECT_TRUE(drawBounds().empty());
    EXPECT_TRUE(ud.engageEvents.empty());
}

// With a total of 0 there is nothing to draw the capture over and no share to divide, so the
// attack fails outright. The four factor draws are still made, and the walls still suffer: 3000 x
// 0.05 = 150.
TEST_F(EndOfDayTest, TwoEmptyCastlesFightWithoutADrawForTheCaptureAndNothingChangesHands) {
    UserData& ud = newCampaign(1);
    castle(ud, 10).nation = 2;
    castle(ud, 10).ether = 0;
    castle(ud, 9).ether = 0;
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}};
    script({0.05, 0.05, 0.05, 0.05});

    ud.resolveEngageEvents();

    EXPECT_EQ(castle(ud, 9).nation, 0);
    EXPECT_EQ(castle(ud, 9).durability, 150) << "F = 0: the factor lies in 0..0.1";
    EXPECT_EQ(castle(ud, 9).ether, 0);
    EXPECT_EQ(castle(ud, 10).ether, 0);
    const Bounds f = real(0.0f, 0.1f);
    EXPECT_EQ(drawBounds(), (std::vector<Bounds>{f, f, f, f}));
}

// The sum of two INT_MAX values does not fit in an int. The seeded source supplies the draws
// because only ranges are checked here, not exact results.
TEST_F(EndOfDayTest, CastlesAtTheEtherLimitFightWithoutOverflow) {
    UserData& ud = newCampaign(1);
    castle(ud, 10).nation = 2;
    castle(ud, 10).ether = INT_MAX;
    castle(ud, 9).ether = INT_MAX;
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}};
    scriptThenSeeded({}, 3);

    ud.resolveEngageEvents();

    std::vector<Bounds> drawn = drawBounds();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn[0].first, 0);
    // The halved total is about INT_MAX, and 45 % of that is about 966 million. A wrapped sum
    // would give a negative or tiny bound.
    EXPECT_GT(drawn[0].second, 900000000) << "the draw runs over the halved total";
    EXPECT_LE(drawn[0].second, static_cast<double>(INT_MAX));
    EXPECT_EQ(castle(ud, 9).nation, 2) << "45 % of the total is always below the attacker's half";
    EXPECT_GT(castle(ud, 10).ether, 0);
    // The attacker keeps 0.5 plus at most 0.2 of its ether; the extra 1 allows for rounding in
    // single precision.
    EXPECT_LE(castle(ud, 10).ether, static_cast<int>(0.7 * INT_MAX) + 1);
    EXPECT_GT(castle(ud, 9).ether, 0);
}

// ---------------------------------------------------------------------------
// One castle's day

struct TruceCase {
    int before;
    int after;
};
void PrintTo(const TruceCase& c, std::ostream* os) { *os << "truce " << c.before << " to " << c.after; }

class TruceDays : public EndOfDayTest, public ::testing::WithParamInterface<TruceCase> {};

// A truce above 3 ends at once instead of counting down, so 4 and 5 both become 0 while 3 becomes
// 2. A truce of 0 stays at 0 and does not go negative.
TEST_P(TruceDays, CountDownAndLongTrucesEnd) {
    UserData& ud = newCampaign(1);
    castle(ud, 1).truceDays = GetParam().before;
    // The draws for one of the player's castles: the income factor, then the ether found. The
    // walls are at their maximum, so no repair draw follows.
    script({1.0, 38});

    ud.castleNextDayEvent(indexOf(1));

    EXPECT_EQ(castle(ud, 1).truceDays, GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(EndOfDay, TruceDays,
                         ::testing::Values(TruceCase{5, 0}, TruceCase{4, 0}, TruceCase{3, 2}, TruceCase{1, 0},
                                           TruceCase{0, 0}),
                         [](const auto& info) {
                             return "from" + std::to_string(info.param.before) + "to" +
                                    std::to_string(info.param.after);
                         });

TEST_F(EndOfDayTest, BuildTimersFinishBuildingsAndTheDayUsesTheNewLevels) {
    UserData& ud = newCampaign(1);
    CastleObj& c = castle(ud, 2);  // the player's, no market, ether or defence specialty
    fillSlot(c, 0, BuildingEther, 4, -1);
    fillSlot(c, 1, BuildingDefense, 2, 1);
    fillSlot(c, 2, BuildingMarket, 7, 2);
    fillSlot(c, 3, 500, 3, 2);  // an id below every building lasts one day
    // Already at level 30 with its work done: the timer must clear without raising the level to
    // 31.
    fillSlot(c, 4, 1101, 30, -1);
    // Income factor, ether found, repair. Only the timers can make the repair draw necessary: the
    // finished defence raises the maximum above the current 3000.
    script({1.0, 38, 0.125});

    ud.castleNextDayEvent(indexOf(2));

    using Slot = std::tuple<int, int, int>;
    auto slot = [&](int s) { return Slot{c.buildLayers[s], c.buildLevels[s], c.buildDays[s]}; };
    EXPECT_EQ(slot(0), (Slot{BuildingEther, 5, 0})) << "-1: done at this end of day";
    EXPECT_EQ(slot(1), (Slot{BuildingDefense, 3, 0})) << "1: done now";
    EXPECT_EQ(slot(2), (Slot{BuildingMarket, 7, 1})) << "2: one more day";
    // The slot is emptied instead of gaining a level, even though its counter still read 2.
    EXPECT_EQ(slot(3), (Slot{0, 0, 0}));
    EXPECT_EQ(slot(4), (Slot{1101, 30, 0})) << "never above the top level a save can hold";
    // The market is still under construction and counts with its present level 7: 7 x 120 x 1.0 +
    // 250 = 1090.
    EXPECT_EQ(ud.todayIncome, 7 * 120 + 250);
    EXPECT_EQ(c.ether, 5000 + 38 + 5 * 128) << "the mine counts with its new level";
    // The repair is (0.1 + 0.125) x 3847 = 865, which would end at 3865 and is cut to 3847. The
    // new level must therefore be in place before the repair is worked out.
    EXPECT_EQ(c.durability, 3847) << "3000 + 847 for defence 3; the repair of 865 stops at the maximum";
    EXPECT_EQ(drawBounds(), (std::vector<Bounds>{real(0.7f, 1.5f), whole(38, 86), real(0.0f, 0.15f)}));
}

struct EconomyCase {
    const char* name;
    int castleNo;
    int owner;
    // Two slots, because the castle's and the hero's bonuses apply to each market slot separately.
    int market[2];  // levels of two market slots, 0 = none
    int mine;       // level of an ether building, 0 = none
    int heroId;     // a player's hero staying there, 0 = none
    // The player's castles draw the income factor first and the ether second; a rival's castle
    // draws the ether only.
    std::vector<double> draws;
    int income;
    int etherGain;
};
void PrintTo(const EconomyCase& c, std::ostream* os) { *os << c.name; }

class CastleEconomy : public EndOfDayTest, public ::testing::WithParamInterface<EconomyCase> {};

TEST_P(CastleEconomy, IncomeAndEther) {
    const EconomyCase& c = GetParam();
    UserData& ud = newCampaign(1);
    ud.gameDay = 2;  // no declarations yet
    CastleObj& k = castle(ud, c.castleNo);
    k.nation = c.owner;
    if (c.market[0]) fillSlot(k, 0, BuildingMarket, c.market[0]);
    if (c.market[1]) fillSlot(k, 1, BuildingMarket, c.market[1]);
    if (c.mine) fillSlot(k, 2, BuildingEther, c.mine);
    // Slot 7 is used so that the markets and the mine in slots 0 to 2 stay as set. A rival's
    // castle would otherwise spend draws on building.
    markFullyBuilt(k);
    if (c.heroId) placeHero(ud, c.heroId, c.castleNo, 1);
    script(c.draws);

    ud.castleNextDayEvent(indexOf(c.castleNo));

    EXPECT_EQ(ud.todayIncome, c.income);
    EXPECT_EQ(k.ether, 5000 + c.etherGain);
    EXPECT_EQ(scriptLeft(), 0u);
    EXPECT_EQ(drawBounds().size(), c.draws.size()) << "only the player's castles roll for income";
}

// Income is levels x 120 x factor, plus 250 if there is a market. In marketHeroAddsThree the
// levels are 2 + 1 for the castle + 3 for hero 17 = 6, and 6 x 150 + 250 = 1150. In
// bonusOncePerMarketSlot two level 1 markets count as 2 + 2 = 4. A mine gives 128 per level on top
// of the ether draw.
INSTANTIATE_TEST_SUITE_P(
    EndOfDay, CastleEconomy,
    ::testing::Values(
        EconomyCase{"marketTopRoll", 1, 1, {2, kNoMarket}, 0, 0, {1.5, 38}, 2 * 180 + 250, 38},
        EconomyCase{"marketSpecialtyAddsOne", 7, 1, {2, kNoMarket}, 0, 0, {1.5, 38}, 3 * 180 + 250, 38},
        EconomyCase{"marketHeroAddsThree", 7, 1, {2, kNoMarket}, 0, 17, {1.25, 38}, 6 * 150 + 250, 38},
        EconomyCase{"bonusOncePerMarketSlot", 7, 1, {1, 1}, 0, 0, {1.0, 38}, 4 * 120 + 250, 38},
        EconomyCase{"noMarketNoBaseIncome", 1, 1, {kNoMarket, kNoMarket}, 0, 0, {0.7, 38}, 0, 38},
        EconomyCase{"rivalMarketEarnsNothing", 25, 2, {2, kNoMarket}, 0, 0, {38}, 0, 38},
        EconomyCase{"etherSpecialtyForThePlayer", 1, 1, {kNoMarket, kNoMarket}, 3, 0, {1.0, 86}, 0, 86 + 4 * 128},
        EconomyCase{"etherSpecialtyNotForARival", 24, 2, {kNoMarket, kNoMarket}, 3, 0, {86}, 0, 86 + 3 * 128}),
    [](const auto& info) { return std::string(info.param.name); });

struct EtherCapCase {
    const char* name;
    int playerNation;
    int owner;
    // A single clear is enough to let a castle at 100001 gain again.
    int clearCount;
    int ether;
    bool gains;
};
void PrintTo(const EtherCapCase& c, std::ostream* os) { *os << c.name; }

class NeutralEtherCap : public EndOfDayTest, public ::testing::WithParamInterface<EtherCapCase> {};

TEST_P(NeutralEtherCap, StopsMonsterCastlesOnly) {
    const EtherCapCase& c = GetParam();
    UserData& ud = newCampaign(c.playerNation);
    ud.gameDay = 2;
    ud.clearCount = c.clearCount;
    CastleObj& k = castle(ud, 27);
    k.nation = c.owner;
    k.ether = c.ether;
    markFullyBuilt(k);
    // A castle above its cap does not even draw, so the script is empty when no gain is expected.
    script(c.gains ? std::vector<double>{40} : std::vector<double>{});

    ud.castleNextDayEvent(indexOf(27));

    EXPECT_EQ(k.ether, c.ether + (c.gains ? 40 : 0));
    EXPECT_EQ(scriptLeft(), 0u);
}

// The cap is inclusive: a neutral castle at exactly 100000 still gains, one at 100001 does not.
// The gain itself is not cut to the cap, so a castle can end a day slightly above it.
INSTANTIATE_TEST_SUITE_P(EndOfDay, NeutralEtherCap,
                         ::testing::Values(EtherCapCase{"neutralAboveCap", 1, 0, 0, 100001, false},
                                           EtherCapCase{"neutralAtCap", 1, 0, 0, 100000, true},
                                           EtherCapCase{"clearRaisesCap", 1, 0, 1, 100001, true},
                                           EtherCapCase{"hardNationRaisesCap", 3, 0, 0, 250000, true},
                                           EtherCapCase{"hardNationCapStillHolds", 3, 0, 0, 300001, false},
                                           EtherCapCase{"nationCastleHasNoCap", 1, 2, 0, 500000, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RepairCase {
    const char* name;
    int durability;
    int defenceLevel;  // 0 = no defence building
    std::vector<double> draws;
    int after;
};
void PrintTo(const RepairCase& c, std::ostream* os) { *os << c.name; }

class WallRepair : public EndOfDayTest, public ::testing::WithParamInterface<RepairCase> {};

// The repair is (0.1 + draw) of the maximum, not of the current durability. With 0.125 and 3000
// that is 675, so 1000 becomes 1675, while 2900 stops at 3000. Walls already at the maximum take
// no draw.
TEST_P(WallRepair, RaisesDurabilityUpToTheMaximum) {
    const RepairCase& c = GetParam();
    UserData& ud = newCampaign(1);
    CastleObj& k = castle(ud, 1);
    k.durability = c.durability;
    // Defence level 10 raises the maximum to about 5820, so even a draw of 0.0 repairs 582, or 10
    // %. This separates a repair based on the maximum from one based on a fixed 3000.
    if (c.defenceLevel) fillSlot(k, 0, BuildingDefense, c.defenceLevel);
    script(c.draws);

    ud.castleNextDayEvent(indexOf(1));

    EXPECT_EQ(k.durability, c.after);
    EXPECT_EQ(scriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfDay, WallRepair,
    ::testing::Values(RepairCase{"quarterOfMaxAtMost", 1000, 0, {1.0, 38, 0.125}, 1000 + 675},
                      RepairCase{"stopsAtMax", 2900, 0, {1.0, 38, 0.125}, 3000},
                      RepairCase{"noDrawAtMax", 3000, 0, {1.0, 38}, 3000},
                      RepairCase{"maxFollowsDefence", 0, 10, {1.0, 38, 0.0}, 582}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The rivals' and the monsters' building

struct BuildCase {
    const char* name;
    int owner;
    int gameDay;
    int clearCount;
    bool fullCastle;  // ether at 30, no empty slot, defence at 5 in slot 7
    // Empties nation 2's list of open units, so that a round which chooses a class line has
    // nothing to build.
    bool noClasses;
    std::vector<double> draws;
    std::vector<Bounds> bounds;
    std::vector<std::tuple<int, int, int>> slots;  // slot, layer, level afterwards
};
void PrintTo(const BuildCase& c, std::ostream* os) { *os << c.name; }

class RivalBuilding : public EndOfDayTest, public ::testing::WithParamInterface<BuildCase> {};

// For a nation, 0 in the first draw (0..3) means ether; otherwise a second draw (0..2) picks
// defence on 0 or a class line on 1, and a third picks an entry of the open units. Monsters make
// one draw (0..1): 0 is ether, 1 is defence.
TEST_P(RivalBuilding, RoundsDrawInOrder) {
    const BuildCase& c = GetParam();
    UserData& ud = newCampaign(1);
    ud.gameDay = c.gameDay;
    ud.clearCount = c.clearCount;
    // Castle 27's only neighbour has the same owner: no declaration, no draws for it.
    setOwner(ud, {26, 27}, c.owner);
    // The list is indexed by nation - 1, so entry 1 belongs to nation 2. Two entries give the
    // third draw its range of 0..1.
    ud.nationOpenUnits[1] = c.noClasses ? std::vector<int>{} : std::vector<int>{1, 2};
    CastleObj& k = castle(ud, 27);
    // Leaves a single useful move: ether is at its top level and no slot is free, but the defence
    // can still rise from 5 to 6. Slot 7 at level 5 does not mark the castle as fully built.
    if (c.fullCastle) {
        fillSlot(k, 0, BuildingEther, 30);
        for (int s = 1; s < 7; ++s) fillSlot(k, s, BuildingPub, 1);
        fillSlot(k, 7, BuildingDefense, 5);
    }
    script(c.draws);

    ud.enemyCastleEvent(indexOf(27));

    EXPECT_EQ(drawBounds(), c.bounds);
    EXPECT_EQ(scriptLeft(), 0u);
    // Only the listed slots are compared; an entry such as {0, 0, 0} asserts that the slot stayed
    // empty.
    for (const auto& [slot, layer, level] : c.slots) {
        EXPECT_EQ(k.buildLayers[slot], layer) << "slot " << slot;
        EXPECT_EQ(k.buildLevels[slot], level) << "slot " << slot;
    }
    EXPECT_TRUE(ud.engageEvents.empty());
}

// Ranges of the whole-number building draws, named after their upper ends; both ends can be drawn.
const Bounds b3 = whole(0, 3);
const Bounds b2 = whole(0, 2);
const Bounds b1 = whole(0, 1);

// When ether fails, a nation goes on to its second draw, but monsters turn to defence without
// another draw. A wasted class line costs the round. Nations get two rounds by day 31 and three by
// day 81, and with clearCount 9 the day 81 castle gets eight; monsters get two by day 41.
INSTANTIATE_TEST_SUITE_P(
    EndOfDay, RivalBuilding,
    ::testing::Values(
        BuildCase{"nationEther", 2, 3, 0, false, false, {0}, {b3}, {{0, BuildingEther, 1}}},
        BuildCase{"nationDefence", 2, 3, 0, false, false, {1, 0}, {b3, b2}, {{0, BuildingDefense, 1}}},
        BuildCase{"nationClassLine", 2, 3, 0, false, false, {1, 1, 1}, {b3, b2, b1}, {{0, 1201, 1}}},
        BuildCase{"nationEtherFailsThenDefence", 2, 3, 0, true, false, {0, 0}, {b3, b2},
                  {{0, BuildingEther, 30}, {7, BuildingDefense, 6}}},
        BuildCase{"nationNoClassesWastesTheRound", 2, 3, 0, false, true, {2, 1}, {b3, b2}, {{0, 0, 0}}},
        BuildCase{"nationDay31TwoRounds", 2, 31, 0, false, false, {0, 0}, {b3, b3}, {{0, BuildingEther, 2}}},
        BuildCase{"nationDay81ThreeRounds", 2, 81, 0, false, false, {0, 0, 0}, {b3, b3, b3}, {{0, BuildingEther, 3}}},
        BuildCase{"nationRoundsCapAtEight", 2, 81, 9, false, false, {0, 0, 0, 0, 0, 0, 0, 0},
                  {b3, b3, b3, b3, b3, b3, b3, b3}, {{0, BuildingEther, 8}}},
        BuildCase{"neutralDefence", 0, 3, 0, false, false, {1}, {b1}, {{0, BuildingDefense, 1}}},
        BuildCase{"neutralEther", 0, 3, 0, false, false, {0}, {b1}, {{0, BuildingEther, 1}}},
        BuildCase{"neutralEtherFailsThenDefence", 0, 3, 0, true, false, {0}, {b1}, {{7, BuildingDefense, 6}}},
        BuildCase{"neutralDay41TwoRounds", 0, 41, 0, false, false, {1, 0}, {b1, b1},
                  {{0, BuildingDefense, 1}, {1, BuildingEther, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndOfDayTest, AFullyBuiltCastleBuildsNothing) {
    for (int owner : {0, 2}) {
        // A fresh campaign for each owner, so the second pass does not inherit the owners and
        // slots set by the first.
        UserData& ud = newCampaign(1);
        ud.gameDay = 3;
        setOwner(ud, {26, 27}, owner);
        markFullyBuilt(castle(ud, 27));
        script({});

        ud.enemyCastleEvent(indexOf(27));

        EXPECT_TRUE(drawBounds().empty()) << "owner " << owner;
        EXPECT_EQ(castle(ud, 27).buildLayers[0], 0) << "owner " << owner;
    }
}

// Nations may declare from day 6 and monsters from day 9, or from day 7 when the player leads
// nation 3. The cases stand on the last quiet day and the first war day of each.
struct FirstWarDayCase {
    const char* name;
    int playerNation;
    int owner;  // of castle 27; its only neighbour, castle 26, belongs to another side
    int gameDay;
    bool checks;
};
void PrintTo(const FirstWarDayCase& c, std::ostream* os) { *os << c.name; }

class FirstWarDay : public EndOfDayTest, public ::testing::WithParamInterface<FirstWarDayCase> {};

TEST_P(FirstWarDay, DeclarationsStartOnTheSidesOwnDay) {
    const FirstWarDayCase& c = GetParam();
    UserData& ud = newCampaign(c.playerNation);
    ud.gameDay = c.gameDay;
    CastleObj& k = castle(ud, 27);
    k.nation = c.owner;
    // Far above what a declaration needs, with an empty neighbour beside it, so only the day can
    // hold the declaration back.
    k.ether = 1000000;
    markFullyBuilt(k);  // no building draws, so any draw is the declaration's
    castle(ud, 26).nation = c.owner == NationNeutral ? 2 : NationNeutral;
    castle(ud, 26).ether = 0;
    // A draw of 0 is below any positive chance, so a check that takes place also ends in a
    // declaration.
    script(c.checks ? std::vector<double>{0} : std::vector<double>{});

    ud.enemyCastleEvent(indexOf(27));

    EXPECT_EQ(hasEvent(ud, 26, 27), c.checks);
    EXPECT_EQ(drawBounds(), c.checks ? std::vector<Bounds>{whole(0, 1000)} : std::vector<Bounds>{});
    EXPECT_EQ(scriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfDay, FirstWarDay,
    ::testing::Values(FirstWarDayCase{"nationDay5", 1, 2, 5, false}, FirstWarDayCase{"nationDay6", 1, 2, 6, true},
                      FirstWarDayCase{"monstersDay8", 1, 0, 8, false}, FirstWarDayCase{"monstersDay9", 1, 0, 9, true},
                      FirstWarDayCase{"monstersHardNationDay6", 3, 0, 6, false},
                      FirstWarDayCase{"monstersHardNationDay7", 3, 0, 7, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndOfDayTest, ThePlayersCastlesHaveNoRivalTurn) {
    UserData& ud = newCampaign(1);
    ud.gameDay = 100;
    // Rich enough and late enough to declare, so the owner is the only thing that can stop this
    // castle from acting.
    castle(ud, 2).ether = 1000000;
    script({});

    ud.enemyCastleEvent(indexOf(2));

    EXPECT_TRUE(drawBounds().empty());
    EXPECT_TRUE(ud.engageEvents.empty());
}

// ---------------------------------------------------------------------------
// Declarations of war and the ether supply

constexpr int kAtThreshold = -1;
// Both markers are negative so that they cannot be mistaken for real ether.
// AgainstTheOnlyNeighbour swaps them for values built on getEngageAbleEtherValue, which needs a
// running campaign and so cannot stand in the case table.
constexpr int kAboveThreshold = -2;

struct DeclareCase {
    const char* name;
    int kEther;  // or kAtThreshold / kAboveThreshold
    int nEther;
    int nTruce;
    bool alreadyAttacked;  // castle 26 is under attack from castle 28
    // Empty when the neighbour is ruled out before the draw; otherwise a single value out of
    // 0..1000.
    std::vector<double> draws;
    bool declared;
};
void PrintTo(const DeclareCase& c, std::ostream* os) { *os << c.name; }

class Declaration : public EndOfDayTest, public ::testing::WithParamInterface<DeclareCase> {};

TEST_P(Declaration, AgainstTheOnlyNeighbour) {
    const DeclareCase& c = GetParam();
    UserData& ud = newCampaign(1);
    ud.gameDay = 10;
    CastleObj& k = castle(ud, 27);  // one neighbour: castle 26
    k.nation = 2;
    const int threshold = ud.getEngageAbleEtherValue(2);
    // The cases with 10000 ether count on being above the threshold. If it moves out of this
    // range, the run stops here instead of failing later with a misleading result.
    ASSERT_GE(threshold, 3000);
    ASSERT_LT(threshold, 10000);
    k.ether = c.kEther == kAtThreshold ? threshold : c.kEther == kAboveThreshold ? threshold + 1 : c.kEther;
    castle(ud, 26).ether = c.nEther;
    castle(ud, 26).truceDays = c.nTruce;
    if (c.alreadyAttacked) ud.engageEvents = {engageInfo{indexOf(26), indexOf(28)}};
    script(c.draws);

    ud.engageAbleCheck(indexOf(27));

    EXPECT_EQ(hasEvent(ud, 26, 27), c.declared);
    // One event at most: in oneEventPerTarget the draw of 0 succeeds, but the attack from castle
    // 28 keeps its place and no second one is added.
    EXPECT_EQ(ud.engageEvents.size(), (c.declared || c.alreadyAttacked) ? 1u : 0u);
    // The log line names the target, 26, before the attacker, 27.
    EXPECT_EQ(linesWith("전쟁선포!!: 26에서 27"), c.declared ? 1u : 0u);
    EXPECT_EQ(drawBounds(), std::vector<Bounds>(c.draws.size(), whole(0, 1000)));
    EXPECT_EQ(scriptLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfDay, Declaration,
    ::testing::Values(DeclareCase{"drawBelowChance", 10000, 8000, 0, false, {219}, true},  // 120 + 100
                      DeclareCase{"drawAtChance", 10000, 8000, 0, false, {220}, false},
                      DeclareCase{"notTenPercentRicher", 10000, 9091, 0, false, {}, false},
                      DeclareCase{"justTenPercentRicher", 10000, 9090, 0, false, {147}, true},  // 48 + 100
                      DeclareCase{"truceProtects", 10000, 8000, 1, false, {}, false},
                      DeclareCase{"emptyNeighbourBelow600", 10000, 0, 0, false, {599}, true},
                      DeclareCase{"emptyNeighbourAt600", 10000, 0, 0, false, {600}, false},
                      DeclareCase{"etherAtThreshold", kAtThreshold, 0, 0, false, {}, false},
                      DeclareCase{"etherAboveThreshold", kAboveThreshold, 0, 0, false, {0}, true},
                      DeclareCase{"nearlyEmptyNeighbourCappedAt600", 2000000000, 1, 0, false, {599}, true},
                      DeclareCase{"oneEventPerTarget", 10000, 0, 0, true, {0}, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndOfDayTest, TheFirstNeighbourWorthAttackingEndsTheCheckWhateverTheDraw) {
    UserData& ud = newCampaign(1);
    ud.gameDay = 10;
    CastleObj& k = castle(ud, 15);  // neighbours 14 and 16, both neutral
    k.nation = 3;
    k.ether = 10000;
    castle(ud, 14).ether = 0;
    castle(ud, 16).ether = 0;
    // A supply source stands ready, so castle 36 keeping its 5000 shows that a failed draw ends
    // the check before the supply step.
    ud.richestInnerCastle[3] = 36;
    ud.richestInnerEther[3] = 5000;

    script({1000});
    ud.engageAbleCheck(indexOf(15));
    EXPECT_TRUE(ud.engageEvents.empty());
    EXPECT_EQ(drawBounds().size(), 1u) << "castle 16 is not tried, and no supply follows";
    EXPECT_EQ(castle(ud, 36).ether, 5000);

    // A truce rules castle 14 out without a draw, so the loop moves on and castle 16 becomes the
    // first neighbour worth attacking.
    castle(ud, 14).truceDays = 2;
    script({0});
    ud.engageAbleCheck(indexOf(15));
    EXPECT_TRUE(hasEvent(ud, 16, 15));
    EXPECT_FALSE(hasEvent(ud, 14, 15));
    // script() cleared the earlier draw, so this counts the second check alone.
    EXPECT_EQ(drawBounds().size(), 1u);
}

struct SupplyCase {
    const char* name;
    int kEther;
    int nEther;
    // With its only neighbour under the same owner, castle 27 is not a front castle and gets
    // nothing.
    bool neighbourSameOwner;
    // Goes into richestInnerEther; 0 stands for a nation without an inner castle.
    int richestEther;
    std::vector<double> draws;
    int amount;
};
void PrintTo(const SupplyCase& c, std::ostream* os) { *os << c.name; }

class EtherSupply : public EndOfDayTest, public ::testing::WithParamInterface<SupplyCase> {};

TEST_P(EtherSupply, FromTheRichestInnerCastleToAFrontCastle) {
    const SupplyCase& c = GetParam();
    UserData& ud = newCampaign(1);
    ud.gameDay = 10;
    CastleObj& k = castle(ud, 27);
    k.nation = 2;
    k.ether = c.kEther;
    castle(ud, 26).nation = c.neighbourSameOwner ? 2 : 0;
    castle(ud, 26).ether = c.nEther;
    // A castle holding 2000 must be too poor to attack, since a declaration would end the check
    // before the supply. In the cases around 100000 a neighbour with 200000 has the same effect.
    ASSERT_GT(ud.getEngageAbleEtherValue(2), 2000);
    // Castle 21 holds 40000 in each case, even when richestEther is 0. No transfer then shows that
    // the recorded richest value decides, not the ether lying in the castle.
    castle(ud, 21).ether = 40000;
    ud.richestInnerCastle[2] = 21;
    ud.richestInnerEther[2] = c.richestEther;
    script(c.draws);

    ud.engageAbleCheck(indexOf(27));

    EXPECT_TRUE(ud.engageEvents.empty());
    EXPECT_EQ(castle(ud, 21).ether, 40000 - c.amount);
    EXPECT_EQ(k.ether, c.kEther + c.amount);
    const std::string line = "에테르 수송: 21에서 27로 " + std::to_string(c.amount);
    EXPECT_EQ(linesWith(line), c.amount > 0 ? 1u : 0u);
    EXPECT_EQ(drawBounds(), std::vector<Bounds>(c.draws.size(), real(0.1f, 0.3f)));
    EXPECT_EQ(scriptLeft(), 0u);
}

// A draw of 0.25 moves 40000 x 0.25 = 10000 in one step. The receiver may hold up to 100000
// inclusive; at 100001 it gets nothing and no draw is made.
INSTANTIATE_TEST_SUITE_P(
    EndOfDay, EtherSupply,
    ::testing::Values(SupplyCase{"poorFrontCastleIsFed", 2000, 5000, false, 40000, {0.25}, 10000},
                      SupplyCase{"frontCastleAt100000IsFed", 100000, 200000, false, 40000, {0.25}, 10000},
                      SupplyCase{"frontCastleAbove100000IsNot", 100001, 200000, false, 40000, {}, 0},
                      SupplyCase{"noInnerCastleNoSupply", 2000, 5000, false, 0, {}, 0},
                      SupplyCase{"innerCastleIsNoFront", 2000, 5000, true, 40000, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Transports

TEST_F(EndOfDayTest, TransportsArriveInOrderAndReportToTheCastle) {
    UserData& ud = newCampaign(1);
    placeHero(ud, 21, HeroInfo::kTravelling, 1);
    placeHero(ud, 22, HeroInfo::kTravelling, 1);
    placeHero(ud, 30, HeroInfo::kTravelling, 1);
    castle(ud, 2).ether = 5000;
    // Days left, origin, destination, ether and hero numbers. Two of the four arrive today, both
    // at castle 2, and they stand apart in the list so that removal and the order of what remains
    // are both covered.
    ud.transports = {
        new TransportData{1, indexOf(1), indexOf(2), 2000, {21, 22}},
        new TransportData{2, indexOf(1), indexOf(5), 700, {30}},
        new TransportData{1, indexOf(7), indexOf(2), 0, {}},
        new TransportData{3, indexOf(6), indexOf(7), 50, {}},
    };
    script({});

    ud.transportNextDayEvent();

    EXPECT_EQ(castle(ud, 2).ether, 7000);
    ASSERT_EQ(ud.castleAlarmTexts.size(), 1u);
    // Arrivals on one day are joined into one notice without a separator. The ether piece shows
    // the new total and then the gain, 5000 + 2000 = 7000; the ether and hero pieces are left out
    // when a transport carries neither.
    EXPECT_EQ(ud.castleAlarmTexts[indexOf(2)], "from C1|ether 7000 +2000|heroes: H21, H22from C7|");
    EXPECT_EQ(ud.getHeroInfo(21)->castleNo, 2);
    EXPECT_EQ(ud.getHeroInfo(22)->castleNo, 2);
    EXPECT_EQ(ud.getHeroInfo(30)->castleNo, HeroInfo::kTravelling);
    // Arrived transports leave the list, and the others keep their order with one day less. Their
    // ether is credited on arrival only, so castle 5 still has 5000.
    ASSERT_EQ(ud.transports.size(), 2u);
    EXPECT_EQ(ud.transports[0]->toIndex, indexOf(5));
    EXPECT_EQ(ud.transports[0]->days, 1);
    EXPECT_EQ(ud.transports[1]->toIndex, indexOf(7));
    EXPECT_EQ(ud.transports[1]->days, 2);
    EXPECT_EQ(castle(ud, 5).ether, 5000);
    EXPECT_TRUE(drawBounds().empty());
}

struct LostTransportCase {
    const char* name;
    std::vector<int> playerCastles;
    // Indices into the player's castles, one per hero in the transport's order: in {1, 5, 6} draws
    // 1 and 2 lead to castles 5 and 6. With one castle or none there is no draw.
    std::vector<double> draws;
    int hero21At;
    int hero22At;
};
void PrintTo(const LostTransportCase& c, std::ostream* os) { *os << c.name; }

class LostTransport : public EndOfDayTest, public ::testing::WithParamInterface<LostTransportCase> {};

TEST_P(LostTransport, LosesItsEtherAndItsHeroesEscape) {
    const LostTransportCase& c = GetParam();
    UserData& ud = newCampaign(1);
    setOwner(ud, {1, 2, 5, 6, 7}, NationNeutral);
    for (int no : c.playerCastles) castle(ud, no).nation = 1;
    castle(ud, 2).nation = 2;  // the destination fell while the transport was on the road
    placeHero(ud, 21, HeroInfo::kTravelling, 1);
    placeHero(ud, 22, HeroInfo::kTravelling, 1);
    ud.transports = {new TransportData{1, indexOf(1), indexOf(2), 3000, {21, 22}}};
    script(c.draws);

    ud.transportNextDayEvent();

    // The 3000 ether is lost: neither the new owner nor the player's castles receive it, and no
    // notice is written.
    EXPECT_EQ(castle(ud, 2).ether, 5000);
    EXPECT_TRUE(ud.castleAlarmTexts.empty());
    EXPECT_TRUE(ud.transports.empty());
    EXPECT_EQ(ud.getHeroInfo(21)->castleNo, c.hero21At);
    EXPECT_EQ(ud.getHeroInfo(22)->castleNo, c.hero22At);
    EXPECT_EQ(scriptLeft(), 0u);
}

// With no castle left to flee to, the heroes end up in castle 2, the fallen destination itself,
// and not on the road forever.
INSTANTIATE_TEST_SUITE_P(EndOfDay, LostTransport,
                         ::testing::Values(LostTransportCase{"severalCastles", {1, 5, 6}, {1, 2}, 5, 6},
                                           LostTransportCase{"oneCastle", {6}, {}, 6, 6},
                                           LostTransportCase{"noCastle", {}, {}, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndOfDayTest, ABrokenTranslationOfTheEtherPieceShowsRawAndNeverFormatsBlindly) {
    // Starts again with another text table in place of the one SetUp loaded, before the campaign
    // is created.
    bootWithTexts("badtexts");
    UserData& ud = newCampaign(1);
    ud.transports = {new TransportData{1, indexOf(1), indexOf(2), 100, {}}};

    ud.transportNextDayEvent();

    // The piece asks for %s where the code supplies numbers, which would be undefined behaviour in
    // a printf-style call. It is shown unformatted instead, and the delivery goes through: 5000 +
    // 100.
    EXPECT_EQ(ud.castleAlarmTexts[indexOf(2)], "from C1|ether %s|");
    EXPECT_EQ(castle(ud, 2).ether, 5100);
    EXPECT_GE(engine::Log::count(engine::LogLevel::Warning), 1u);
}

// ---------------------------------------------------------------------------
// Heroes

TEST_F(EndOfDayTest, FreeHeroesWalkTheirRoutesAndWrap) {
    UserData& ud = newCampaign(1);
    // Hero 2: 30, 31, 32, 33. Hero 1: 7, 8, 9, 11, 12, 13.
    ud.getHeroInfo(2)->routeIndex = 3;
    // Hero 1 moves from position 1 to 2, which is castle 9. Hero 2 stands at position 3, the last
    // of four, and wraps to position 0 and castle 30.
    ud.getHeroInfo(1)->routeIndex = 1;
    // Owned by nation 1, so the walk must skip this hero although a route position is set. The
    // beer count is still reset, as it is for the free heroes.
    placeHero(ud, 21, 6, 1);
    ud.getHeroInfo(21)->routeIndex = 1;
    for (HeroInfo* h : ud.heroInfos) h->beerCount = 4;
    script({});

    ud.heroNextDayEvent();

    EXPECT_EQ(ud.getHeroInfo(2)->routeIndex, 0);
    EXPECT_EQ(ud.getHeroInfo(2)->castleNo, 30);
    EXPECT_EQ(ud.getHeroInfo(1)->routeIndex, 2);
    EXPECT_EQ(ud.getHeroInfo(1)->castleNo, 9);
    EXPECT_EQ(ud.getHeroInfo(21)->routeIndex, 1) << "a recruited hero stays put";
    EXPECT_EQ(ud.getHeroInfo(21)->castleNo, 6);
    for (const HeroInfo* h : ud.heroInfos) EXPECT_EQ(h->beerCount, 0) << "hero " << h->heroId;
    EXPECT_TRUE(drawBounds().empty());
}

// ---------------------------------------------------------------------------
// The whole day

TEST_F(EndOfDayTest, TheDayAdvancesRankActionPointsIncomeAndNotices) {
    UserData& ud = newCampaign(1);
    // Enough points for grade 2, whose limit is 120 action points. Starting from 10 shows that the
    // points are refilled to the new limit and not merely kept.
    ud.rankPoints = 265;
    ud.activePoint = 10;
    fillSlot(castle(ud, 7), 0, BuildingMarket, 3);
    ud.castleAlarmTexts[indexOf(5)] = "yesterday";
    // Carries nothing, so its notice is only the "from" piece. It must survive the day that
    // removes yesterday's text, which means the old notices are cleared before transports arrive.
    ud.transports = {new TransportData{1, indexOf(7), indexOf(1), 0, {}}};
    const int fundsBefore = ud.warFunds;
    ud.engageEvents = {engageInfo{indexOf(9), indexOf(10)}};
    for (HeroInfo* h : ud.heroInfos) h->beerCount = 2;
    scriptThenSeeded({}, 5);

    ud.nextDayProcessEvent();

    EXPECT_EQ(ud.gameDay, 2);
    EXPECT_EQ(ud.rankGrade, 2);
    EXPECT_EQ(ud.maxActivePoint, 120);
    EXPECT_EQ(ud.activePoint, 120);
    EXPECT_EQ(ud.monsterLevel, ud.getMonsterLevel());
    // Castle 7's specialty makes its level 3 market count as 4. The income factor comes from the
    // seeded source, so only its range of 0.7 to 1.5 can be checked.
    EXPECT_GE(ud.todayIncome, int(4 * 120 * 0.7f) + 250);
    EXPECT_LE(ud.todayIncome, int(4 * 120 * 1.5f) + 250);
    EXPECT_EQ(ud.warFunds, fundsBefore + ud.todayIncome);
    ASSERT_EQ(ud.castleAlarmTexts.size(), 1u) << "yesterday's notices are gone";
    EXPECT_EQ(ud.castleAlarmTexts[indexOf(1)], "from C7|");
    EXPECT_FALSE(hasEvent(ud, 9, 10)) << "both castles are neutral: the stale attack is dropped";
    for (const HeroInfo* h : ud.heroInfos) EXPECT_EQ(h->beerCount, 0);
}

TEST_F(EndOfDayTest, CountersStickAtTheLimitInsteadOfWrapping) {
    UserData& ud = newCampaign(1);
    fillSlot(castle(ud, 7), 0, BuildingMarket, 3);
    // The smallest ether draw is 38, which is already more than the 10 left below the limit.
    castle(ud, 1).ether = INT_MAX - 10;
    castle(ud, 2).ether = INT_MAX - 1000;
    // Takes castle 2 past the limit through the arrival of a transport, a different addition from
    // the daily gain tested on castle 1.
    ud.transports = {new TransportData{1, indexOf(5), indexOf(2), 5000, {}}};
    ud.warFunds = INT_MAX - 5;
    scriptThenSeeded({}, 9);

    ud.nextDayProcessEvent();

    EXPECT_EQ(ud.warFunds, INT_MAX);
    EXPECT_EQ(castle(ud, 1).ether, INT_MAX);
    EXPECT_EQ(castle(ud, 2).ether, INT_MAX);

    // The day's income is a separate sum. Castle 7 adds 4 x 180 + 250 = 970 where only 100 fits,
    // and calling the castle step alone keeps the prepared starting value.
    ud.todayIncome = INT_MAX - 100;
    script({1.5, 38});
    ud.castleNextDayEvent(indexOf(7));
    EXPECT_EQ(ud.todayIncome, INT_MAX);
}

// ---------------------------------------------------------------------------
// A year of campaign

void expectSound(const UserData& ud, int day) {
    std::set<int> targets;
    for (const engageInfo& e : ud.engageEvents) {
        // insert() reports false for a target already seen, so this enforces at most one pending
        // attack per castle.
        ASSERT_TRUE(targets.insert(e.targetIndex).second) << "day " << day << ": two attacks on one castle";
        const CastleObj* t = ud.castles.at(static_cast<size_t>(e.targetIndex));
        const CastleObj* a = ud.castles.at(static_cast<size_t>(e.attackerIndex));
        EXPECT_NE(t->nation, a->nation) << "day " << day;
        std::vector<int> around = CastleMap::getCastleConnectInfo(a->castleNo);
        // An attack needs a direct connection between the two castles on the map.
        EXPECT_NE(std::find(around.begin(), around.end(), t->castleNo), around.end()) << "day " << day;
    }
    for (const CastleObj* c : ud.castles) {
        ASSERT_GE(c->nation, 0);
        ASSERT_LE(c->nation, 3);
        EXPECT_GE(c->ether, 0) << "day " << day << " castle " << c->castleNo;
        EXPECT_GE(c->durability, 0) << "day " << day << " castle " << c->castleNo;
        EXPECT_LE(c->durability, c->getMaxDurability()) << "day " << day << " castle " << c->castleNo;
        EXPECT_GE(c->truceDays, 0);
        // Captures set 3 and longer truces end at once, so nothing above 3 may be left after a
        // day.
        EXPECT_LE(c->truceDays, 3);
        for (int s = 0; s < CastleObj::kSlots; ++s) {
            EXPECT_GE(c->buildLevels[s], 0);
            EXPECT_LE(c->buildLevels[s], 30) << "day " << day << " castle " << c->castleNo;
        }
    }
    for (const HeroInfo* h : ud.heroInfos) EXPECT_TRUE(CastleMap::isCastleNo(h->castleNo)) << "hero " << h->heroId;
    EXPECT_GE(ud.warFunds, 0);
}

class YearOfCampaign : public EndOfDayTest, public ::testing::WithParamInterface<int> {};

TEST_P(YearOfCampaign, RunsAYearAndTheCampaignItLeavesSavesAndLoadsBack) {
    const int nation = GetParam();
    UserData& ud = newCampaign(nation);
    // Thousands of draws that no one compares would otherwise pile up in the recorded list.
    engine::Random::shared().setRecording(false);
    // A fixed seed per nation keeps each year repeatable while giving the three campaigns
    // different courses.
    engine::Random::shared().seed(static_cast<uint32_t>(2024 + nation));

    for (int day = 1; day <= 365; ++day) {
        ud.nextDayProcessEvent();
        expectSound(ud, ud.gameDay);
        // Ends at the first bad day; later days would only repeat the same failure in different
        // forms.
        if (::testing::Test::HasFailure()) return;
    }
    EXPECT_EQ(ud.gameDay, 366);
    int rivals = 0;
    // Adds 1 for each castle held by a nation that is neither neutral nor the player's.
    for (const CastleObj* c : ud.castles) rivals += c->nation != 0 && c->nation != nation;
    EXPECT_GT(rivals, 0) << "the rival nations played a year";
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 0u);

    ASSERT_TRUE(ud.saveGame());
    std::unique_ptr<UserData> loaded(new UserData());
    ASSERT_TRUE(loaded->loadGame());
    // Building the save stream again from the loaded campaign and comparing it whole covers the
    // saved state without listing its fields. The checks below compare further tables and values
    // directly.
    EXPECT_EQ(SaveFile::buildSlotStream(*loaded), SaveFile::buildSlotStream(ud));
    // Brings the running campaign's table up to date first, so the comparison does not depend on
    // when the year last refreshed it.
    ud.reflashUnitLevelTable(false);
    EXPECT_TRUE(std::equal(std::begin(ud.unitLevels), std::end(ud.unitLevels), std::begin(loaded->unitLevels)));
    for (int n = 0; n < 3; ++n) EXPECT_EQ(loaded->nationOpenUnits[n], ud.nationOpenUnits[n]) << "nation " << n + 1;
    EXPECT_EQ(loaded->monsterLevel, ud.monsterLevel);
}

INSTANTIATE_TEST_SUITE_P(EndOfDay, YearOfCampaign, ::testing::Values(1, 2, 3),
                         [](const auto& info) { return "nation" + std::to_string(info.param); });

}  // namespace
}  // namespace endofday_test
