/*
 * Holds the shared state behind the game: volumes, language, data tables, today's date and the
 * summaries of the save slots. The constructor sets this up in a fixed order, since the tables
 * need the language folder and the daily check needs today's date. Creating, restarting or
 * deleting a campaign works on currentSlot and touches two files, the campaign and the slot index,
 * so those methods keep a copy of the slot summary to undo a failure. Sound setters act at once
 * but reach the store only through saveSoundVolume.
 */
#include "core/DataManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/FileOperation.h"
#include "core/JsonTables.h"
#include "core/SaveStream.h"
#include "core/UserData.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/2d/Texture.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/platform/Platform.h"

namespace {
DataManager* gDataManager = nullptr;

constexpr const char* kKeyBgmVolume = "bgm_vol";
constexpr const char* kKeySeVolume = "se_vol";
constexpr const char* kKeyBonusYear = "bonusSave_year";
constexpr const char* kKeyBonusMonth = "bonusSave_month";
constexpr const char* kKeyBonusDay = "bonusSave_date";
constexpr const char* kKeyCheat = "cheatData";

// A damaged store or caller can hand over NaN, which no clamp catches.
float clampVolume(float v, float whenNotANumber) {
    if (std::isnan(v)) {
        engine::logWarning("DataManager: volume is not a number, using %.2f", whenNotANumber);
        return whenNotANumber;
    }
    return std::clamp(v, 0.0f, 1.0f);
}

// year x 10000 + month x 100 + day, wide enough for any stored number.
long long dateKey(int year, int month, int day) {
    // With months and days below 100, comparing keys compares dates: year 7, month 3, day 9 gives
    // 70309, below 70401 for the first day of month 4.
    return static_cast<long long>(year) * 10000 + static_cast<long long>(month) * 100 + day;
}
}  // namespace

DataManager* DataManager::getInstance() {
    if (!gDataManager) gDataManager = new DataManager();
    return gDataManager;
}

void DataManager::destroyInstanceForTests() {
    delete gDataManager;
    gDataManager = nullptr;
}

DataManager::DataManager() {
    // Construction reads and writes the slot index, whose code fetches the
    // instance; it must find this one and not build a second.
    gDataManager = this;
    // The hand-over values already hold their start values (see the header).
    auto& store = engine::KeyValueStore::shared();
    // The defaults serve twice: for a key not yet stored and for a stored NaN.
    bgmVolume = clampVolume(store.getFloat(kKeyBgmVolume, 0.7f), 0.7f);
    seVolume = clampVolume(store.getFloat(kKeySeVolume, 0.5f), 0.5f);
    battleSpeedFactor = 1.0f;
    engine::AudioEngine::setBackgroundMusicVolume(bgmVolume);
    engine::AudioEngine::setEffectsVolume(seVolume);

    switch (engine::Platform::deviceLanguage()) {
        case engine::DeviceLanguage::Japanese:
            language = LanguageJapanese;
            localizationPath = "localization/ja/";
            break;
        case engine::DeviceLanguage::Korean:
            language = LanguageKorean;
            localizationPath = "localization/ko/";
            break;
        default:
            language = LanguageEnglish;
            localizationPath = "localization/en/";
            break;
    }

    parseJsonData();

    // Slot n must sit at index n - 1, which getSlotData relies on.
    slotDataList.reserve(kSlotCount);
    for (int n = 1; n <= kSlotCount; ++n) {
        auto* slot = new SlotData();
        slot->slotNumber = n;
        slotDataList.push_back(slot);
    }

    getTodaytime();

    if (!loadSlotData()) {
        // First start on this device (or the index is gone): the index was
        // rebuilt from the slot files there are, and no daily check this time.
    } else {
        bool cheat = store.getBool(kKeyCheat, false);
        int year = store.getInt(kKeyBonusYear, 0);
        int month = store.getInt(kKeyBonusMonth, 0);
        int day = store.getInt(kKeyBonusDay, 0);
        // A zero part means no full date was stored yet, so there is nothing to compare. An equal
        // date changes nothing, so the bonus becomes pending only at the first start on a later
        // day.
        if (!cheat && year != 0 && month != 0 && day != 0) {
            long long stored = dateKey(year, month, day);
            long long today = dateKey(todayYear, todayMonth, todayDay);
            if (stored < today) {
                dailyBonusPending = true;
            } else if (today < stored) {
                // The clock was turned back: no daily bonus on this device again.
                store.setBool(kKeyCheat, true);
            }
        }
    }

    // Stored after the comparison, or the old date would be lost. This also runs when the index
    // was missing, so another start on the same day sets no bonus.
    store.setInt(kKeyBonusYear, todayYear);
    store.setInt(kKeyBonusMonth, todayMonth);
    store.setInt(kKeyBonusDay, todayDay);

    downloadScene = nullptr;
    titleScene = nullptr;
    worldMapScene = nullptr;
    downloadFile = false;
    showLoadingAd = true;
}

DataManager::~DataManager() {
    // The test keeps a manager that is not the current one from clearing the pointer to the
    // current one.
    if (gDataManager == this) gDataManager = nullptr;
    for (SlotData* slot : slotDataList) delete slot;
    slotDataList.clear();
}

// Empties the tables before reading, so entries from an earlier load cannot linger. Only the hero
// texts come from the language folder; the local strings carry one column per language.
void DataManager::parseJsonData() {
    unitParamMap.clear();
    heroDialogMap.clear();
    heroQuestionMap.clear();
    stageInfoList.clear();
    localStringMap.clear();

    JsonTables::readUnitParams("data/unit_param.json", unitParamMap);
    JsonTables::readHeroDialogs(localizationPath + "hero_dialog.json", heroDialogMap);
    JsonTables::readHeroQuestions(localizationPath + "hero_question.json", heroQuestionMap);
    JsonTables::readStageInfos("data/StageInfoData.json", stageInfoList);
    JsonTables::readLocalStrings("data/localStringData.json", localStringMap);
}

// The pointer leads into unitParamMap and dangles once parseJsonData clears it; null means an
// unknown class.
const UnitParam* DataManager::getUnitParam(int classId) const {
    auto it = unitParamMap.find(classId);
    return it == unitParamMap.end() ? nullptr : &it->second;
}

std::string DataManager::getLocalStringData(int id) const {
    auto it = localStringMap.find(id);
    if (it == localStringMap.end()) return {};
    // A language outside 0..2 falls back to the English column instead of indexing past the texts.
    int column = (language >= 0 && language < 3) ? language : LanguageEnglish;
    return it->second.texts[static_cast<size_t>(column)];
}

void DataManager::setBgmVolume(float volume) {
    // A NaN keeps the volume already set.
    bgmVolume = clampVolume(volume, bgmVolume);
    engine::AudioEngine::setBackgroundMusicVolume(bgmVolume);
}

void DataManager::setSeVolume(float volume) {
    seVolume = clampVolume(volume, seVolume);
    engine::AudioEngine::setEffectsVolume(seVolume);
}

void DataManager::saveSoundVolume() {
    auto& store = engine::KeyValueStore::shared();
    store.setFloat(kKeyBgmVolume, bgmVolume);
    store.setFloat(kKeySeVolume, seVolume);
}

void DataManager::reflashTextureMemory() {
    // Frames hold their textures, so the frames go first.
    engine::SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
    engine::TextureCache::getInstance()->removeUnusedTextures();
}

void DataManager::getTodaytime() {
    engine::LocalDate date = engine::Platform::localDate();
    todayYear = date.year;
    todayMonth = date.month;
    todayDay = date.day;
}

// Picks the first castle of myNation, as a position in user->castles and not a castle number. It
// does nothing once an index is set; with no castle owned the value stays kUnset, so a later call
// searches again.
void DataManager::firstWorldMapCenterIndex() {
    if (worldMapCenterIndex != kUnset) return;
    UserData* user = UserData::getInstance();
    for (size_t i = 0; i < user->castles.size(); ++i) {
        if (user->castles[i]->nation == myNation) {
            worldMapCenterIndex = static_cast<int>(i);
            return;
        }
    }
}

SlotData* DataManager::getSlotData(int slotNumber) const {
    if (slotNumber < 1 || slotNumber > static_cast<int>(slotDataList.size())) return nullptr;
    return slotDataList[static_cast<size_t>(slotNumber - 1)];
}

void DataManager::changeMyNation() {
    SlotData* slot = getSlotData(currentSlot);
    if (!slot) {
        engine::logWarning("DataManager::changeMyNation: no slot %d", currentSlot);
        return;
    }
    myNation = slot->nation;
}

namespace {

// Writes a new campaign and then the index. A failed write leaves both files
// and the slot's summary as they were, and drops the campaign from memory.
bool saveCampaignThenIndex(DataManager& data, SlotData& slot, const SlotData& before, int clearCount) {
    UserData* user = UserData::getInstance();
    const std::string path = FileOperation::getFilePath(data.currentSlot);
    // The old campaign must be read before saveGame replaces it, so that these bytes can go back
    // if the index write then fails.
    SaveBytes old;
    const bool hadFile = SaveStream::readWhole(path, old) == SaveStream::ReadResult::Ok;
    bool ok = user->saveGame();
    if (ok && !data.saveSlotData(user->getRuledWorldCount(), user->gameDay, user->warFunds, user->orbs, clearCount)) {
        ok = false;
        bool restored = hadFile ? SaveStream::writeAtomic(path, old.data(), old.size()) : std::remove(path.c_str()) == 0;
        if (!restored) engine::logError("DataManager: could not put back %s", path.c_str());
    }
    if (!ok) {
        // Undoes the caller's changes too, such as the used flag and a raised clearCount.
        slot = before;
        UserData::releaseInstance();
    }
    return ok;
}

}  // namespace

bool DataManager::makeNewData() {
    getTodaytime();
    SlotData* slot = getSlotData(currentSlot);
    if (!slot) {
        engine::logError("DataManager::makeNewData: no slot %d", currentSlot);
        return false;
    }
    // Copied before the used flag changes, so a failed save restores the flag as well.
    const SlotData before = *slot;
    slot->used = true;
    UserData::getNewInit();
    return saveCampaignThenIndex(*this, *slot, before, 0);
}

bool DataManager::makeRestartData(bool cleared) {
    getTodaytime();
    SlotData* slot = getSlotData(currentSlot);
    if (!slot) {
        engine::logError("DataManager::makeRestartData: no slot %d", currentSlot);
        return false;
    }
    const SlotData before = *slot;
    slot->used = true;
    UserData* user = UserData::getNewInit();
    // Funds and orbs carry over from the slot's summary into the fresh campaign.
    user->warFunds = slot->warFunds;
    user->orbs = slot->orbs;
    // A cleared run raises the count, say from 2 to 3, in both slot and campaign. Otherwise the
    // campaign's 0 is what saveSlotData receives.
    if (cleared) {
        slot->clearCount += 1;
        user->clearCount = slot->clearCount;
    } else {
        user->clearCount = 0;
    }
    return saveCampaignThenIndex(*this, *slot, before, user->clearCount);
}

bool DataManager::deleteData() {
    SlotData* slot = getSlotData(currentSlot);
    if (!slot) {
        engine::logError("DataManager::deleteData: no slot %d", currentSlot);
        return false;
    }
    const SlotData before = *slot;
    slot->used = false;
    // The index goes first, so an interrupted delete never shows a used slot
    // without its campaign.
    if (!saveSlotData(0, 1, 0, 0, 0)) {
        *slot = before;
        return false;
    }
    // Overwrites the campaign with a fresh one. The index already marks the slot free, so a
    // failure here is only logged and the delete still counts as done.
    if (!UserData::getNewInit()->saveGame())
        engine::logWarning("DataManager::deleteData: slot %d is free, its old file stays", currentSlot);
    return true;
}
