/*
 * Checks how a hero card is filled from the hero table, along with the static lookups that need no
 * card. A card created with true as its second argument carries the row's values but no child
 * nodes, while false also attaches a picture as its child. Each card is held by a RefPtr for the
 * length of its test. The last two tests step past both ends of the rank grade and ability id
 * ranges.
 */
#include <gtest/gtest.h>

#include "core/HeroCard.h"
#include "engine/2d/Sprite.h"
#include "engine/base/Ref.h"
#include "RulesFixture.h"

namespace {

using rules_test::RulesTest;

TEST_F(RulesTest, DataOnlyCardCarriesTheHeroTableRow) {
    engine::RefPtr<HeroCard> card(HeroCard::create(31, true));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->heroId, 31);
    // Name text ids are 10174 plus the hero id, so hero 31 gets 10174 + 31 = 10205.
    EXPECT_EQ(card->name, "text 10205");
    EXPECT_EQ(card->activeSkillIndex, 1001);
    EXPECT_EQ(card->castleSkillIndex, 2021);
    EXPECT_EQ(card->beerLimit, 5);
    EXPECT_EQ(card->beerCount, 0);
    EXPECT_EQ(card->recruitStandPoint, 1100);
    EXPECT_EQ(card->routeCastles, std::vector<int>({9, 11, 13, 21, 22, 23}));
    EXPECT_EQ(card->questionIds, std::vector<int>({96, 99, 100}));
    EXPECT_EQ(card->questionAnswers, std::vector<int>({2, 3, 2}));
    EXPECT_EQ(card->getChildrenCount(), 0u);
    EXPECT_EQ(card->cardSprite, nullptr);
    EXPECT_EQ(card->msgBubble, nullptr);
    EXPECT_EQ(card->msgLabel, nullptr);
}

// Ids 0 and 41 sit just outside the table's 1 to 40. The card is still created and keeps the id it
// was given, so a non-null card does not prove that the hero exists.
TEST_F(RulesTest, UnknownHeroKeepsTheDefaults) {
    for (int id : {0, 41}) {
        SCOPED_TRACE(id);
        engine::RefPtr<HeroCard> card(HeroCard::create(id, true));
        ASSERT_TRUE(card);
        EXPECT_EQ(card->heroId, id);
        // This is also the name hero 1 gets (10174 + 1), so the name cannot tell an unknown hero
        // apart.
        EXPECT_EQ(card->name, "text 10175");
        EXPECT_EQ(card->activeSkillIndex, 0);
        EXPECT_EQ(card->castleSkillIndex, 0);
        // Going through create gives 5 even without a table row; a card that is only constructed
        // has 0 here.
        EXPECT_EQ(card->beerLimit, 5);
        EXPECT_EQ(card->recruitStandPoint, 0);
        EXPECT_TRUE(card->routeCastles.empty());
        EXPECT_TRUE(card->questionIds.empty());
        EXPECT_TRUE(card->questionAnswers.empty());
    }
}

TEST_F(RulesTest, ConstructedCardIsEmptyUntilInit) {
    engine::RefPtr<HeroCard> card(new HeroCard());
    card->release();  // the handle keeps the only reference
    EXPECT_EQ(card->heroId, 0);
    EXPECT_EQ(card->beerLimit, 0);
    EXPECT_TRUE(card->name.empty());
    EXPECT_EQ(card->getChildrenCount(), 0u);
}

TEST_F(RulesTest, CardWithPictureShowsItsCardAsOnlyChild) {
    engine::RefPtr<HeroCard> card(HeroCard::create(5, false));
    ASSERT_TRUE(card);
    ASSERT_NE(card->cardSprite, nullptr);
    ASSERT_EQ(card->getChildrenCount(), 1u);
    EXPECT_EQ(card->getChildren()[0], card->cardSprite);
    ASSERT_NE(card->cardSprite->getTexture(), nullptr);
    // Matching a substring leaves room for a directory in front. The hero id is padded to two
    // digits, so 5 becomes card_05.
    EXPECT_NE(card->cardSprite->getTexture()->getPath().find("card/card_05.png"), std::string::npos);
}

TEST(HeroCardStandPoints, RankGradeBonus) {
    const int expected[19] = {0, 40, 60, 80, 120, 140, 160, 180, 200, 250, 300, 350, 400, 500, 600, 700, 800, 900, 1000};
    for (int g = 0; g < 19; ++g) EXPECT_EQ(HeroCard::getStandPointByRankGrade(g), expected[g]) << g;
    // Grades run from 0 to 18; a grade on either side earns no bonus instead of reading outside
    // the list.
    EXPECT_EQ(HeroCard::getStandPointByRankGrade(19), 0);
    EXPECT_EQ(HeroCard::getStandPointByRankGrade(-1), 0);
}

TEST_F(RulesTest, AbilityInfoAtEachBoundary) {
    struct Case {
        int id;
        const char* name;
        const char* explain;
        int cost;
    };
    // Ids 1001 to 1027 are battle abilities with an ether cost, and 2001 to 2027 are castle
    // abilities, which cost 0. In the rows up to 2021 the castle explanation is a sentence built
    // around the bonus, which cycles through 1, 2, 3: 2005 gives (2005 - 2001) % 3 + 1 = 2. From
    // 2022 on it is a stored text. Ids outside both ranges give empty strings and cost 0.
    const Case cases[] = {
        {1000, "", "", 0},
        {1001, "text 10215", "text 10269", 4500},
        {1007, "text 10221", "text 10275", 360},
        {1027, "text 10241", "text 10295", 1200},
        {1028, "", "", 0},
        {2000, "", "", 0},
        {2001, "text 10242", "Every Market here counts as a Market 1 levels higher.", 0},
        {2005, "text 10246", "Every Defence here counts as a Defence 2 levels higher.", 0},
        {2009, "text 10250", "Every Ether here counts as a Ether 3 levels higher.", 0},
        {2010, "text 10251", "Attack line +1.", 0},
        {2012, "text 10253", "Attack line +3.", 0},
        {2013, "text 10254", "Range line +1.", 0},
        {2018, "text 10259", "Dex line +3.", 0},
        {2021, "text 10262", "Magic line +3.", 0},
        {2022, "text 10263", "text 10304", 0},
        {2027, "text 10268", "text 10309", 0},
        {2028, "", "", 0},
        {999, "", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        AbilityExplain info = HeroCard::getAbilityInfo(c.id);
        EXPECT_EQ(info.name, c.name);
        EXPECT_EQ(info.explain, c.explain);
        EXPECT_EQ(info.etherCost, c.cost);
    }
}

}  // namespace
