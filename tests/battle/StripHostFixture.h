/*
 * Lets the strip and the heroes panel be tested without the real battle screen, by giving them a
 * host that answers from plain fields. A test calls makeStrip or makeHeroes, which create the
 * layer, hand it the fake and point the fake back at it. A wave sent through the host is then
 * looked up in the strip and set on the board. TearDown takes the nodes out of the scene before
 * the base fixture's own teardown.
 */
#pragma once

#include <utility>
#include <vector>

#include "BoardFixture.h"
#include "battle/BattleEntryLayer.h"
#include "battle/BattleStripHost.h"
#include "battle/HeroEntryList.h"
#include "core/UnitFormObj.h"
#include "engine/2d/Scene.h"

namespace strip_test {

// Stands in for the battle screen's side of the strip and the heroes panel:
// the fight's ether and state, the waves sent onto the board, and a record of
// what the screen was asked to do.
struct FakeBattleScreen : BattleStripHost {
    int state = 1;
    int playerEther = 0;
    int enemyEther = 0;
    bool costFree = false;
    bool touchMoved = false;
    BattleBoard* board = nullptr;
    BattleEntryLayer* strip = nullptr;
    HeroEntryList* heroes = nullptr;
    engine::Node* sideMenu = nullptr;
    engine::Node* notice = nullptr;

    // Counters and lists that tests read after driving the layers; they start empty for each
    // fixture object.
    int coolChecks = 0;
    int notEnoughEther = 0;
    int closed = 0;
    std::vector<int> fired;
    struct Wave {
        int formation;
        int team;
        bool fromLeft;
    };
    std::vector<Wave> waves;

    int battleStateNow() const override { return state; }
    int& playerEtherRef() override { return playerEther; }
    int& enemyEtherRef() override { return enemyEther; }
    bool isCostFree() const override { return costFree; }
    bool isTouchMoved() const override { return touchMoved; }
    BattleBoard* hostBoard() const override { return board; }
    engine::Node* hostSideMenu() const override { return sideMenu; }
    engine::Node* hostUnitLimitNotice() const override { return notice; }
    void heroBtnCoolTimeCheck() override { ++coolChecks; }
    void centerMovingAtUnitAttack(int i, int team) override { send(i, team, true); }
    void centerMovingAtUnitDefense(int i, int team) override { send(i, team, false); }
    // Also closes the heroes panel, so a single call raises both notEnoughEther and closed by one.
    void showNotEnoughEtherPop() override {
        ++notEnoughEther;
        closeHeroesCallback();
    }
    void showHeroCardActiveAbility(int heroId) override { fired.push_back(heroId); }
    // Counts the call even when no heroes panel was made.
    void closeHeroesCallback() override {
        ++closed;
        if (heroes) heroes->showCardList(false);
    }

    // The wave is recorded before the guard, so a test without a strip or board can still check
    // what was sent. A null formation leaves the record but places nothing. Any team other than
    // TeamPlayer is placed as the enemy, while the record keeps the raw value.
    void send(int i, int team, bool fromLeft) {
        waves.push_back({i, team, fromLeft});
        if (!strip || !board) return;
        if (const UnitFormObj* f = strip->formationOf(i, team == TeamPlayer ? TeamPlayer : TeamEnemy))
            board->setUnitFormation(f->formUnits, fromLeft, team == TeamPlayer ? TeamPlayer : TeamEnemy);
    }
};

class StripTest : public board_test::BoardTest {
protected:
    // The parent checks let a test detach a node itself, or leave the strip unattached, without a
    // second removal here.
    void TearDown() override {
        if (strip && strip->getParent()) strip->removeFromParent();
        if (heroes && heroes->getParent()) heroes->removeFromParent();
        strip = nullptr;
        heroes = nullptr;
        if (sideMenu && sideMenu->getParent()) sideMenu->removeFromParent();
        if (notice && notice->getParent()) notice->removeFromParent();
        board_test::BoardTest::TearDown();
    }

    // The strip under a running scene beside a quiet board, wired to the fake.
    BattleEntryLayer* makeStrip(bool attach = true) {
        strip = BattleEntryLayer::create();
        // The host and the fake's pointers are set before the strip joins the scene, so whatever
        // it does on entering already finds them.
        strip->setHost(&screen);
        screen.strip = strip;
        screen.board = board;
        notice = engine::Node::create();
        scene->addChild(notice);
        screen.notice = notice;
        if (attach) scene->addChild(strip, 4);
        return strip;
    }

    HeroEntryList* makeHeroes() {
        heroes = HeroEntryList::create();
        // This leaves screen.strip and screen.board as they are. Without makeStrip, waves are
        // recorded but no units appear.
        heroes->setHost(&screen);
        screen.heroes = heroes;
        sideMenu = engine::Node::create();
        scene->addChild(sideMenu);
        screen.sideMenu = sideMenu;
        heroes->setPosition(0, -1000);
        scene->addChild(heroes, 100);
        return heroes;
    }

    FakeBattleScreen screen;
    BattleEntryLayer* strip = nullptr;
    HeroEntryList* heroes = nullptr;
    engine::Node* sideMenu = nullptr;
    engine::Node* notice = nullptr;
};

}  // namespace strip_test
