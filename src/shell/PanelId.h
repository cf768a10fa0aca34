#pragma once

// The overlay panel a screen has open. At most one per screen.
enum PanelId {
    PanelNone = 0,
    PanelWarFunds = 1,
    PanelOrbs = 2,
    PanelOption = 3,
    PanelTutorial = 4,
    PanelHeroList = 6,     // battle only
    PanelHeroAbility = 7,  // battle only
    PanelCloseAll = 9,     // the back key
};
