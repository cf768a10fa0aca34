/*
 * Finds a kind's text row by linear search and fetches its localized list name, empty for an
 * unknown kind.
 */
#include "campaign/BuildingTexts.h"

#include "core/DataManager.h"

const BuildingTexts::Row* BuildingTexts::find(int kind) {
    for (const Row& row : kRows)
        if (row.kind == kind) return &row;
    return nullptr;
}

std::string BuildingTexts::listNameOf(int kind) {
    const Row* row = find(kind);
    return row ? DataManager::getInstance()->getLocalStringData(row->listText) : std::string();
}
