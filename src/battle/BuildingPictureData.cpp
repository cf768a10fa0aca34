/*
 * Holds the fixed tables behind the building pictures: class rows, picture frames by kind and name
 * text ids. nameTextId answers directly for the four kinds without a class and goes through
 * classRow for unit buildings, so a class's overlay and its name come from the same row.
 */
#include <array>

#include "battle/BuildingPicture.h"

namespace {
// By class 1..25.
constexpr std::array<BuildingPicture::ClassRow, 25> kClassRows = {{
    {1, "soldier", 10001},    {2, "archer", 10010},        {3, "scout", 10011},        {4, "thief", 10015},
    {5, "healer", 10018},     {6, "warrior", 10002},       {7, "sniper", 10012},       {8, "sorcerer", 10019},
    {9, "knight", 10003},     {10, "ninja", 10016},        {11, "alchemist", 10020},   {12, "templeKnight", 10004},
    {13, "cannoneer", 10013}, {14, "necromancer", 10021},  {15, "nightmare", 10005},   {16, "assassin", 10017},
    {17, "cleric", 10022},    {18, "paladin", 10006},      {19, "meister", 10014},     {20, "summoner", 10023},
    {21, "holyKnight", 10007}, {22, "shadowKnight", 10008}, {23, "priest", 10024},     {24, "royalGuard", 10009},
    {25, "wizard", 10025},
}};
}  // namespace

const BuildingPicture::ClassRow* BuildingPicture::classRow(int classId) {
    if (classId < 1 || classId > static_cast<int>(kClassRows.size())) return nullptr;
    // Rows are found by position and their classId is not compared, so they must stay in class
    // order: class 7 reads index 6, the sniper. The pointer leads into static data and must not be
    // freed.
    return &kClassRows[static_cast<size_t>(classId - 1)];
}

const char* BuildingPicture::pictureOfKind(int kind) {
    switch (kind) {
    case 1100: return "building_attack.png";
    case 1200: return "building_range.png";
    case 1300: return "building_dex.png";
    case 1400: return "building_magic.png";
    case 2001: return "building_defense.png";
    case 3001: return "building_ether.png";
    case 4001: return "building_market.png";
    case 5001: return "building_pub.png";
    default: return nullptr;
    }
}

int BuildingPicture::nameTextId(int kind, int classId) {
    switch (kind) {
    case 2001: return 10026;
    case 3001: return 10027;
    case 4001: return 10028;
    case 5001: return 10029;
    default: break;
    }
    // Kind 1200 with class 7 gives 10012, while the same kind with class 0 has no row and gives 0.
    if (!isUnitBuilding(kind)) return 0;
    const ClassRow* row = classRow(classId);
    return row ? row->nameTextId : 0;
}
