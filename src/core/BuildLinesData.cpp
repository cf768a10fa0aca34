#include "core/BuildLines.h"

// {line kind, its +1 specialty, classes by ordinal}: slot id = kind + ordinal.
const std::array<BuildLines::Line, BuildLines::kLineCount> BuildLines::kLines = {{
    {1100, 2010, {1, 6, 9, 12, 15, 18, 21, 22, 24}},  // attack
    {1200, 2013, {2, 3, 7, 13, 19}},                  // range
    {1300, 2016, {4, 10, 16}},                        // dex
    {1400, 2019, {5, 8, 11, 14, 17, 20, 23, 25}},     // magic
}};
