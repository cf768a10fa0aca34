#pragma once

// Games-service identifiers. They are settings shared with the games
// service's console, not texts of the game; change them here only.
namespace AchievementIds {

// Unlocked once.
constexpr const char* kBattleVictory = "amv2_ach_battle_victory";
constexpr const char* kDefenceVictory = "amv2_ach_defence_victory";
constexpr const char* kFirstBuilding = "amv2_ach_first_building";
constexpr const char* kFirstRecruit = "amv2_ach_first_recruit";
constexpr const char* kStorePurchase = "amv2_ach_store_purchase";
constexpr const char* kRestartAfterClear = "amv2_ach_restart_after_clear";
constexpr const char* kUnification = "amv2_ach_unification";

// Stepped: the value reported is the current count, the total is the
// achievement's own.
constexpr const char* kUnlockedClasses = "amv2_ach_unlocked_classes";  // 23 steps
constexpr const char* kDaysPlayed = "amv2_ach_days_played";            // 100 steps
constexpr const char* kAllHeroes = "amv2_ach_all_heroes";              // 40 steps
constexpr const char* kAllNations = "amv2_ach_all_nations";            // 3 steps

constexpr int kUnlockedClassesTotal = 23;
constexpr int kDaysPlayedTotal = 100;
constexpr int kAllHeroesTotal = 40;
constexpr int kAllNationsTotal = 3;

}  // namespace AchievementIds
