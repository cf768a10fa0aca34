/*
 * Table of text ids for each building kind; the first four rows share one description text.
 */
#include "campaign/BuildingTexts.h"

const std::array<BuildingTexts::Row, BuildingTexts::kKindCount> BuildingTexts::kRows = {{
    {1100, 10347, 10340},
    {1200, 10348, 10340},
    {1300, 10349, 10340},
    {1400, 10350, 10340},
    {2001, 10026, 10341},
    {3001, 10027, 10342},
    {4001, 10028, 10343},
    {5001, 10029, 10344},
}};
