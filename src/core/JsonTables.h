#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/DataRecords.h"

// Reading of the five JSON data tables. Each file is an array of row objects.
//
// Rows are not trusted: a member that is missing or of the wrong type reads as
// 0 or "" and leaves one warning naming the file, the row (array position) and
// the member. A file that yields no row is read again, at most kReadAttempts
// times in all; then one error names it and the table stays empty, so start-up
// goes on instead of spinning on a broken file.
namespace JsonTables {

constexpr int kReadAttempts = 3;

// Each returns the number of rows stored. A later row with the same key
// replaces an earlier one.
int readUnitParams(const std::string& path, std::map<int, UnitParam>& out);
int readHeroDialogs(const std::string& path, std::map<int, HeroDialog>& out);
int readHeroQuestions(const std::string& path, std::map<int, HeroQuestion>& out);
int readLocalStrings(const std::string& path, std::map<int, LocalString>& out);
// Appends in file order, then sorts by index; rows with equal index keep their
// file order so that every run picks the same formations.
int readStageInfos(const std::string& path, std::vector<StageInfo>& out);

}  // namespace JsonTables
