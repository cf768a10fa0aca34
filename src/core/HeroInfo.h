#pragma once

// The campaign's changing record of one hero.
struct HeroInfo {
    static constexpr int kTravelling = 99;  // castleNo while the hero rides with a transport

    int heroId = 0;
    int nation = 0;  // owner; 0 = free
    int castleNo = 0;
    int routeIndex = 0;
    int standPoint = 0;
    int beerCount = 0;  // not saved
};
