/*
 * Opens the hero card gallery over a prepared campaign and drives it with arrow taps, the back
 * key, direct button callbacks and stepped time. The tests share openGallery, which writes hero
 * ownership into the UserData singleton, then builds and runs the scene, so ownership has to be
 * decided before the call. Results are read from the scene's own fields and compared with the
 * campaign data. An empty scene takes the place of the world map and counts its openings, which is
 * how leaving is observed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "army/HeroCardScene.h"
#include "core/CastleMap.h"
#include "core/DataManager.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/event/EventDispatcher.h"
#include "host/FaithfulHost.h"
#include "host/NativeCallbacks.h"
#include "shell/GooglePlayIAB.h"
#include "shell/NativeCallbacks.h"
#include "shell/PurchaseLayer.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace {

using SceneChange::Screen;
using testing_support::tap;

// Sets up recorded audio, a new purchase instance, the native callbacks and a counting world map
// for each test. TearDown takes these down in the reverse order, after the listeners have gone.
class HeroCardSceneTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        engine::AudioEngine::setRecording(true);
        GooglePlayIAB::destroyInstanceForTests();
        NativeBridgeCallbacks::install();
        // The factory captures this, so ScreenTable::clear in TearDown has to run before the
        // fixture object dies.
        ScreenTable::add(Screen::WorldMap, [this] {
            ++worldMaps;
            return engine::Scene::create();
        });
    }
    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        ScreenTable::clear();
        NativeBridgeCallbacks::uninstall();
        GooglePlayIAB::destroyInstanceForTests();
        EngineTest::TearDown();
    }

    // The player owns the first n heroes, all in castle `castle`.
    HeroCardScene* openGallery(int n, int castle = 3) {
        UserData* user = UserData::getInstance();
        const int nation = DataManager::getInstance()->myNation;
        // Ownership goes by position in heroInfos, while the castle is set on all heroes, owned or
        // not: openGallery(3, 7) gives the player the first three and puts everyone in castle 7.
        for (size_t i = 0; i < user->heroInfos.size(); ++i) {
            user->heroInfos[i]->nation = int(i) < n ? nation : 0;
            user->heroInfos[i]->castleNo = castle;
        }
        DataManager::getInstance()->sceneId = SceneHeroCards;
        // As every screen leaves: its listeners go before the next screen exists.
        director()->getEventDispatcher()->removeAllEventListeners();
        engine::Scene* scene = HeroCardScene::createScene();
        // The first gallery of a test has no scene to replace; later calls in the same test, as in
        // the loop over deck sizes, take the replacing branch.
        if (director()->getRunningScene()) {
            director()->replaceScene(scene);
        }
        else {
            director()->runWithScene(scene);
        }
        stepFrames(2);
        auto galleries = testing_support::findAll<HeroCardScene>();
        return galleries.empty() ? nullptr : galleries.front();
    }

    // The wait lets the cards come to rest, because deckOrder only recognises a card standing
    // exactly on its slot.
    void leaf(HeroCardScene* g, bool right) {
        tap(right ? g->rightArrow : g->leftArrow);
        stepSeconds(0.25f);
    }

    // The cards on the screen, front first, with their places.
    static std::vector<int> deckOrder(HeroCardScene* g) {
        // Walks the slots from 0 and takes the attached cards whose position equals the slot's. A
        // card still moving is left out, so a result shorter than deckSize means the deck is not
        // at rest.
        std::vector<int> ids;
        for (int j = 0; j < g->deckSize; ++j)
            for (HeroCard* c : g->heroCards)
                if (c->getParent() && c->getPosition() == g->slotPosition(j)) ids.push_back(c->heroId);
        return ids;
    }

    int worldMaps = 0;
};

TEST_F(HeroCardSceneTest, LeafingRoundTheDeckEitherWayComesBackToTheFirstCard) {
    // Two is the smallest deck that can leaf, ten fills the deck exactly, and with twelve two
    // cards have to wait outside the ten slots.
    for (int n : {2, 10, 12}) {
        for (bool right : {false, true}) {
            SCOPED_TRACE(std::to_string(n) + (right ? " right" : " left"));
            HeroCardScene* g = openGallery(n);
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->deckSize, std::min(n, 10));
            const std::vector<int> start = deckOrder(g);
            ASSERT_EQ(start.size(), size_t(g->deckSize));
            char first[16];
            std::snprintf(first, sizeof first, "01 /%02d", n);
            EXPECT_EQ(g->pageLabel->getString(), first);

            leaf(g, right);
            // Leafing left from index 0 wraps to the last hero: with 12 heroes the index becomes
            // 11, the dot is pageDots[11] and the tag looked up below is 12.
            const int expected = right ? 1 : n - 1;
            EXPECT_EQ(g->currentIndex, expected);
            EXPECT_EQ(g->currentCard->heroId, g->heroCards.at(size_t(expected))->heroId);
            EXPECT_EQ(deckOrder(g).front(), g->currentCard->heroId) << "the front card is the current one";
            EXPECT_EQ(g->pageDots[size_t(expected)]->getOpacity(), 255) << "the dot of the card in front";
            EXPECT_EQ(g->getChildByTag(expected + 1)->getOpacity(), 255);
            int lit = 0;
            for (engine::Sprite* d : g->pageDots) lit += d->getOpacity() == 255;
            EXPECT_EQ(lit, 1);

            // One leaf is already done, so n - 1 more complete the circle.
            for (int i = 1; i < n; ++i) leaf(g, right);
            EXPECT_EQ(g->currentIndex, 0);
            EXPECT_EQ(g->pageLabel->getString(), first);
            EXPECT_EQ(deckOrder(g), start) << "every card back in its slot";
            // Only cards with a parent count as on the screen; a duplicate left attached by the
            // wrap would push the number above deckSize.
            size_t onScreen = 0;
            for (engine::Node* c : testing_support::findAll<HeroCard>()) onScreen += c->getParent() != nullptr;
            EXPECT_EQ(onScreen, size_t(g->deckSize)) << "no copy left behind";
        }
    }
}

TEST_F(HeroCardSceneTest, OneHeroDisablesBothArrowsAndNoHeroBuildsWithoutACard) {
    HeroCardScene* g = openGallery(1, HeroInfo::kTravelling);
    EXPECT_FALSE(g->leftArrow->isEnabled());
    EXPECT_FALSE(g->rightArrow->isEnabled());
    EXPECT_EQ(g->leftArrow->getColor(), engine::Color3B(80, 80, 80));
    EXPECT_EQ(g->pageLabel->getString(), "01 /01");
    EXPECT_EQ(g->castleNameLabel->getString(), "") << "a hero on a transport stays nowhere";
    // Calling the callback directly gets past the disabled arrow, so this checks that the leafing
    // code itself keeps a single card at index 0.
    g->cardNextCallBack(nullptr);
    EXPECT_EQ(g->currentIndex, 0);

    HeroCardScene* empty = openGallery(0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->currentCard, nullptr);
    EXPECT_TRUE(empty->heroCards.empty());
}

TEST_F(HeroCardSceneTest, TheFrontCardsTextsComeFromItsHero) {
    HeroCardScene* g = openGallery(3, 7);
    DataManager* dm = DataManager::getInstance();
    // Moving to the second hero first shows that the labels are refreshed by leafing and not just
    // filled when the scene is built.
    leaf(g, true);
    const HeroCard* card = g->currentCard;
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(g->biographyLabel->getString(), dm->heroDialogMap[card->heroId].biography);
    // Without this check two empty strings would satisfy the comparison above; the castle name
    // below gets the same protection.
    EXPECT_FALSE(g->biographyLabel->getString().empty());
    AbilityExplain active = HeroCard::getAbilityInfo(card->activeSkillIndex);
    EXPECT_EQ(g->activeAbilityLabel->getString(), "[" + active.name + "]\n" + active.explain);
    AbilityExplain castle = HeroCard::getAbilityInfo(card->castleSkillIndex);
    EXPECT_EQ(g->castleAbilityLabel->getString(), "[" + castle.name + "]\n" + castle.explain);
    EXPECT_EQ(g->castleNameLabel->getString(), CastleMap::getCastleName(7));
    EXPECT_FALSE(g->castleNameLabel->getString().empty());
}

TEST_F(HeroCardSceneTest, TheBackKeyClosesAnOpenStoreFirstThenReturnsToTheMap) {
    HeroCardScene* g = openGallery(4);
    const UserData* user = UserData::getInstance();
    const int funds = user->warFunds;
    g->fundsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    EXPECT_EQ(g->openPanelId, PanelWarFunds);
    // The arrow is tapped while the store is open, and the index has to stay where it was.
    leaf(g, true);
    EXPECT_EQ(g->currentIndex, 0) << "the cards do not leaf under an open store";

    testing_support::pressBack();
    stepFrames(1);
    EXPECT_EQ(g->openPanelId, PanelNone);
    EXPECT_FALSE(g->fundsStore->shown);
    EXPECT_EQ(worldMaps, 0);
    leaf(g, true);
    EXPECT_EQ(g->currentIndex, 1);

    // With no store open the same key leaves. The map's factory runs during the key press, so the
    // count is already 1 before the transition has finished.
    testing_support::pressBack();
    EXPECT_EQ(worldMaps, 1);
    EXPECT_EQ(DataManager::getInstance()->sceneId, SceneWorldMap);
    finishTransition();
    EXPECT_EQ(user->warFunds, funds) << "the gallery changes no campaign data";
}

TEST_F(HeroCardSceneTest, TheCountersRollToACredit) {
    HeroCardScene* g = openGallery(2);
    UserData* user = UserData::getInstance();
    // The first frame rolls 100000 of the 250014, leaving the shown value 150014 short; ten more
    // frames have to cover the rest and land exactly on the total.
    user->warFunds += 250014;
    stepFrames(1);
    EXPECT_EQ(g->shownWarFunds, user->warFunds - 150014);
    stepFrames(10);
    EXPECT_EQ(g->shownWarFunds, user->warFunds);
    EXPECT_EQ(g->warFundsLabel->getString(), std::to_string(user->warFunds));
}

TEST_F(HeroCardSceneTest, AnAnswerThatComesTwiceAfterTheGalleryIsGoneIsCreditedOnceAndSaved) {
    // Manual mode holds back the host's answer, so the test can deliver it after the gallery has
    // closed.
    recordingHost().setAnswerMode("requestIAB", host::AnswerMode::Manual);
    HeroCardScene* g = openGallery(2);
    g->fundsStore->showPopCallback(nullptr);
    stepSeconds(0.6f);
    tap(g->fundsStore->buyButton);
    ASSERT_EQ(recordingHost().countOf("requestIAB"), 1u);
    g->fundsStore->closeCallback(nullptr);
    stepSeconds(0.6f);
    testing_support::pressBack();
    finishTransition();
    ASSERT_EQ(worldMaps, 1);
    EXPECT_EQ(UserData::getInstance()->purchaseLayer, nullptr);

    const int funds = UserData::getInstance()->warFunds;
    const std::string record = host::purchaseRecord("com.qvx.ambervault2_ad.raising_funds1", "gallery-1");
    // Both deliveries carry the same record, so the second must add nothing: the funds rise by
    // 100000 and not by 200000.
    host::deliverResponseIAB(record);
    host::deliverResponseIAB(record);
    testing_support::stepOneFrame();
    stepSeconds(0.5f);
    EXPECT_EQ(UserData::getInstance()->warFunds, funds + 100000);
    int rings = 0;
    for (const auto& r : engine::AudioEngine::requests()) rings += r.file == "sound/se_ring.wav";
    EXPECT_EQ(rings, 0) << "no notice without the window";
    // After the restart the funds are read from a new UserData, so the credit passes only if it
    // was saved and not just held in memory.
    restartGameProcess();
    EXPECT_EQ(UserData::getInstance()->warFunds, funds + 100000);
}

}  // namespace
