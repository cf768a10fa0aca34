/*
 * Checks the map's rules as plain functions, without opening a scene: routes and day counts, map
 * movement, counters, texts, income and batch upgrades. Castles are indexed from 0 to 40, while
 * the connection table and some helpers use numbers from 1, so conversions by one appear
 * throughout. Day counts are compared with a slow walk over the same ownership flags, which serves
 * as the reference. The campaign tests at the end change a user's castles directly, then compare
 * the computed figures with the state after a day or an upgrade.
 */
#include <algorithm>
#include <cmath>
#include <random>

#include <gtest/gtest.h>

#include "campaign/WorldMapRules.h"
#include "core/CastleMap.h"
#include "core/HeroTable.h"
#include "core/RollingCounter.h"
#include "core/RulesFixture.h"
#include "engine/base/Random.h"

namespace {

using Flags = WorldMapRules::CastleFlags;

// Indices count from 0; castles not listed stay false.
Flags flagsOf(std::initializer_list<int> indices) {
    Flags f{};
    for (int i : indices) f[static_cast<size_t>(i)] = true;
    return f;
}

// The day count as the game first walked it: every simple path through own
// castles, depth first.
void walkDays(int castle, int depth, std::vector<int> visited, int target, const Flags& own,
              std::vector<int>& candidates) {
    // Tested before the neighbours, so a path that gets this deep counts as 10 even if the target
    // is next door. It also bounds the recursion.
    if (depth >= 11) {
        candidates.push_back(10);
        return;
    }
    // The connection table takes and returns castle numbers from 1, hence the + 1 here and the - 1
    // below.
    std::vector<int> links = CastleMap::getCastleConnectInfo(castle + 1);
    // This comes before the ownership test, so the target itself need not be owned. Walking on
    // from here could only give longer ways.
    if (std::find(links.begin(), links.end(), target + 1) != links.end()) {
        candidates.push_back(depth);
        return;
    }
    for (int n : links) {
        int k = n - 1;
        if (!own[static_cast<size_t>(k)] || std::find(visited.begin(), visited.end(), k) != visited.end()) continue;
        // Each branch gets its own copy of the path, so castles visited on one branch stay open to
        // its siblings.
        std::vector<int> next{castle};
        next.insert(next.end(), visited.begin(), visited.end());
        walkDays(k, depth + 1, next, target, own, candidates);
    }
}

// The walk starts at depth 1, so a direct neighbour is one day away. Without any way there are no
// candidates and the answer is 999, the same value findDate gives.
int walkedDays(int from, int target, const Flags& own) {
    std::vector<int> candidates;
    walkDays(from, 1, {}, target, own, candidates);
    return candidates.empty() ? 999 : *std::min_element(candidates.begin(), candidates.end());
}

// Castles keep their place relative to the middle of the view: from 1024 x 768 to 960 x 640 the
// position moves by half the difference, 32 on x and 64 on y.
TEST(WorldMapRules, CastlePositionsFollowTheVisibleSize) {
    EXPECT_EQ(WorldMapRules::castlePosition(0, {1024, 768}), engine::Vec2(543, 477));
    EXPECT_EQ(WorldMapRules::castlePosition(0, {960, 640}), engine::Vec2(511, 413));
    EXPECT_EQ(WorldMapRules::castlePosition(40, {960, 640}), engine::Vec2(1399, 599));
}

TEST(WorldMapRules, TransportTargetsGoThroughOwnCastlesNotUnderAttack) {
    Flags own = flagsOf({0, 1, 5, 9, 2, 6});
    // Depth first in neighbour order.
    EXPECT_EQ(WorldMapRules::findTransAbleList(0, own, {}), (std::vector<int>{1, 5, 6, 9, 2}));
    // Castle 5 under attack: neither a target nor a way to 9.
    EXPECT_EQ(WorldMapRules::findTransAbleList(0, own, flagsOf({5})), (std::vector<int>{1, 2, 6}));
    // Nothing own around: no target.
    EXPECT_TRUE(WorldMapRules::findTransAbleList(40, own, {}).empty());
    // 41 is one past the last castle index and gets an empty list, not a failed lookup.
    EXPECT_TRUE(WorldMapRules::findTransAbleList(41, own, {}).empty());
}

// Castle 0 borders 1, 2 and 6. Castle 1 is own and drops out, which leaves 2 and 6.
TEST(WorldMapRules, InvasionTargetsAreForeignNeighboursNotUnderAttack) {
    Flags own = flagsOf({0, 1});
    EXPECT_EQ(WorldMapRules::invasionTargets(0, own, {}), (std::vector<int>{2, 6}));
    EXPECT_EQ(WorldMapRules::invasionTargets(0, own, flagsOf({6})), (std::vector<int>{2}));
    EXPECT_TRUE(WorldMapRules::invasionTargets(0, flagsOf({0, 1, 2, 6}), {}).empty());
}

TEST(WorldMapRules, DayCountsOnSmallMaps) {
    Flags own = flagsOf({0, 1, 5, 9});
    // The day count equals the number of links walked: 0 to 1 is one, and 0 over 1 and 5 to 9 is
    // three.
    EXPECT_EQ(WorldMapRules::findDate(0, 1, own), 1);  // neighbours
    EXPECT_EQ(WorldMapRules::findDate(0, 9, own), 3);  // over two own castles
    // A castle under attack may lie on the counted way.
    EXPECT_EQ(WorldMapRules::findDate(0, 9, own), walkedDays(0, 9, own));
    // No own way there.
    EXPECT_EQ(WorldMapRules::findDate(0, 40, flagsOf({0, 40})), 999);
    EXPECT_EQ(WorldMapRules::findDate(0, 41, own), 999);
}

// Twelve random ownership maps, with a fixed seed so that a failure can be repeated. Only targets
// that findTransAbleList reaches are compared, so the 999 case is left to the small maps above.
TEST(WorldMapRules, DayCountMatchesTheExhaustiveWalk) {
    std::mt19937 gen(7);
    std::bernoulli_distribution owned(0.55);
    for (int round = 0; round < 12; ++round) {
        Flags own{};
        for (bool& f : own) f = owned(gen);
        for (int from = 0; from < 41; ++from) {
            if (!own[static_cast<size_t>(from)]) continue;
            for (int target : WorldMapRules::findTransAbleList(from, own, {})) {
                SCOPED_TRACE(testing::Message() << "round " << round << " " << from << " -> " << target);
                ASSERT_EQ(WorldMapRules::findDate(from, target, own), walkedDays(from, target, own));
            }
        }
    }
    // A long chain: the route along the map's west and south is capped.
    Flags all{};
    // With every castle owned the walk has the most branches, so only four pairs are compared.
    // Paths it cuts off enter as 10, and the minimum drops them when a shorter way exists.
    all.fill(true);
    for (auto [from, target] : {std::pair{2, 3}, {0, 26}, {26, 2}, {14, 40}}) {
        SCOPED_TRACE(testing::Message() << from << " -> " << target);
        EXPECT_EQ(WorldMapRules::findDate(from, target, all), walkedDays(from, target, all));
    }
}

TEST(WorldMapRules, DayCountOnTheLongestWay) {
    // The map's widest pair, with only the castles of one shortest way owned:
    // eight days (no way on this map reaches the ten-day cap).
    Flags own = flagsOf({2, 0, 1, 4, 32, 30, 29, 27, 39});
    // Nine owned castles in a chain have eight links between them, hence eight days. The count
    // must be the same from the other end.
    EXPECT_EQ(WorldMapRules::findDate(2, 39, own), 8);
    EXPECT_EQ(walkedDays(2, 39, own), 8);
    EXPECT_EQ(WorldMapRules::findDate(39, 2, own), 8);
}

TEST(WorldMapRules, AngleByQuadrant) {
    struct Case {
        engine::Vec2 b;
        float angle;
    };
    // With y pointing up, angles grow clockwise from the right: down right is 45, down left 135. A
    // target just above the horizontal therefore comes out just under 360, not near 0, and the
    // last case falls within the tolerance.
    const Case cases[] = {
        {{10, 10}, 315.0f},   // up right
        {{-10, 10}, 225.0f},  // up left
        {{-10, -10}, 135.0f}, // down left
        {{10, -10}, 45.0f},   // down right
        {{10, 0.0001f}, 360.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.x << "," << c.b.y);
        EXPECT_NEAR(WorldMapRules::getAngle({0, 0}, c.b), c.angle, 0.01f);
    }
}

TEST(WorldMapRules, FocusEndsFromEveryOffset) {
    // The goal is the layer position that brings the point to the middle of the view: 960 / 2 -
    // 500 = -20 and 640 / 2 - 400 = -80.
    engine::Vec2 goal = WorldMapRules::focusGoal({500, 400}, {960, 640}, 1.0f);
    EXPECT_EQ(goal, engine::Vec2(-20, -80));
    // Steps of 23 and 17 do not divide the 72 and 36 of a focus step, so the offsets leave many
    // different remainders. The farthest start needs about 14 steps, well under the limit of 100
    // frames.
    for (float dx = -700; dx <= 700; dx += 23) {
        for (float dy = -500; dy <= 500; dy += 17) {
            engine::Vec2 p = goal + engine::Vec2(dx, dy);
            int frames = 0;
            bool done = false;
            while (!done && frames < 100) {
                WorldMapRules::FocusStep s = WorldMapRules::focusStep(p, goal);
                p = s.position;
                done = s.done;
                ++frames;
            }
            ASSERT_TRUE(done) << "offset " << dx << "," << dy;
            // The focus may stop short of the goal, but by no more than two steps on each axis.
            EXPECT_LE(std::fabs(p.x - goal.x), 72.0f + 72.0f);
            EXPECT_LE(std::fabs(p.y - goal.y), 36.0f + 36.0f);
        }
    }
    // The old stall: 70 above on x and 34 above on y never moves.
    EXPECT_TRUE(WorldMapRules::focusStep(goal + engine::Vec2(70, 34), goal).done);
    // Far away it steps 72 and 36.
    WorldMapRules::FocusStep far = WorldMapRules::focusStep(goal + engine::Vec2(300, -300), goal);
    // Both axes move toward the goal in the same step: 300 - 72 = 228 and -300 + 36 = -264.
    EXPECT_FALSE(far.done);
    EXPECT_EQ(far.position, goal + engine::Vec2(228, -264));
}

TEST(WorldMapRules, DragIsDampedPastTheEndsAndGlidesBack) {
    // The factor falls with the distance past the end, measured against the view's width: 200 past
    // gives about 0.79, and 1000 past would be negative and is held at 0.
    EXPECT_FLOAT_EQ(WorldMapRules::dragFactor(200, 2000, 960), 1.0f - 200.0f / 960.0f);
    EXPECT_FLOAT_EQ(WorldMapRules::dragFactor(1000, 2000, 960), 0.0f);
    EXPECT_FLOAT_EQ(WorldMapRules::dragFactor(0, 2000, 960), 1.0f);
    EXPECT_FLOAT_EQ(WorldMapRules::dragFactor(-1000, 2000, 960), 1.0f);
    // The far end lies at 960 - 2000 = -1040. This is 480 past it, half the view, so half the drag
    // remains.
    EXPECT_FLOAT_EQ(WorldMapRules::dragFactor(-1520, 2000, 960), 0.5f);

    // Released at x 200: pulled back by (0 - x) x dt x 5 each frame, no velocity.
    const float dt = 1.0f / 60.0f;
    // Only x is past an end here; y may run from -960 to 0, so -100 is inside and gets no pull.
    engine::Vec2 p{200, -100};
    engine::Vec2 v{-30, 0};
    int frames = 0;
    for (;;) {
        WorldMapRules::GlideStep s = WorldMapRules::glideStep(p, v, {2000, 1600}, {960, 640}, dt);
        // The first pull is 200 / 60 x 5, about 16.7 back toward the edge.
        if (frames == 0) {
            EXPECT_FLOAT_EQ(s.step.x, -200.0f * dt * 5.0f);
        }
        EXPECT_FLOAT_EQ(s.velocity.x, 0.0f);
        p += s.step;
        v = s.velocity;
        ++frames;
        if (s.done) {
            EXPECT_LE(s.step.length(), 0.1f);
            break;
        }
        ASSERT_LT(frames, 1000);
    }
    // Each frame takes off a twelfth of the remaining distance, so the map never lands exactly on
    // the edge. The glide ends once a step is 0.1 or less, which leaves x a little above 1.
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 2.0f);
    // Inside the map a glide only loses speed: v - v x dt x 5 each frame.
    WorldMapRules::GlideStep inside = WorldMapRules::glideStep({-300, -300}, {12, 0}, {2000, 1600}, {960, 640}, dt);
    // 12 - 12 / 60 x 5 = 11. The step has the opposite sign of the velocity, so the layer moves by
    // -11.
    EXPECT_FLOAT_EQ(inside.velocity.x, 12.0f - 12.0f * dt * 5.0f);
    EXPECT_FLOAT_EQ(inside.step.x, -inside.velocity.x);
}

TEST(WorldMapRules, PinchStepsAndClamps) {
    // A second distance smaller than the first shrinks the map, a larger one enlarges it, and
    // equal distances leave it alone.
    EXPECT_FLOAT_EQ(WorldMapRules::pinchScale(1.0f, 100, 90), 0.97f);
    EXPECT_FLOAT_EQ(WorldMapRules::pinchScale(1.0f, 90, 100), 1.03f);
    EXPECT_FLOAT_EQ(WorldMapRules::pinchScale(1.0f, 90, 90), 1.0f);
    float s = 1.0f;
    // Fifty pinches are far more than either limit needs, so the result shows the clamp: 0.7 at
    // the bottom, 1.2 at the top.
    for (int i = 0; i < 50; ++i) s = WorldMapRules::pinchScale(s, 100, 50);
    EXPECT_FLOAT_EQ(s, 0.7f);
    for (int i = 0; i < 50; ++i) s = WorldMapRules::pinchScale(s, 50, 100);
    EXPECT_FLOAT_EQ(s, 1.2f);
}

TEST(WorldMapRules, CounterRollsInShrinkingSteps) {
    std::vector<int> shown;
    int v = 0;
    while (v != 123456) {
        v = RollingCounter::stepMoney(v, 123456);
        shown.push_back(v);
        ASSERT_LT(shown.size(), 100u);
    }
    // Each step is the largest power of ten that still fits the remainder: 100000 once, 10000
    // twice, 1000 three times, 100 four times. The last 56 go in four steps of 14.
    EXPECT_EQ(shown, (std::vector<int>{100000, 110000, 120000, 121000, 122000, 123000, 123100, 123200, 123300,
                                       123400, 123414, 123428, 123442, 123456}));
    // The counter also runs down, and a remainder smaller than the last step lands exactly on the
    // target instead of passing it.
    EXPECT_EQ(RollingCounter::stepMoney(500, 0), 400);
    EXPECT_EQ(RollingCounter::stepMoney(10, 0), 0);
}

TEST(WorldMapRules, SliderAndHeroSlots) {
    // The knob runs from x 55 to 575, a span of 520. At 315 it is halfway, so 1001 gives 500.5,
    // cut to 500. Positions outside the track count as its nearer end.
    EXPECT_EQ(WorldMapRules::sliderEther(1000, 55), 0);
    EXPECT_EQ(WorldMapRules::sliderEther(1001, 315), 500);
    EXPECT_EQ(WorldMapRules::sliderEther(1000, 575), 1000);
    EXPECT_EQ(WorldMapRules::sliderEther(1000, 900), 1000);
    EXPECT_EQ(WorldMapRules::sliderEther(1000, -10), 0);
    EXPECT_EQ(WorldMapRules::heroIconSlot(0), engine::Vec2(75, 225));
    // Four icons fill a row, 56 apart both ways. Slot 5 is the second in the second row: 75 + 56 =
    // 131 and 225 - 56 = 169.
    EXPECT_EQ(WorldMapRules::heroIconSlot(5), engine::Vec2(131, 169));
    EXPECT_EQ(WorldMapRules::heroIconSlot(11), engine::Vec2(243, 113));
    // Reading order: higher first, then left first; a drop lands anywhere.
    std::vector<engine::Vec2> icons{{131, 169}, {300, 260}, {75, 225}, {20, 169}, {187, 225}};
    // The result holds indices into the input, not positions: (300, 260) is highest, so 1 comes
    // first, and the two icons at height 225 follow from left to right as 2 and 4.
    EXPECT_EQ(WorldMapRules::readingOrder(icons), (std::vector<size_t>{1, 2, 4, 3, 0}));
}

TEST(WorldMapRules, TransportToastsByCaseAndLanguage) {
    // The formats differ in the order of their types, so passing the arguments in the wrong
    // language's order would put a string where a number belongs.
    const std::string f1en = "%d ether: %s -> %s, %d days", f1kr = "%s -> %s: %d, %d";
    const std::string f2 = "%s|%s|%s|%d";
    const std::string f3en = "%d and %s: %s -> %s, %d", f3kr = "%s -> %s: %d, %s, %d";
    auto toast = [&](int language, int ether, const std::string& names) {
        bool en = language == LanguageEnglish;
        return WorldMapRules::transportToast(language, ether, names, "Ash", "Elm", 3, en ? f1en : f1kr, f2,
                                             en ? f3en : f3kr);
    };
    EXPECT_EQ(toast(LanguageEnglish, 120, ""), "120 ether: Ash -> Elm, 3 days");
    EXPECT_EQ(toast(LanguageKorean, 120, ""), "Ash -> Elm: 120, 3");
    EXPECT_EQ(toast(LanguageEnglish, 0, "A, B"), "A, B|Ash|Elm|3");
    EXPECT_EQ(toast(LanguageKorean, 0, "A, B"), "Ash|Elm|A, B|3");
    EXPECT_EQ(toast(LanguageEnglish, 7, "A"), "7 and A: Ash -> Elm, 3");
    EXPECT_EQ(toast(LanguageKorean, 7, "A"), "Ash -> Elm: 7, A, 3");
    // With neither ether nor heroes there is nothing to announce, and the toast is empty.
    EXPECT_EQ(toast(LanguageEnglish, 0, ""), "");
    EXPECT_EQ(WorldMapRules::joinHeroNames({"A", "B"}), "A, B");
    // At most three names are joined; a fourth is dropped without a mark.
    EXPECT_EQ(WorldMapRules::joinHeroNames({"A", "B", "C", "D"}), "A, B, C");
}

TEST(WorldMapRules, DayAndPromotionTexts) {
    EXPECT_EQ(WorldMapRules::nextDayTextId(1, 100), 10682);
    // When the first argument is 0, the second decides the text, and the change comes between 9
    // and 10.
    EXPECT_EQ(WorldMapRules::nextDayTextId(0, 9), 10684);
    EXPECT_EQ(WorldMapRules::nextDayTextId(0, 10), 10683);
    EXPECT_STREQ(WorldMapRules::couponResultText(2), "이미 사용한 코드입니다.");
    EXPECT_STREQ(WorldMapRules::couponResultText(6), "인증에 실패했습니다.");
    // Codes without a text give an empty string, not a null pointer, so callers can show the
    // result directly.
    EXPECT_STREQ(WorldMapRules::couponResultText(7), "");
    EXPECT_STREQ(WorldMapRules::couponResultText(-1), "");
    EXPECT_EQ(WorldMapRules::videoReward(true).orbs, 30);
    EXPECT_EQ(WorldMapRules::videoReward(true).textId, 10754);
    EXPECT_EQ(WorldMapRules::videoReward(false).orbs, 50);
    EXPECT_EQ(WorldMapRules::videoReward(false).textId, 10753);
}

// The limit is 64 bytes, not 64 characters, and a multibyte character that would cross it is left
// out whole.
TEST(WorldMapRules, CouponTextIsCutOnACharacterBoundary) {
    EXPECT_EQ(WorldMapRules::capCouponText("ABC"), "ABC");
    EXPECT_EQ(WorldMapRules::capCouponText(std::string(64, 'x')).size(), 64u);
    EXPECT_EQ(WorldMapRules::capCouponText(std::string(70, 'x')).size(), 64u);
    // 63 ASCII bytes and a three-byte character: the character would end at
    // byte 66, so it is dropped whole.
    std::string text = std::string(63, 'x') + "한" + "y";
    // The y after the dropped character does not move up into the free byte; the cut ends the
    // text.
    EXPECT_EQ(WorldMapRules::capCouponText(text), std::string(63, 'x'));
    std::string hangul;
    for (int i = 0; i < 30; ++i) hangul += "한";
    // Thirty characters of three bytes make 90. Twenty-one fit in 63, and the next would end at
    // 66.
    EXPECT_EQ(WorldMapRules::capCouponText(hangul).size(), 63u);
}

TEST(WorldMapRules, PlaneHeadingsAtTheBoundaries) {
    struct Case {
        engine::Vec2 target;  // the plane is at (0, 0)
        int heading;
    };
    // Headings run clockwise from 0 for down: 2 is left, 4 up, 6 right, with the diagonals
    // between. The bands are not mirror images: (119, 100) gives 4 but (-119, 100) gives 3, and
    // (200, 59) gives 5 but (-200, 59) gives 2. A plane already on its target gets 0.
    const Case cases[] = {
        {{0, -100}, 0},     {{119, -100}, 0},  {{-119, -100}, 0},  {{-120, -100}, 1}, {{120, -100}, 7},
        {{-200, -100}, 1},  {{-200, 0}, 2},    {{-200, 59}, 2},    {{-200, 100}, 3},  {{0, 100}, 4},
        {{119, 100}, 4},    {{120, 100}, 5},   {{200, 0}, 6},      {{200, 59}, 5},    {{200, -59}, 6},
        {{0, 0}, 0},        {{-119, 100}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.target.x << "," << c.target.y);
        EXPECT_EQ(WorldMapRules::planeHeading({0, 0}, c.target), c.heading);
    }
}

TEST(WorldMapRules, PlaneCoversNineHundredPointsInFiveLegs) {
    engine::Vec2 p{400, 400};
    engine::Vec2 target{1300, 400};
    int legs = 0;
    while (p.distance(target) >= WorldMapRules::kPlaneArrival) {
        engine::Vec2 next = WorldMapRules::planeLegEnd(p, target);
        // A leg is at most 180 long, so 900 points take five; the extra 0.01 allows for float
        // rounding.
        EXPECT_LE(p.distance(next), 180.01f);
        p = next;
        ++legs;
        ASSERT_LE(legs, 10);
    }
    EXPECT_EQ(legs, 5);
    // A target only 3 away is too near for a leg, so the plane's own position comes back.
    EXPECT_EQ(WorldMapRules::planeLegEnd({0, 0}, {3, 0}), engine::Vec2(0, 0));
}

// Income and the batch upgrade on a small campaign.
class WorldMapCampaignTest : public rules_test::RulesTest {};

TEST_F(WorldMapCampaignTest, IncomeRangeMatchesTheEndOfDayAtBothRolls) {
    auto ud = newCampaign(1);
    build(*ud, 1, 0, BuildingMarket, 3);
    build(*ud, 1, 1, BuildingMarket, 0);  // counts its hero bonus though level 0
    build(*ud, 2, 0, BuildingMarket, 2);
    build(*ud, 20, 0, BuildingMarket, 9);  // a rival's
    WorldMapRules::IncomeRange range = WorldMapRules::increaseInfo(*ud);
    // The hero bonus is added once per market, so castle 1 with two markets gets it twice.
    int b1 = 3 + 0 + 2 * ud->addMarketLevelByHero(1);
    int b2 = 2 + ud->addMarketLevelByHero(2);
    // Each castle's share is cut to a whole number before its fixed 250 is added, so summing the
    // levels first could give another total. Three levels at the high roll make 3 x 120 x 1.5 =
    // 540, plus 250.
    EXPECT_EQ(range.minimum, static_cast<int>(b1 * 120.0f * 0.7f) + 250 + static_cast<int>(b2 * 120.0f * 0.7f) + 250);
    EXPECT_EQ(range.maximum, static_cast<int>(b1 * 120.0f * 1.5f) + 250 + static_cast<int>(b2 * 120.0f * 1.5f) + 250);

    // The day's own sums at the two ends of its roll.
    for (auto [roll, expected] : {std::pair{0.7, range.minimum}, {1.5, range.maximum}}) {
        int total = 0;
        for (int castleNo : {1, 2}) {
            CastleObj* c = ud->castles[static_cast<size_t>(castleNo - 1)];
            c->durability = c->getMaxDurability();
            // Reset for each castle, so that the total adds only this castle's share.
            ud->todayIncome = 0;
            // The first scripted draw is the income roll. The script is set again for each castle
            // because the event uses up its draws.
            engine::Random::shared().script({roll, 50.0});
            ud->castleNextDayEvent(castleNo - 1);
            total += ud->todayIncome;
        }
        engine::Random::shared().stopScript();
        EXPECT_EQ(total, expected) << "roll " << roll;
    }
}

TEST_F(WorldMapCampaignTest, BatchUpgradeOnAFixture) {
    auto ud = newCampaign(1);
    CastleObj* c = ud->castles[0];
    // The three arrays are read by column: slot 2 holds building 2001 at level 5 with no work
    // under way. Any day value other than 0, whether -1 or 2, keeps a slot out of the batch.
    const int layers[8] = {BuildingPub, 1101, 2001, 0, 4001, 3001, 1201, 0};
    const int levels[8] = {1, 30, 5, 0, 2, 29, 4, 0};
    const int days[8] = {0, 0, 0, 0, -1, 0, 2, 0};
    for (int s = 0; s < 8; ++s) {
        c->buildLayers[s] = layers[s];
        c->buildLevels[s] = levels[s];
        c->buildDays[s] = days[s];
    }
    // Counted: the defence tower (5) and the ether building (29); not the pub,
    // the level-30 soldiers, the market being upgraded or the archers building.
    WorldMapRules::BatchUpgrade price = WorldMapRules::batchUpgradePrice(*ud, 0);
    EXPECT_EQ(price.slots, 2);
    // Each slot costs 600 plus 64 per current level: 920 for level 5 and 2456 for level 29,
    // together 3376.
    EXPECT_EQ(price.funds, (600 + 64 * 5) + (600 + 64 * 29));
    EXPECT_EQ(price.ap, 2 * 10);

    // A hero with the 30 percent AP sale staying in the castle.
    constexpr int kApSale30 = 2025;
    int saleHero = 0;
    for (HeroInfo* h : ud->heroInfos)
        if (HeroTable::castleSkill(h->heroId) == kApSale30) saleHero = h->heroId;
    // Without a hero of this skill in the table the sale could not be tested, so the test stops
    // here.
    ASSERT_NE(saleHero, 0);
    placeHero(*ud, saleHero, 1, 1);
    price = WorldMapRules::batchUpgradePrice(*ud, 0);
    // The sale takes 30 percent off each slot's 10 points, so two slots cost 14 instead of 20.
    EXPECT_EQ(price.ap, 2 * 7);

    ud->warFunds = price.funds - 1;
    ud->activePoint = 100;
    // One short of the price refuses the whole batch and starts no work; the exact sum is enough
    // and leaves 0.
    EXPECT_FALSE(WorldMapRules::applyBatchUpgrade(*ud, 0, price));
    EXPECT_EQ(c->buildDays[2], 0);
    ud->warFunds = price.funds;
    EXPECT_TRUE(WorldMapRules::applyBatchUpgrade(*ud, 0, price));
    EXPECT_EQ(ud->warFunds, 0);
    EXPECT_EQ(ud->activePoint, 100 - 14);
    // Only slots 2 and 5 change, to -1. Slots 4 and 6 keep the work they already had.
    const int after[8] = {0, 0, -1, 0, -1, -1, 2, 0};
    for (int s = 0; s < 8; ++s) EXPECT_EQ(c->buildDays[s], after[s]) << "slot " << s;
    EXPECT_EQ(WorldMapRules::batchUpgradePrice(*ud, 41).slots, 0);
}

}  // namespace

namespace {

TEST(WorldMapRules, BuildingIconNamesBySlotId) {
    const std::pair<int, const char*> named[] = {{1101, "soldier"},    {1104, "templeKnight"}, {1109, "royalGuard"},
                                                 {1205, "meister"},    {1303, "assassin"},     {1408, "wizard"},
                                                 {2001, "defense"},    {3001, "ether"},        {4001, "market"},
                                                 {5001, "pub"}};
    for (auto [slot, name] : named) EXPECT_STREQ(WorldMapRules::buildIconName(slot), name) << slot;
    int known = 0;
    // Scanning the whole range and counting catches a name given to an unexpected id, which the
    // table above would not notice.
    for (int slot = 1; slot < 6000; ++slot)
        if (WorldMapRules::buildIconName(slot)) ++known;
    EXPECT_EQ(known, 29);
    EXPECT_EQ(WorldMapRules::buildIconName(0), nullptr);
    EXPECT_EQ(WorldMapRules::buildIconName(1110), nullptr);
}

}  // namespace
