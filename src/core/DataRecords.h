/*
 * Plain value rows for the JSON tables, which DataManager keeps in maps and lists. Numbers start
 * at zero and texts empty, so a member that is not filled in reads as zero or blank.
 */
#pragma once

#include <array>
#include <string>
#include <vector>

// Rows of the JSON data tables, with the member names of the files.

struct UnitParam {
    int classid = 0;
    int hp = 0;
    int att = 0;
    int matt = 0;
    int range = 0;
    int def = 0;
    int mdef = 0;
    int move = 0;
    int speed = 0;
    int critical = 0;
    int ratio = 0;
    int cost = 0;
    std::string name;
};

struct HeroDialog {
    int index = 0;
    int activeSkillIndex = 0;
    int castleSkillIndex = 0;
    std::string name;
    std::string biography;
    std::array<std::string, 3> greetings;
    std::array<std::string, 5> gossip;
    std::array<std::string, 5> dialog;
    std::string readyToTest;
    std::string ThanksToBeer;
    std::string NoThanks;
    std::string accept;
    std::string refusal;
    std::string giveToMacro;
};

struct HeroQuestion {
    int index = 0;
    int correctAnswer = 0;
    std::string question;
    std::array<std::string, 4> answers;
};

struct PosInfo {
    int x = 0;
    int y = 0;
    // Spelled classID here but classid in UnitParam: members carry the files' names, so the two
    // spellings must stay different.
    int classID = 0;
};

struct StageInfo {
    int index = 0;
    int genLevel = 0;
    std::vector<PosInfo> formDataList;
};

struct LocalString {
    // The texts below stand in the order of the LanguageId values 0, 1 and 2.
    int index = 0;
    std::array<std::string, 3> texts;  // English, Korean, Japanese
};
