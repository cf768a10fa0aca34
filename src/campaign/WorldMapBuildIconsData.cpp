/*
 * Maps the numeric id of a building slot to the name used for its icon, by searching a small fixed
 * table.
 */
#include "campaign/WorldMapRules.h"

namespace {
struct IconRow {
    int slotId;
    const char* name;
};
const IconRow kIcons[] = {
    {1101, "soldier"},   {1102, "warrior"},   {1103, "knight"},     {1104, "templeKnight"}, {1105, "nightmare"},
    {1106, "paladin"},   {1107, "holyKnight"}, {1108, "shadowKnight"}, {1109, "royalGuard"}, {1201, "archer"},
    {1202, "scout"},     {1203, "sniper"},    {1204, "cannoneer"},  {1205, "meister"},      {1301, "thief"},
    {1302, "ninja"},     {1303, "assassin"},  {1401, "healer"},     {1402, "sorcerer"},     {1403, "alchemist"},
    {1404, "necromancer"}, {1405, "cleric"},  {1406, "summoner"},   {1407, "priest"},       {1408, "wizard"},
    {2001, "defense"},   {3001, "ether"},     {4001, "market"},     {5001, "pub"},
};
}  // namespace

// For example, 2001 gives "defense", while an id missing from the table, such as 1110, gives null,
// so callers must check before using it.
const char* WorldMapRules::buildIconName(int slotId) {
    for (const IconRow& row : kIcons)
        if (row.slotId == slotId) return row.name;
    return nullptr;
}
