/*
 * Tests the data manager from process start to slot saves: what start-up takes from the key-value
 * store, the clock, the device language and the JSON tables, and what the slot operations write.
 * The first getInstance call builds the manager and runs start-up, so boot options and clock must
 * be set before it. Values that have to last are checked again after a restart on the same data
 * folder, because only then do they come from disk. A restart makes a new manager, so tests fetch
 * it and its slots anew.
 */
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <ostream>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/JsonTables.h"
#include "core/UserData.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Ref.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "CoreFixture.h"

namespace core_test {
namespace {

using engine::KeyValueStore;
using engine::LocalDate;

// --- the start of the data manager ---------------------------------------------

TEST_F(CoreTest, ConstructionStartsWithTheHandOverValuesAndTwelveUnusedSlots) {
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(dm->currentSlot, 1);
    EXPECT_EQ(dm->myNation, 1);
    EXPECT_EQ(dm->enemyNation, 0);
    EXPECT_EQ(dm->sceneId, 0);
    EXPECT_EQ(dm->battleSide, 0);
    EXPECT_EQ(dm->sceneAfterBattle, 0);
    EXPECT_EQ(dm->selectedCastleIndex, 0);
    // -99 is kUnset. Zero could not mean unset here, as it is the index of the first castle.
    EXPECT_EQ(dm->worldMapCenterIndex, -99);
    EXPECT_EQ(dm->attackerCastleIndex, -99);
    EXPECT_EQ(dm->defenderCastleIndex, -99);
    EXPECT_EQ(dm->cloudTransferState, 0);
    EXPECT_FALSE(dm->newDayPending);
    EXPECT_FALSE(dm->battleRetreat);
    EXPECT_TRUE(dm->showLoadingAd);
    EXPECT_FLOAT_EQ(dm->battleSpeedFactor, 1.0f);
    EXPECT_EQ(dm->getDownloadScene(), nullptr);
    EXPECT_EQ(dm->getTitleScene(), nullptr);
    EXPECT_EQ(dm->getWorldMapScene(), nullptr);
    EXPECT_FALSE(dm->isDownloadFile());
    EXPECT_EQ(dm->todayYear, 2017);
    EXPECT_EQ(dm->todayMonth, 7);
    EXPECT_EQ(dm->todayDay, 14);

    ASSERT_EQ(dm->slotDataList.size(), 12u);
    for (int n = 1; n <= 12; ++n) {
        SlotData* s = dm->getSlotData(n);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->slotNumber, n);
        EXPECT_FALSE(s->used);
        EXPECT_EQ(s->nation, 0);
        EXPECT_EQ(s->warFunds, 0);
    }
    EXPECT_EQ(dm->getSlotData(0), nullptr);
    EXPECT_EQ(dm->getSlotData(13), nullptr);
}

TEST_F(CoreTest, VolumesComeFromTheStoreAndReachTheAudioEngine) {
    DataManager* dm = DataManager::getInstance();
    // The store holds no volumes yet, so these are the defaults 0.7 and 0.5.
    EXPECT_FLOAT_EQ(dm->bgmVolume, 0.7f);
    EXPECT_FLOAT_EQ(dm->seVolume, 0.5f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.7f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 0.5f);

    dm->setBgmVolume(0.25f);
    dm->setSeVolume(0.0f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.25f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 0.0f);
    // Not written until the option window saves them.
    EXPECT_FALSE(KeyValueStore::shared().hasKey("bgm_vol"));
    dm->saveSoundVolume();

    // A new process knows nothing of the setters, so 0.25 and 0 can only come from the store. A
    // stored 0 must count as a value: taking it for missing would bring back the default 0.5.
    dm = restartOn({2017, 7, 14});
    EXPECT_FLOAT_EQ(dm->bgmVolume, 0.25f);
    EXPECT_FLOAT_EQ(dm->seVolume, 0.0f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.25f);
}

TEST_F(CoreTest, AVolumeThatIsNotANumberFallsBackInsteadOfReachingTheAudioEngine) {
    DataManager* dm = DataManager::getInstance();
    dm->setBgmVolume(0.3f);
    // NaN is refused and the last good value stays: 0.3 for the music, and the start value 0.5 for
    // the effects, which had not been set.
    dm->setBgmVolume(std::nanf(""));
    dm->setSeVolume(std::nanf(""));
    EXPECT_FLOAT_EQ(dm->bgmVolume, 0.3f);
    EXPECT_FLOAT_EQ(dm->seVolume, 0.5f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getBackgroundMusicVolume(), 0.3f);

    // A damaged store: the defaults stand in.
    KeyValueStore::shared().setFloat("bgm_vol", std::nanf(""));
    KeyValueStore::shared().setFloat("se_vol", std::nanf(""));
    // At start there is no earlier good value, so a stored NaN gives the default; 0.3 was never
    // saved and does not return.
    dm = restartOn({2017, 7, 14});
    EXPECT_FLOAT_EQ(dm->bgmVolume, 0.7f);
    EXPECT_FLOAT_EQ(dm->seVolume, 0.5f);
    EXPECT_FLOAT_EQ(engine::AudioEngine::getEffectsVolume(), 0.5f);
}

// --- the daily check -------------------------------------------------------------

struct DailyCase {
    // Becomes part of the test name, so it must be unique in the suite and hold letters, digits or
    // underscores only.
    const char* name;
    std::vector<LocalDate> starts;  // one start of the process per date, on one device
    bool bonusAtLastStart;
    bool cheatAfterwards;
};
// GoogleTest calls this to print a parameter; without it the struct would show as raw bytes.
void PrintTo(const DailyCase& c, std::ostream* os) { *os << c.name; }

class DailyCheckTest : public CoreTest, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(DailyCheckTest, ComparesTheLastStartWithToday) {
    const DailyCase& c = GetParam();
    DataManager* dm = nullptr;
    // The first start finds no slot index and writes one, so dates are compared from the second
    // start on. A row with a single date therefore has no bonus.
    for (size_t i = 0; i < c.starts.size(); ++i) dm = restartOn(c.starts[i]);
    ASSERT_NE(dm, nullptr);
    EXPECT_EQ(dm->dailyBonusPending, c.bonusAtLastStart);
    auto& store = KeyValueStore::shared();
    EXPECT_EQ(store.getBool("cheatData", false), c.cheatAfterwards);
    // Every start writes its own date, whatever the check found.
    const LocalDate& last = c.starts.back();
    EXPECT_EQ(store.getInt("bonusSave_year", 0), last.year);
    EXPECT_EQ(store.getInt("bonusSave_month", 0), last.month);
    EXPECT_EQ(store.getInt("bonusSave_date", 0), last.day);
}

// A stored date later than today sets cheatData; later starts do not clear it, and a flagged
// device gets no bonus. The year outweighs the month: 1 January 2017 follows 31 December 2016
// despite the smaller month. For the year 300000, year x 10000 is 3,000,000,000, beyond the int
// limit of 2,147,483,647, so the comparison must not wrap.
INSTANTIATE_TEST_SUITE_P(
    Starts, DailyCheckTest,
    ::testing::Values(
        DailyCase{"FirstStart", {{2017, 7, 14}}, false, false},
        DailyCase{"LaterDay", {{2017, 7, 14}, {2017, 7, 15}}, true, false},
        DailyCase{"LaterYearEarlierMonth", {{2016, 12, 31}, {2017, 1, 1}}, true, false},
        DailyCase{"SameDay", {{2017, 7, 14}, {2017, 7, 14}}, false, false},
        DailyCase{"ClockTurnedBack", {{2017, 7, 14}, {2017, 7, 13}}, false, true},
        DailyCase{"StaysFlaggedAfterTheClockIsSetRight", {{2017, 7, 14}, {2017, 7, 13}, {2017, 7, 20}}, false, true},
        // year x 10000 no longer fits an int: still a date later than today.
        DailyCase{"StoredYearBeyondIntRange", {{300000, 1, 1}, {2017, 7, 14}}, false, true},
        DailyCase{"FlagOutlivesManyLaterDays", {{2017, 7, 14}, {2017, 1, 1}, {2017, 7, 15}, {2017, 7, 16}}, false,
                  true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, FirstStartWritesAFreshIndexSoTheNextStartChecksTheDay) {
    DataManager* dm = DataManager::getInstance();
    EXPECT_FALSE(dm->dailyBonusPending);
    // The index now exists: the next start reads it (and so runs the daily check).
    restartGameProcess();
    // The clock moves before getInstance, because building the manager runs the daily check.
    engine::Platform::setFixedTime(kNoon, 2017, 7, 15);
    dm = DataManager::getInstance();
    EXPECT_TRUE(dm->loadSlotData());
    EXPECT_TRUE(dm->dailyBonusPending);
}

TEST_F(CoreTest, NoDailyCheckWhenTheIndexIsMissingEvenOnALaterDay) {
    DataManager::getInstance();
    // The device keeps its store but loses the slot index.
    restartGameProcess();
    // Deleted before getInstance, which would otherwise read the index and run the check.
    for (const auto& entry : std::filesystem::directory_iterator(writablePath()))
        if (entry.path().filename().string().find("slotDataInfo") != std::string::npos)
            std::filesystem::remove(entry.path());
    engine::Platform::setFixedTime(kNoon, 2017, 8, 1);
    DataManager* dm = DataManager::getInstance();
    EXPECT_FALSE(dm->dailyBonusPending);
    // Even without a check the start stores its own date, so a later start has a day to compare
    // with.
    EXPECT_EQ(KeyValueStore::shared().getInt("bonusSave_month", 0), 8);
}

// --- language and texts -----------------------------------------------------------

struct LanguageCase {
    const char* name;
    engine::DeviceLanguage device;
    int language;
    const char* folder;
    const char* startText;  // text 10001 in that language
    const char* heroName;   // hero 1 in that folder's dialogue file
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }

class LanguageTest : public CoreTest, public ::testing::WithParamInterface<LanguageCase> {
protected:
    // Replaces the base SetUp, since the language must be in the boot options before the first
    // getInstance picks folder and column.
    void SetUp() override {
        auto o = options();
        o.language = GetParam().device;
        boot(o);
    }
};

TEST_P(LanguageTest, PicksTheFolderAndTheTextColumn) {
    const LanguageCase& c = GetParam();
    DataManager* dm = DataManager::getInstance();
    EXPECT_EQ(dm->language, c.language);
    EXPECT_EQ(dm->localizationPath, c.folder);
    EXPECT_EQ(dm->getLocalStringData(10001), c.startText);
    ASSERT_EQ(dm->heroDialogMap.count(1), 1u);
    EXPECT_EQ(dm->heroDialogMap.at(1).name, c.heroName);
    // "localization/" has 13 characters, so substr(13, 2) cuts out the language code:
    // "localization/ja/" gives "q-ja".
    EXPECT_EQ(dm->heroQuestionMap.at(51).question, "q-" + std::string(c.folder).substr(13, 2));
    // An id that is not in the table.
    EXPECT_EQ(dm->getLocalStringData(99999), "");
    EXPECT_EQ(dm->getLocalStringData(-1), "");
}

// The number is the text column: 0 English, 1 Korean, 2 Japanese. A device language without its
// own folder takes 0.
INSTANTIATE_TEST_SUITE_P(
    Devices, LanguageTest,
    ::testing::Values(
        LanguageCase{"Japanese", engine::DeviceLanguage::Japanese, 2, "localization/ja/", "ゲームスタート", "アルドリック"},
        LanguageCase{"Korean", engine::DeviceLanguage::Korean, 1, "localization/ko/", "게임 시작", "알드릭"},
        LanguageCase{"English", engine::DeviceLanguage::English, 0, "localization/en/", "Start game", "Aldric"},
        LanguageCase{"FrenchFallsBackToEnglish", engine::DeviceLanguage::Other, 0, "localization/en/", "Start game",
                     "Aldric"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- the data tables ------------------------------------------------------------------

TEST_F(CoreTest, TablesKeepTheLaterDuplicateAndReadBadMembersAsZero) {
    DataManager* dm = DataManager::getInstance();
    // Row 2 repeats class 1 and replaces the earlier row, so rows 0 to 4 give four entries.
    ASSERT_EQ(dm->unitParamMap.size(), 4u);

    const UnitParam* soldier = dm->getUnitParam(1);
    ASSERT_NE(soldier, nullptr);
    EXPECT_EQ(soldier->hp, 120);  // the second row of class 1
    EXPECT_EQ(soldier->att, 14);
    EXPECT_EQ(soldier->name, "soldier");
    EXPECT_EQ(dm->getUnitParam(99), nullptr);

    const UnitParam* scout = dm->getUnitParam(3);  // "hp" missing
    ASSERT_NE(scout, nullptr);
    // A missing or mistyped member costs only its own value: it reads as 0 or empty, and the rest
    // of the row is kept.
    EXPECT_EQ(scout->hp, 0);
    EXPECT_EQ(scout->att, 15);
    EXPECT_EQ(scout->cost, 80);

    const UnitParam* four = dm->getUnitParam(4);  // "att" is a text, "name" a number
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->att, 0);
    EXPECT_EQ(four->name, "");
    EXPECT_EQ(four->hp, 80);
    EXPECT_EQ(four->ratio, 3);

    // One line per bad member, naming file, row and member.
    EXPECT_EQ(linesContaining("data/unit_param.json row 3: member \"hp\" is missing"), 1u);
    // Row numbers count from 0. Row 4 has two bad members and gets a line for each.
    EXPECT_EQ(linesContaining("data/unit_param.json row 4: member \"att\" is not an integer"), 1u);
    EXPECT_EQ(linesContaining("data/unit_param.json row 4: member \"name\" is not a text"), 1u);
    // And one for the second row of class 1.
    EXPECT_EQ(linesContaining("data/unit_param.json row 2: duplicate id 1; this later row replaces"), 1u);
    // One duplicate and three bad members make four lines; a fifth would mean a complaint about a
    // good row.
    EXPECT_EQ(linesContaining("data/unit_param.json"), 4u);

    // Texts: the later row of 10001 replaced the earlier one.
    EXPECT_EQ(dm->localStringMap.size(), 2u);
    EXPECT_EQ(dm->getLocalStringData(10001), "Start game");
    EXPECT_EQ(dm->getLocalStringData(10002), "Continue");
}

TEST_F(CoreTest, StageListIsSortedByIndexAndEqualIndexesKeepFileOrder) {
    DataManager* dm = DataManager::getInstance();
    const auto& list = dm->stageInfoList;
    ASSERT_EQ(list.size(), 6u);
    // genLevel tells rows of equal index apart, so the pairs show their order too.
    std::vector<std::pair<int, int>> order;  // (index, genLevel)
    for (const StageInfo& s : list) order.emplace_back(s.index, s.genLevel);
    std::vector<std::pair<int, int>> expected{{0, 0}, {2, 10}, {2, 20}, {5000, 0}, {5000, 10}, {5000, 20}};
    EXPECT_EQ(order, expected);

    const StageInfo& two = list[1];
    ASSERT_EQ(two.formDataList.size(), 2u);
    EXPECT_EQ(two.formDataList[0].x, 1);
    EXPECT_EQ(two.formDataList[0].y, 2);
    EXPECT_EQ(two.formDataList[0].classID, 2);
    EXPECT_EQ(two.formDataList[1].classID, 1);
    EXPECT_TRUE(list[4].formDataList.empty());
}

TEST_F(CoreTest, StableSortHoldsForManyEqualIndexes) {
    // Enough equal keys that an unstable sort would reorder them.
    std::string json = "[";
    // Odd rows get index 7, even ones 3, and genLevel is the file position. Sorted stably, 0, 2 ..
    // 62 come first and then 1, 3 .. 63.
    for (int i = 0; i < 64; ++i) {
        if (i) json += ",";
        json += "{\"index\": " + std::to_string(i % 2 ? 7 : 3) + ", \"genLevel\": " + std::to_string(i) +
                ", \"formDataList\": []}";
    }
    json += "]";
    // The stream below lives in its own braces, so the file is flushed and closed before it is
    // read.
    std::filesystem::path file = std::filesystem::path(writablePath()) / "stages.json";
    { std::ofstream(file) << json; }
    std::vector<StageInfo> list;
    EXPECT_EQ(JsonTables::readStageInfos(file.string(), list), 64);
    ASSERT_EQ(list.size(), 64u);
    int lastGen = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].index, i < 32 ? 3 : 7);
        // Row 31 has genLevel 62 and row 32 has 1, so the comparison starts again with the second
        // group.
        if (i == 32) lastGen = -1;
        EXPECT_GT(list[i].genLevel, lastGen) << "row " << i;
        lastGen = list[i].genLevel;
    }
}

TEST_F(CoreTest, AnUnreadableTableIsReadThreeTimesThenStartUpGoesOnWithoutIt) {
    // Boots a second time, over the start made by SetUp: the roots must be set before the first
    // getInstance.
    boot([] {
        auto o = options();
        // The broken root shadows the good text table; the others still come from "tables".
        o.assetRoots = std::vector<std::string>{fixtureRoot("broken"), fixtureRoot("tables")};
        return o;
    }());
    expectErrorLog("data/localStringData.json read no row after 3 attempts");
    DataManager* dm = DataManager::getInstance();
    EXPECT_TRUE(dm->localStringMap.empty());
    EXPECT_EQ(dm->getLocalStringData(10001), "");
    // Each attempt really parsed the file again; only one error line in all.
    EXPECT_EQ(linesContaining("data table data/localStringData.json: not valid JSON"), 3u);
    // The three parse messages are not logged as errors; the one error comes after the last
    // attempt.
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 1u);
    // Start-up went on: the later steps ran and the other tables are there.
    EXPECT_EQ(dm->unitParamMap.size(), 4u);
    EXPECT_EQ(dm->slotDataList.size(), 12u);
    EXPECT_EQ(KeyValueStore::shared().getInt("bonusSave_year", 0), 2017);
}

TEST_F(CoreTest, AMissingTableIsAlsoReadAtMostThreeTimes) {
    auto o = options();
    // This root does not exist, so each of the five tables fails and gives one error of its own.
    o.assetRoots = std::vector<std::string>{writablePath() + "no-such-root"};
    boot(o);
    for (const char* file : {"data/unit_param.json", "localization/en/hero_dialog.json",
                             "localization/en/hero_question.json", "data/StageInfoData.json",
                             "data/localStringData.json"})
        expectErrorLog(std::string(file) + " read no row after 3 attempts");
    DataManager* dm = DataManager::getInstance();
    EXPECT_TRUE(dm->unitParamMap.empty());
    EXPECT_TRUE(dm->stageInfoList.empty());
    EXPECT_EQ(engine::Log::count(engine::LogLevel::Error), 5u);
    EXPECT_EQ(linesContaining("data table data/unit_param.json: no text could be read"), 3u);
}

TEST_F(CoreTest, RowsThatAreNotObjectsAreSkippedAndAnEmptyArrayCountsAsNoRow) {
    std::filesystem::path dir(writablePath());
    { std::ofstream(dir / "mixed.json") << R"([7, {"index": 3, "en": "x", "kr": "y", "jp": "z"}, "text"])"; }
    { std::ofstream(dir / "empty.json") << "[]"; }
    std::map<int, LocalString> texts;
    EXPECT_EQ(JsonTables::readLocalStrings((dir / "mixed.json").string(), texts), 1);
    // texts is indexed by the language number, and jp is column 2.
    EXPECT_EQ(texts.at(3).texts[2], "z");
    EXPECT_EQ(linesContaining("row 0: not an object"), 1u);
    EXPECT_EQ(linesContaining("row 2: not an object"), 1u);

    expectErrorLog("empty.json read no row after 3 attempts");
    std::map<int, UnitParam> params;
    // Valid JSON without rows counts as a failed read: it is tried three times, and the caller
    // gets 0 and an empty map.
    EXPECT_EQ(JsonTables::readUnitParams((dir / "empty.json").string(), params), 0);
    EXPECT_TRUE(params.empty());
}

TEST_F(CoreTest, ReflashTextureMemoryDropsUnusedFramesAndThenTheirTextures) {
    auto* textures = engine::TextureCache::getInstance();
    auto* frames = engine::SpriteFrameCache::getInstance();
    textures->reset();
    frames->reset();
    DataManager* dm = DataManager::getInstance();

    // Only an unused frame holds this texture: it can go once the frame has gone.
    engine::Texture* sheet = textures->addImage("pic/sheet.png");
    frames->addSpriteFrame(engine::SpriteFrame::createWithTexture(sheet, engine::Rect(0, 0, 8, 8)), "cell.png");
    engine::Texture* kept = textures->addImage("pic/kept.png");
    // This reference stands for a user of the texture, which the cleanup must respect.
    kept->retain();
    // Drops the references that the autorelease pool still holds. Without it the new frame would
    // count as used and survive the cleanup.
    engine::AutoreleasePool::drain();

    dm->reflashTextureMemory();
    EXPECT_FALSE(frames->hasSpriteFrame("cell.png"));
    // Frames have to go first: while cell.png is cached it holds the sheet, and the texture would
    // look used.
    EXPECT_EQ(textures->getTextureForKey("pic/sheet.png"), nullptr);
    EXPECT_EQ(textures->getTextureForKey("pic/kept.png"), kept);

    kept->release();
    textures->reset();
    frames->reset();
}

// --- scene pointers and the world map centre -------------------------------------------

TEST_F(CoreTest, FirstWorldMapCenterIsTheLowestOwnedCastleIndex) {
    DataManager* dm = DataManager::getInstance();
    UserData* user = UserData::getNewInit();
    // Clears the starting owners, so only the castles set below count. Index 1 is lower than 3 but
    // belongs to nation 2, and myNation is 1.
    for (CastleObj* c : user->castles) c->nation = 0;
    user->castles[7]->nation = 1;
    user->castles[3]->nation = 1;
    user->castles[1]->nation = 2;
    dm->firstWorldMapCenterIndex();
    EXPECT_EQ(dm->worldMapCenterIndex, 3);

    // Already set: left alone.
    user->castles[0]->nation = 1;
    // Index 0 would now be lower, but a centre that is set must not jump when castles change
    // hands.
    dm->firstWorldMapCenterIndex();
    EXPECT_EQ(dm->worldMapCenterIndex, 3);

    // Nothing owned: stays unset.
    dm->worldMapCenterIndex = DataManager::kUnset;
    for (CastleObj* c : user->castles) c->nation = 3;
    dm->firstWorldMapCenterIndex();
    EXPECT_EQ(dm->worldMapCenterIndex, -99);
}

TEST_F(CoreTest, ChangeMyNationTakesTheCurrentSlotsNation) {
    DataManager* dm = DataManager::getInstance();
    dm->getSlotData(5)->nation = 3;
    dm->currentSlot = 5;
    // The nation comes from slot 5's entry in the index and replaces the starting value 1.
    dm->changeMyNation();
    EXPECT_EQ(dm->myNation, 3);
}

// --- slot operations ---------------------------------------------------------------------

TEST_F(CoreTest, NewGameMarksTheSlotAndSavesCampaignAndSummary) {
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 4;
    dm->myNation = 2;
    // The clock moves on after the start on 14 July, so saveDay 2 proves that the date is taken
    // when saving.
    engine::Platform::setFixedTime(kNoon, 2017, 8, 2);
    dm->makeNewData();

    SlotData* s = dm->getSlotData(4);
    EXPECT_TRUE(s->used);
    EXPECT_EQ(s->nation, 2);
    // Nation 2 starts with six castles in the owner table: 19, 20, 21, 23, 24 and 25.
    EXPECT_EQ(s->ruledWorldCount, 6);
    EXPECT_EQ(s->gameDay, 1);
    EXPECT_EQ(s->warFunds, 7000);
    EXPECT_EQ(s->orbs, 1400);
    EXPECT_EQ(s->clearCount, 0);
    EXPECT_EQ(s->saveYear, 2017);
    EXPECT_EQ(s->saveMonth, 8);
    EXPECT_EQ(s->saveDay, 2);
    ASSERT_TRUE(UserData::hasInstance());
    EXPECT_EQ(UserData::getInstance()->slotNumber, 4);

    // Both files are on disk: a new start reads the same summary and campaign.
    dm = restartOn({2017, 8, 3});
    s = dm->getSlotData(4);
    EXPECT_TRUE(s->used);
    EXPECT_EQ(s->nation, 2);
    EXPECT_EQ(s->warFunds, 7000);
    EXPECT_EQ(s->saveDay, 2);
    EXPECT_FALSE(dm->getSlotData(3)->used);
    // Slot and nation fall back to 1 at a start. Both must be set before getInstance, which loads
    // the campaign of the current slot.
    dm->currentSlot = 4;
    dm->changeMyNation();
    UserData* user = UserData::getInstance();
    EXPECT_EQ(user->myNation, 2);
    EXPECT_EQ(user->warFunds, 7000);
    EXPECT_EQ(user->getRuledWorldCount(), 6);
}

struct RestartCase {
    const char* name;
    bool cleared;
    int clearCountBefore;
    int clearCountAfter;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartTest : public CoreTest, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartTest, KeepsTheMoneyAndSetsTheClearCount) {
    const RestartCase& c = GetParam();
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 7;
    dm->myNation = 3;
    dm->makeNewData();
    // The finished campaign's summary.
    SlotData* s = dm->getSlotData(7);
    // Only the summary is changed, not the loaded campaign, so the money found below shows that
    // the restart takes it from the summary.
    s->warFunds = 123456;
    s->orbs = 789;
    s->clearCount = c.clearCountBefore;
    s->gameDay = 300;
    s->ruledWorldCount = c.cleared ? 41 : 0;

    dm->makeRestartData(c.cleared);
    UserData* user = UserData::getInstance();
    EXPECT_EQ(user->warFunds, 123456);
    EXPECT_EQ(user->orbs, 789);
    EXPECT_EQ(user->clearCount, c.clearCountAfter);
    EXPECT_EQ(user->gameDay, 1);
    EXPECT_EQ(s->clearCount, c.clearCountAfter);
    EXPECT_EQ(s->gameDay, 1);
    // The new campaign counts its own castles: nation 3 starts with four, whatever was ruled
    // before.
    EXPECT_EQ(s->ruledWorldCount, 4);
    EXPECT_EQ(s->warFunds, 123456);
    EXPECT_TRUE(s->used);

    dm = restartOn({2017, 7, 15});
    s = dm->getSlotData(7);
    EXPECT_EQ(s->clearCount, c.clearCountAfter);
    EXPECT_EQ(s->orbs, 789);
    dm->currentSlot = 7;
    dm->myNation = 3;
    EXPECT_EQ(UserData::getInstance()->clearCount, c.clearCountAfter);
    EXPECT_EQ(UserData::getInstance()->warFunds, 123456);
}

// A clear adds one to the count, 2 to 3 or 0 to 1; a game over takes it back to 0.
INSTANTIATE_TEST_SUITE_P(Slots, RestartTest,
                         ::testing::Values(RestartCase{"AfterAClear", true, 2, 3},
                                           RestartCase{"AfterAGameOver", false, 2, 0},
                                           RestartCase{"FirstClear", true, 0, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CoreTest, DeleteWritesTheSlotAsEmptyAndAFreshCampaign) {
    DataManager* dm = DataManager::getInstance();
    dm->currentSlot = 2;
    dm->myNation = 1;
    dm->makeNewData();
    // Values that a fresh campaign does not have, so a leftover of the deleted one would show.
    UserData::getInstance()->warFunds = 999999;
    UserData::getInstance()->gameDay = 55;
    UserData::getInstance()->saveGame();
    dm->saveSlotData(5, 55, 999999, 3000, 0);

    dm->deleteData();
    SlotData* s = dm->getSlotData(2);
    EXPECT_FALSE(s->used);
    // Only the next start forgets the rest of the summary.
    EXPECT_EQ(s->gameDay, 55);

    dm = restartOn({2017, 7, 14});
    s = dm->getSlotData(2);
    EXPECT_FALSE(s->used);
    // Read from the index, an unused slot has zeros in place of its old summary.
    EXPECT_EQ(s->gameDay, 0);
    EXPECT_EQ(s->warFunds, 0);
    EXPECT_EQ(s->nation, 0);
    // The slot file holds a fresh campaign, not the deleted one.
    dm->currentSlot = 2;
    // A start sets the nation to 1, and a fresh campaign of nation 1 has 15000 war funds and
    // stands on day 1.
    UserData* user = UserData::getInstance();
    EXPECT_EQ(user->gameDay, 1);
    EXPECT_EQ(user->warFunds, 15000);
}

}  // namespace
}  // namespace core_test
