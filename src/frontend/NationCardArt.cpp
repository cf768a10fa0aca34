/*
 * Adds band and flag as children of the card, so positions count from the card's corner and both
 * move with it, the flag in front.
 */
#include "frontend/NationCardArt.h"

#include "frontend/FrontEndNodes.h"

void addNationArt(engine::Node* card, const NationCardArt& art) {
    const engine::Size cs = card->getContentSize();
    engine::Sprite* band = FrontEndNodes::frame(art.band);
    band->setPosition(engine::Vec2(cs.width / 2, cs.height / 2));
    card->addChild(band, 1);
    engine::Sprite* flag = FrontEndNodes::frame(art.flag);
    flag->setPosition(engine::Vec2(cs.width / 2, cs.height - 110));
    card->addChild(flag, 2);
}
