/*
 * Prepares a campaign in which one castle's pub is empty until a test fills it, and offers the
 * steps the pub tests share. The usual order is putInPub, openPub, pick, then settle before an
 * action. SetUp clears every hero's stand points and beer count and fixes funds at 10000 and
 * action points at 80, so tests can state exact results. Leaving the pub leads to a named empty
 * scene that tests look up by name.
 */
#pragma once

#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "army/HeroCardListLayer.h"
#include "army/PubScene.h"
#include "core/DataManager.h"
#include "core/FileOperation.h"
#include "core/HeroCard.h"
#include "core/UserData.h"
#include "engine/2d/Director.h"
#include "engine/2d/Scene.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/TextUtils.h"
#include "engine/event/EventDispatcher.h"
#include "shell/SceneChange.h"
#include "shell/ScreenTable.h"
#include "support/Harness.h"
#include "support/Input.h"
#include "support/NodeFinder.h"

namespace army_test {

// The project's own texts and hero lines; castle 5 is the player's and its
// pub holds the heroes a test puts there. Every other hero travels.
class PubTest : public testing_support::EngineTest {
protected:
    // Arrays count castles from 0 and castleNo counts from 1, so castles[4] and castleNo 5 are the
    // same castle.
    static constexpr int kCastleIndex = 4;
    static constexpr int kCastleNo = kCastleIndex + 1;

    void SetUp() override {
        testing_support::EngineTest::SetUp();
        data = DataManager::getInstance();
        user = UserData::getInstance();
        data->selectedCastleIndex = kCastleIndex;
        data->defenderCastleIndex = kCastleIndex;
        user->castles[kCastleIndex]->nation = user->myNation;
        for (HeroInfo* h : user->heroInfos) {
            h->nation = NationNeutral;
            h->castleNo = HeroInfo::kTravelling;
            h->standPoint = 0;
            h->beerCount = 0;
        }
        user->warFunds = 10000;
        user->activePoint = 80;
        user->rankPoints = 0;
        // Leaving for the castle screen opens a plain stand-in.
        ScreenTable::add(SceneChange::Screen::Castle, [] {
            engine::Scene* scene = engine::Scene::create();
            scene->setName("castle stand-in");
            return scene;
        });
    }

    void TearDown() override {
        director()->getEventDispatcher()->removeAllEventListeners();
        ScreenTable::clear();
        testing_support::EngineTest::TearDown();
    }

    // Call it before openPub, so that the strip is built with these heroes in it. They stay
    // neutral, since a hero of the player's nation is not listed.
    void putInPub(std::initializer_list<int> heroIds) {
        for (int id : heroIds) {
            HeroInfo* h = user->getHeroInfo(id);
            h->nation = NationNeutral;
            h->castleNo = kCastleNo;
        }
    }

    // Returns null when no pub is found in the running scene. Replacing a scene is given one frame
    // more than starting the first one.
    PubScene* openPub() {
        if (director()->getRunningScene()) {
            director()->replaceScene(PubScene::createScene());
            stepFrames(2);
        } else {
            director()->runWithScene(PubScene::createScene());
            stepFrames(1);
        }
        auto pubs = testing_support::findAll<PubScene>();
        return pubs.empty() ? nullptr : pubs.front();
    }

    // Picks a hero from the strip by tap and waits until his menus are in.
    void pick(PubScene* pub, int heroId) {
        // The strip must already be at rest and unlocked, otherwise the tap picks nobody.
        HeroCard* card = pub->heroList->cardOf(heroId);
        ASSERT_NE(card, nullptr);
        testing_support::tapAt(card->convertToWorldSpace(engine::Vec2::ZERO));
        stepSeconds(0.6f);
    }

    // Waits out the typewriter and the action guard.
    void settle() { stepSeconds(0.7f); }

    // Taps near the left edge, to reach the dialog without aiming at a card.
    void tapDialog() { testing_support::tapAt({10, 300}); }

    std::string text(int id) const { return data->getLocalStringData(id); }

    static size_t effectsPlayed(const std::string& file) {
        size_t n = 0;
        for (const auto& r : engine::AudioEngine::requests())
            if (r.call == engine::AudioCall::PlayEffect && r.file == file) ++n;
        return n;
    }

    // A file that cannot be opened reads as an empty string, so two missing files compare equal.
    static std::string fileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The source is shared with the game code, so a script left running would also feed later
    // draws; stop it once the scripted step is done.
    static engine::Random& random() { return engine::Random::shared(); }

    DataManager* data = nullptr;
    UserData* user = nullptr;
};

}  // namespace army_test
