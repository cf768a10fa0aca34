/*
 * Picks the sound file for a dying unit by searching a fixed table of class numbers row by row,
 * with the soldier's sound as the fallback for a class that no row holds.
 */
#include "battle/BattleBoard.h"

namespace {
struct DieSound {
    const char* file;
    // A row with six classes has no room for the ending 0, and the loop then stops at the array's
    // end. That is why 93 has a second row for se_bossDie4.wav.
    int classes[6];  // 0 ends the list
};

constexpr DieSound kDieSounds[] = {
    {"sound/se_archerDie.wav", {2, 3, 19}},
    {"sound/se_thiefDie.wav", {4, 14, 20}},
    {"sound/se_ninjaDie.wav", {10, 16}},
    {"sound/se_sorcererDie.wav", {5, 8, 25}},
    {"sound/se_healerDie.wav", {17, 23}},
    {"sound/se_knightDie.wav", {9, 18, 21}},
    {"sound/se_gunnerDie.wav", {7, 11, 13}},
    {"sound/se_bossDie1.wav", {12, 22, 72, 80}},
    {"sound/se_bossDie2.wav", {24, 78, 84}},
    {"sound/se_bossDie3.wav", {66, 67, 79}},
    {"sound/se_bossDie4.wav", {85, 86, 89, 90, 91, 92}},
    {"sound/se_bossDie4.wav", {93}},
    {"sound/se_bossDie5.wav", {74, 75, 83}},
    {"sound/se_mobDie1_1.wav", {51, 87}},
    {"sound/se_mobDie1_2.wav", {52}},
    {"sound/se_mobDie1_3.wav", {58, 88}},
    {"sound/se_mobDie2_1.wav", {56, 68, 81}},
    {"sound/se_mobDie2_2.wav", {54, 82}},
    {"sound/se_mobDie2_3.wav", {64}},
    {"sound/se_mobDie3_1.wav", {53}},
    {"sound/se_mobDie3_2.wav", {57}},
    {"sound/se_mobDie4_1.wav", {59, 70, 77}},
    {"sound/se_mobDie4_2.wav", {63, 73}},
    {"sound/se_mobDie4_3.wav", {71, 76}},
    {"sound/se_mobDie5_1.wav", {61}},
    {"sound/se_mobDie5_2.wav", {62}},
    {"sound/se_mobDie5_3.wav", {65}},
    {"sound/se_smallBomb01.wav", {101}},
    {"sound/se_smallBomb02.wav", {60}},
    {"sound/se_smallBomb03.wav", {69}},
};
}  // namespace

const char* BattleBoard::dieSoundOfClass(int classId) {
    for (const DieSound& row : kDieSounds)
        for (int c : row.classes) {
            // Unused slots are zero-filled, so this must come before the comparison: class 0 then
            // falls through to the default sound.
            if (c == 0) break;
            if (c == classId) return row.file;
        }
    return "sound/se_soldierDie.wav";  // 1, 6 and every class not listed
}
