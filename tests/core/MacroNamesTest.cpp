/*
 * Pins down how numeric macro codes become text ids and then displayed names. One fixture runs on
 * the shipped text table, where a listed code has to find its row; the other runs on small tables
 * without macro rows, where such a code comes back blank. Expected names are read from the
 * DataManager, so they follow whichever language is set there at that moment.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/DataManager.h"
#include "core/MacroNames.h"
#include "CoreFixture.h"
#include "support/Harness.h"

namespace {

// The shipped text table, so every listed code must find a non-empty row.
class MacroNamesTest : public testing_support::EngineTest {};

struct Boundary {
    int code;
    int textId;  // 0: no localized text
};

// Both ends of every range and the codes just outside them.
const std::vector<Boundary> kBoundaries = {
    {-1, 0},         {0, 10045},      {1, 0},          {10100, 0},      {10101, 10046},  {10107, 10052},
    {10108, 0},      {10200, 0},      {10201, 10053},  {10230, 10082},  {10231, 0},      {10300, 0},
    {10301, 10083},  {10321, 10103},  {10322, 0},      {10400, 0},      {10401, 10104},  {10437, 10140},
    {10438, 0},      {10500, 0},      {10501, 10141},  {10502, 10142},  {10503, 0},      {10600, 0},
    {10601, 10143},  {10602, 10144},  {10603, 0},      {10700, 0},      {10701, 10145},  {10702, 10146},
    {10703, 0},      {10901, 0},      {10904, 0},      {20100, 0},      {20101, 10147},  {20104, 10150},
    {20105, 0},      {20200, 0},      {20201, 0},      {20204, 0},      {20205, 0},      {20207, 0},
};

TEST_F(MacroNamesTest, EveryRangeBoundaryMapsToItsTextOrNone) {
    DataManager* dm = DataManager::getInstance();
    for (const Boundary& b : kBoundaries) {
        SCOPED_TRACE("code " + std::to_string(b.code));
        // 10101 opens a range and gives 10046, while its neighbour 10100 belongs to no range and
        // gives 0.
        EXPECT_EQ(MacroNames::getTextId(b.code), b.textId);
        if (b.textId != 0) {
            const std::string text = MacroNames::getMacroName(b.code);
            EXPECT_FALSE(text.empty());
            EXPECT_EQ(text, dm->getLocalStringData(b.textId));
        } else if (b.code < 20201 || b.code > 20204) {
            // Codes 20201 to 20204 are left out here because they have text id 0 and still return
            // a fixed name instead of "None".
            EXPECT_EQ(MacroNames::getMacroName(b.code), "None");
        }
    }
}

TEST_F(MacroNamesTest, TheListHoldsOneHundredAndSixCodesWithConsecutiveTexts) {
    int named = 0;
    int expectedId = MacroNames::kFirstTextId;
    for (const MacroNames::Range& r : MacroNames::kRanges) {
        // The expected id runs on from one range to the next without a reset, so a gap or overlap
        // in the text ids fails at the first code it shifts.
        for (int code = r.first; code <= r.last; ++code, ++expectedId, ++named)
            ASSERT_EQ(MacroNames::getTextId(code), expectedId) << code;
    }
    EXPECT_EQ(named, MacroNames::kNamedCount);
    // The counter ends one past the last id: 10045 + 106 - 1 = 10150.
    EXPECT_EQ(expectedId - 1, 10150);
}

TEST_F(MacroNamesTest, SkillProcessesAreFixedEnglishInEveryLanguage) {
    DataManager* dm = DataManager::getInstance();
    for (int language : {LanguageEnglish, LanguageKorean, LanguageJapanese}) {
        dm->language = language;
        SCOPED_TRACE(language);
        EXPECT_EQ(MacroNames::getMacroName(20201), "Skill use 1");
        EXPECT_EQ(MacroNames::getMacroName(20204), "Skill use 4");
        EXPECT_EQ(MacroNames::getMacroName(10901), "None");
        // A listed code follows the language.
        EXPECT_EQ(MacroNames::getMacroName(10102), dm->getLocalStringData(10047));
    }
    // The two languages must differ for this code, otherwise the loop above could pass with the
    // language ignored.
    dm->language = LanguageKorean;
    const std::string korean = MacroNames::getMacroName(10102);
    dm->language = LanguageEnglish;
    EXPECT_NE(korean, MacroNames::getMacroName(10102));
}

// The small core tables have no macro rows at all.
class MacroNamesWithoutTextsTest : public core_test::CoreTest {};

TEST_F(MacroNamesWithoutTextsTest, AListedCodeWithoutARowIsBlankNotNone) {
    // Blank means the code is listed but its row is absent; "None" means the code itself is not
    // listed. 20202 needs no row, as its name is fixed.
    EXPECT_EQ(MacroNames::getMacroName(0), "");
    EXPECT_EQ(MacroNames::getMacroName(20104), "");
    EXPECT_EQ(MacroNames::getMacroName(10108), "None");
    EXPECT_EQ(MacroNames::getMacroName(20202), "Skill use 2");
}

}  // namespace
