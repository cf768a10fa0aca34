/*
 * Supplies the text for each step of the credits roll. getStepMessage uses the step number
 * directly as the index into a constant table and returns a copy as a std::string. The table's
 * order is therefore the order of the roll: an entry added or removed in the middle moves every
 * later text to another step.
 */
#include <array>

#include "frontend/EndingScene.h"

// The roll of the ending credits, one entry per step (0..28). The names are
// the project's own; an empty entry keeps its place in the roll.
namespace {

// The size is fixed at 29, so an extra entry does not compile, while a missing one leaves a null
// pointer at the end. Building a std::string from null is undefined behaviour, so steps without
// text need "" and not nullptr, and the size must change together with the entries.
constexpr std::array<const char*, 29> kStepMessages = {
    "",                                                                      // 0
    "AMBERVAULT 2",                                                          // 1
    "Game Design\n\nThe Ambervault Design Team",                             // 2
    "Story and Scenario\n\nThe Chroniclers of the Forty-One Castles",        // 3
    "Lead Programming\n\nThe Velloran Engine Crew",                          // 4
    "Battle Programming\n\nThe Siege Workshop",                              // 5
    "Campaign Programming\n\nThe Map Room",                                  // 6
    "Interface Programming\n\nThe Banner Makers",                            // 7
    "Art Direction\n\nThe Amber Studio",                                     // 8
    "Character Art\n\nThe Portrait Hall",                                    // 9
    "Unit Animation\n\nThe Marching Frames",                                 // 10
    "Background Art\n\nThe Painters of the Three Realms",                    // 11
    "Effects\n\nThe Spark and Smoke Guild",                                  // 12
    "Music\n\nThe Castle Orchestra",                                         // 13
    "Sound Effects\n\nThe Clash and Clatter Bench",                          // 14
    "Localization\n\nThe Three Tongues Office",                              // 15
    "Quality Assurance\n\nThe Night Watch Testers",                          // 16
    "Balancing\n\nThe Scales of the Realm",                                  // 17
    "Production\n\nThe Velloran Production Desk",                            // 18
    "Cast\n\nThe Knights, Archers and Wizards\nof the First Nation",         // 19
    "Cast\n\nThe Riders, Scouts and Healers\nof the Second Nation",          // 20
    "Cast\n\nThe Heroes, Monsters and Wanderers\nof the Forty-One Castles",  // 21
    "",                                                                      // 22
    "Special Thanks\n\nEveryone who played the first Ambervault",            // 23
    "The realms are united at last.",                                        // 24
    "",                                                                      // 25
    "",                                                                      // 26
    "Thank you for playing!\n\nVelloran",                                    // 27
    "",                                                                      // 28
};

}  // namespace

// A caller cannot tell an empty entry from a step outside the table, as both give an empty string:
// step 28 returns its "" entry, while 29 and -1 stop at the range check.
std::string EndingScene::getStepMessage(int step) {
    if (step < 0 || step >= static_cast<int>(kStepMessages.size())) return {};
    return kStepMessages[static_cast<size_t>(step)];
}
