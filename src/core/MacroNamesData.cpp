#include "core/MacroNames.h"

const std::array<MacroNames::Range, MacroNames::kRangeCount> MacroNames::kRanges = {{
    {0, 0},          // the empty row
    {10101, 10107},  // random, nearest, farthest enemy; itself; random, nearest, farthest ally
    {10201, 10230},  // lowest / highest of a stat, enemies then allies
    {10301, 10321},  // nearest unit that can ..., giant boss
    {10401, 10437},  // hit-point and ether thresholds
    {10501, 10502},  // fallen units
    {10601, 10602},  // debuffed units
    {10701, 10702},  // hidden enemy, last attacker
    {20101, 20104},  // attack, retreat, approach, stay
}};
