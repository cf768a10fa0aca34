/*
 * Maps a nation to row nation - 1 of a constant table, so nation 2 gets kNations[1]; the pointer
 * stays valid while the program runs.
 */
#include "frontend/NationCardArt.h"

namespace {
const NationCardArt kNations[3] = {
    {"nationBand_mol.png", "nation_m.png", 10388, 10391, engine::Color3B(255, 255, 0)},
    {"nationBand_and.png", "nation_a.png", 10389, 10392, engine::Color3B(0, 255, 0)},
    {"nationBand_yub.png", "nation_y.png", 10390, 10393, engine::Color3B(255, 0, 0)},
};
}  // namespace

const NationCardArt* nationCardArt(int nation) {
    if (nation < 1 || nation > 3) return nullptr;
    return &kNations[nation - 1];
}
