/*
 * Exercises the hero panel of a defending player: which cards it shows, which taps count, and what
 * a tap costs. Each test fills the castle through panelWith, sets the ether on the host screen,
 * and then sends touches through the began, move and end checks. The host screen holds the ether
 * and records fired heroes, refusals and closings, so results are read from it and from the
 * panel's cards.
 */
#include <vector>

#include <gtest/gtest.h>

#include "StripHostFixture.h"
#include "core/HeroCard.h"
#include "core/HeroInfo.h"
#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "support/NodeFinder.h"

namespace {

class HeroPanelTest : public strip_test::StripTest {
protected:
    // The player defends castle 2 (castle number 3); these heroes stay there.
    HeroEntryList* panelWith(const std::vector<int>& heroIndexes) {
        // The board comes first, then the heroes are moved, and only then is the panel built,
        // since its cards follow the heroes' castle and nation at that moment.
        EXPECT_NE(quietBoard(), nullptr);
        UserData* u = UserData::getInstance();
        // Heroes who already stay in the castle are sent away first; otherwise the panel would
        // hold cards the test did not ask for.
        for (HeroInfo* h : u->heroInfos)
            if (h->castleNo == 3) h->castleNo = 0;
        for (int i : heroIndexes) {
            HeroInfo* h = u->heroInfos.at(static_cast<size_t>(i));
            h->nation = u->myNation;
            h->castleNo = 3;
            heroIds.push_back(h->heroId);
        }
        makeHeroes();
        heroes->showCardList(true);
        // Waits for the panel to finish sliding in, so that card positions and taps agree.
        stepSeconds(0.6f);
        return heroes;
    }
    static int costOf(HeroCard* card) { return HeroCard::getAbilityInfo(card->activeSkillIndex).etherCost; }
    static engine::Vec2 tapPoint(HeroCard* card) { return card->getPosition() + engine::Vec2(0, 0); }
    std::vector<int> heroIds;
};

TEST_F(HeroPanelTest, OneCardPerHeroOfThePlayersCastle) {
    panelWith({0, 5});
    ASSERT_EQ(heroes->cardCount, 2);
    ASSERT_EQ(heroes->cards.size(), 2u);
    const float h = engine::Director::getInstance()->getVisibleSize().height;
    EXPECT_EQ(heroes->cards.at(0)->heroId, heroIds[0]);
    EXPECT_EQ(heroes->cards.at(1)->heroId, heroIds[1]);
    // Cards are laid out sideways, so the second has its own x and shares the middle height of the
    // screen.
    EXPECT_FLOAT_EQ(heroes->cards.at(1)->getPositionX(), 630.0f);
    EXPECT_FLOAT_EQ(heroes->cards.at(1)->getPositionY(), h / 2);
    EXPECT_FLOAT_EQ(heroes->getPositionY(), 0.0f) << "slid in";
    EXPECT_FALSE(heroes->listHidden);
    const AbilityExplain ability = HeroCard::getAbilityInfo(heroes->cards.at(0)->activeSkillIndex);
    bool name = false, cost = false;
    heroes->cards.at(0)->visit([&](engine::Node* n) {
        if (auto* l = dynamic_cast<engine::Label*>(n)) {
            if (l->getString() == ability.name) name = true;
            if (l->getString() == "-" + std::to_string(ability.etherCost)) cost = true;
        }
    });
    EXPECT_TRUE(name);
    EXPECT_TRUE(cost);
}

TEST_F(HeroPanelTest, ExactCostFiresAndLeavesNothing) {
    panelWith({0, 5});
    HeroCard* card = heroes->cards.at(0);
    screen.playerEther = costOf(card);
    const int heroId = card->heroId;
    // The point is copied before the tap because firing takes the card out of the panel, and the
    // second tap still needs the same spot.
    const engine::Vec2 p = tapPoint(card);
    heroes->touchBeganCheck(p);
    heroes->touchEndCheck(p);
    EXPECT_EQ(screen.playerEther, 0);
    ASSERT_EQ(screen.fired, std::vector<int>{heroId});
    EXPECT_EQ(heroes->cardCount, 1);
    // The remaining card moves up to index 0, so an index held across a shot would point at the
    // wrong hero.
    EXPECT_EQ(heroes->cards.at(0)->heroId, heroIds[1]);
    EXPECT_EQ(screen.closed, 1);
    EXPECT_TRUE(heroes->listHidden);
    EXPECT_EQ(effectsPlayed("sound/se_menuOpen.wav"), 1u);
    // The same spot again: the panel is closed, nothing more fires.
    heroes->touchBeganCheck(p);
    heroes->touchEndCheck(p);
    EXPECT_EQ(screen.fired.size(), 1u);
}

TEST_F(HeroPanelTest, TooLittleEtherGivesTheNoticeAndKeepsTheCard) {
    panelWith({0});
    HeroCard* card = heroes->cards.at(0);
    ASSERT_GT(costOf(card), 0);
    // One short of the price is the closest refusal; the check above makes sure that this is not a
    // negative amount.
    screen.playerEther = costOf(card) - 1;
    heroes->touchBeganCheck(tapPoint(card));
    heroes->touchEndCheck(tapPoint(card));
    EXPECT_EQ(screen.notEnoughEther, 1);
    EXPECT_TRUE(screen.fired.empty());
    EXPECT_EQ(screen.playerEther, costOf(card) - 1);
    EXPECT_EQ(heroes->cardCount, 1);
}

TEST_F(HeroPanelTest, TheLastCardLeavesAnEmptyPanel) {
    panelWith({3});
    HeroCard* card = heroes->cards.at(0);
    // More than enough ether, so the price can't be what decides the outcome.
    screen.playerEther = 100000;
    heroes->touchBeganCheck(tapPoint(card));
    heroes->touchEndCheck(tapPoint(card));
    EXPECT_EQ(heroes->cardCount, 0);
    EXPECT_TRUE(heroes->cards.empty());
    EXPECT_EQ(screen.fired.size(), 1u);
}

TEST_F(HeroPanelTest, ADragFiresNothing) {
    panelWith({0});
    HeroCard* card = heroes->cards.at(0);
    screen.playerEther = 100000;
    const engine::Vec2 p = tapPoint(card);
    heroes->touchBeganCheck(p);
    // The move alone cancels the shot: touchMoved is set here, and the end of the touch then fires
    // nothing although the ether would cover the cost.
    heroes->touchMoveCheck({-11, 0}, p + engine::Vec2(-11, 0));
    heroes->touchEndCheck(p + engine::Vec2(-11, 0));
    EXPECT_TRUE(screen.fired.empty());
    EXPECT_TRUE(heroes->touchMoved);
}

TEST_F(HeroPanelTest, TapRectangleIsThePictureWidthAndTwiceItsHeight) {
    panelWith({0});
    HeroCard* card = heroes->cards.at(0);
    ASSERT_NE(card->cardSprite, nullptr);
    const engine::Size s = card->cardSprite->getContentSize();
    const engine::Vec2 c = card->getPosition();
    screen.playerEther = 100000;
    // The area reaches half a height below the card's position and one and a half above it. For a
    // picture 100 high that is -50 to +150, or 200 in all. Each of these points lies one unit
    // outside an edge.
    for (const engine::Vec2& miss : {c + engine::Vec2(s.width / 2 + 1, 0), c + engine::Vec2(0, -s.height / 2 - 1),
                                     c + engine::Vec2(0, s.height * 1.5f + 1)}) {
        heroes->touchBeganCheck(miss);
        heroes->touchEndCheck(miss);
    }
    EXPECT_TRUE(screen.fired.empty());
    // The upper right corner itself still counts, so the edges are inclusive.
    const engine::Vec2 top = c + engine::Vec2(s.width / 2, s.height * 1.5f);
    heroes->touchBeganCheck(top);
    heroes->touchEndCheck(top);
    EXPECT_EQ(screen.fired.size(), 1u);
}

TEST_F(HeroPanelTest, TheBarrageCardIsOfNoUseInADefence) {
    panelWith({4});  // hero 5: cannon barrage
    HeroCard* card = heroes->cards.at(0);
    ASSERT_EQ(card->activeSkillIndex, 1021);
    // The card is still shown but darkened, and a tap on it leaves ether and card as they were,
    // even with plenty to spend.
    EXPECT_EQ(card->cardSprite->getColor(), (engine::Color3B{80, 80, 80}));
    screen.playerEther = 100000;
    heroes->touchBeganCheck(tapPoint(card));
    heroes->touchEndCheck(tapPoint(card));
    EXPECT_TRUE(screen.fired.empty());
    EXPECT_EQ(screen.playerEther, 100000);
    EXPECT_EQ(heroes->cardCount, 1);
}

TEST_F(HeroPanelTest, ACastleWithoutHeroesGivesAnEmptyPanel) {
    panelWith({});
    EXPECT_EQ(heroes->cardCount, 0);
    // A touch on an empty panel has no card to find and must simply pass without firing.
    heroes->touchBeganCheck({320, 300});
    heroes->touchEndCheck({320, 300});
    EXPECT_TRUE(screen.fired.empty());
}

}  // namespace
