#include "shell/TutorialLayer.h"

// World map, formation, castle development, battle.
const std::array<TutorialPageSet, 4> kTutorialPageSets = {{
    {1, 9, "ui/tutorial_01.plist", 10407, 10408, -380},
    {2, 4, "ui/tutorial_02.plist", 10417, 10418, -290},
    {3, 10, "ui/tutorial_03.plist", 10422, 10423, -380},
    {4, 4, "ui/tutorial_04.plist", 10433, 10434, -330},
}};
