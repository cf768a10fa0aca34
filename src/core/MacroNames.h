#pragma once

#include <array>
#include <string>

// Display texts of battle-macro codes: the condition and process cells of the
// formation screen's macro rows, the editor's choice lists and the pub's
// "new condition learnt" message. A pure function of the code and the language.
class MacroNames {
public:
    // Codes with a localized text, in text order: code first + k has text
    // kFirstTextId + (the codes of the earlier ranges) + k.
    struct Range {
        int first;
        int last;
    };
    static constexpr int kRangeCount = 9;
    static constexpr int kNamedCount = 106;
    static constexpr int kFirstTextId = 10045;
    static const std::array<Range, kRangeCount> kRanges;

    static constexpr int kFirstSkillProcess = 20201;
    static constexpr int kLastSkillProcess = 20204;

    // The localized text id of a code; 0 when it has none.
    static int getTextId(int code);
    // The code's text in the current language. A listed code whose row the text
    // table lacks gives ""; the skill processes "Skill use 1".."Skill use 4";
    // everything else "None".
    static std::string getMacroName(int code);
};
