/*
 * Finds a code's text id by walking the ranges and adding up their lengths, then fetches the text.
 */
#include "core/MacroNames.h"

#include "core/DataManager.h"
#include "engine/base/TextUtils.h"

int MacroNames::getTextId(int code) {
    int id = kFirstTextId;
    for (const Range& r : kRanges) {
        // 10103: the range 0..0 moves id to 10046, and 2 more gives 10048.
        if (code >= r.first && code <= r.last) return id + (code - r.first);
        id += r.last - r.first + 1;
    }
    return 0;
}

std::string MacroNames::getMacroName(int code) {
    if (const int id = getTextId(code)) return DataManager::getInstance()->getLocalStringData(id);
    if (code >= kFirstSkillProcess && code <= kLastSkillProcess)
        return engine::TextUtils::format("Skill use %d", code - kFirstSkillProcess + 1);
    return "None";
}
