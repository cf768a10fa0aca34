/*
 * Looks rank data up in kRows: getRankIndex turns points into a grade, and the getters read a
 * column for a grade, using a fixed row when it is out of range.
 */
#include "core/RankTable.h"

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"

int RankTable::getRankIndex(int rankPoints) {
    int grade = 0;
    // Needs thresholds that rise with the grade: 600 points pass 548, stop at 830 and give grade
    // 4.
    for (int g = 1; g < kGradeCount; ++g) {
        if (rankPoints < kRows[g].lowestPoints) break;
        grade = g;
    }
    return grade;
}

int RankTable::getCurrentRankPoint(int grade) {
    if (grade <= 1) return kRows[1].lowestPoints;
    if (grade > kTopGrade) return kRows[kTopGrade].lowestPoints;
    return kRows[grade].lowestPoints;
}

int RankTable::getMaxActivePoint(int grade) {
    if (grade < 0 || grade >= kTopGrade) return kRows[kTopGrade].activePoints;
    return kRows[grade].activePoints;
}

int RankTable::getFormationCount(int grade) {
    if (grade < 0 || grade > kTopGrade) return kRows[0].boards;
    return kRows[grade].boards;
}

const char* RankTable::getGradeFrameName(int grade) {
    if (grade < 0 || grade > kTopGrade) return kRows[0].picture;
    return kRows[grade].picture;
}

engine::Sprite* RankTable::getGradeSprite(int grade) {
    // The sheet goes in first because the sprite is found by frame name.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kGradeSheet);
    return engine::Sprite::createWithSpriteFrameName(getGradeFrameName(grade));
}
