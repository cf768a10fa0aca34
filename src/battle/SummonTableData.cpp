#include "battle/SummonTable.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace {
constexpr int kFirstCaster = 73;

// By caster class - 73, for the vampire (73) up to the giant meteor dragon (93).
constexpr std::array<std::uint8_t, 21> kMinions = {
    53,  // 73 vampire: bat
    59,  // 74 druid: zombie
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // 75..88
    87,  // 89 giant spider: spider
    88,  // 90 giant turtle: turtle
    75,  // 91 giant scolpion: scolpion
    85,  // 92 giant red dragon: red dragon
    86,  // 93 giant meteor dragon: earth dragon
};

// By necromancer skill 1..3: skeleton, zombie, devil man.
constexpr std::array<std::uint8_t, 3> kUndead = {54, 59, 63};
}  // namespace

int SummonTable::minionOf(int casterClass) {
    const int i = casterClass - kFirstCaster;
    if (i < 0 || i >= static_cast<int>(kMinions.size())) return 0;
    return kMinions[static_cast<size_t>(i)];
}

int SummonTable::undeadOf(int skill) {
    if (skill < 1 || skill > static_cast<int>(kUndead.size())) return 0;
    return kUndead[static_cast<size_t>(skill - 1)];
}
