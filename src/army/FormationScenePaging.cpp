/*
 * Turns the ring of boards by one step. Four boards take part: one slides off, the centre one
 * moves to the side, a side one moves to the centre and a new one slides in on the far side.
 * currentBoard and currentBoardIndex change together within pageBoards, and boards outside the
 * visible three have no parent once their slide is over.
 */
#include "army/FormationBoard.h"
#include "army/FormationScene.h"
#include "army/FormationStyle.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"

// Board paging: three boards show at a time, the current one in the centre.

using engine::Vec2;

namespace {
constexpr int kLeftSlot = 0;
constexpr int kCentreSlot = 1;
constexpr int kRightSlot = 2;
const Vec2 kSlideOff(300.0f, 100.0f);
}  // namespace

// Board numbers start at 1 and wrap around once: with 5 boards, 6 gives 1, 0 gives 5 and -1 gives
// 4. One wrap is enough because pageBoards looks at most two boards ahead.
int FormationScene::getBoardIndex(int index) const {
    if (index > boardCount) return index - boardCount;
    if (index < 1) return index + boardCount;
    return index;
}

void FormationScene::boardPreCallBack(engine::Ref*) { pageBoards(+1); }

void FormationScene::boardNextCallBack(engine::Ref*) { pageBoards(-1); }

void FormationScene::pageBoards(int direction) {
    if (inputLocked || screenMode != ModeBoards) return;
    FormationStyle::playSound(FormationStyle::kClickSound);
    showUnitDetailInfo(false);
    // A unit in the finger goes home before its board moves away.
    returnDragUnit();

    // The old number is kept here because the four boards below are counted from it;
    // currentBoardIndex itself changes at the end.
    const int c = currentBoardIndex;
    const int d = direction > 0 ? 1 : -1;
    auto board = [this](int number) { return boards.at(static_cast<size_t>(getBoardIndex(number) - 1)); };
    const int behindSlot = d > 0 ? kLeftSlot : kRightSlot;
    const int aheadSlot = d > 0 ? kRightSlot : kLeftSlot;

    FormationBoard* leaving = board(c - d);
    leaving->stopAllActions();
    if (leaving->getParent() == this)
        leaving->runAction(engine::Sequence::create(
            engine::MoveBy::create(kPageTime, Vec2(-kSlideOff.x * static_cast<float>(d), kSlideOff.y)),
            engine::RemoveSelf::create()));

    FormationBoard* old = board(c);
    old->stopAllActions();
    old->runAction(engine::Spawn::create(engine::MoveTo::create(kPageTime, boardSlots[behindSlot]),
                                         engine::ScaleTo::create(kPageTime, kSideScale)));
    old->setLocalZOrder(1);
    old->allUnitToStand();

    FormationBoard* next = board(c + d);
    next->stopAllActions();
    next->runAction(engine::Spawn::create(engine::MoveTo::create(kPageTime, boardSlots[kCentreSlot]),
                                          engine::ScaleTo::create(kPageTime, 1.0f)));
    next->setLocalZOrder(2);
    currentBoard = next;
    next->allUnitToIdle();

    // A board still sliding off from an earlier quick tap comes back in
    // without its pending removal.
    FormationBoard* entering = board(c + 2 * d);
    entering->stopAllActions();
    if (entering->getParent()) entering->removeFromParentAndCleanup(false);
    addChild(entering, 3);
    entering->setPosition(boardSlots[aheadSlot] + Vec2(kSlideOff.x * static_cast<float>(d), kSlideOff.y));
    entering->setScale(kSideScale);
    entering->runAction(engine::MoveTo::create(kPageTime, boardSlots[aheadSlot]));
    entering->setLocalZOrder(1);
    entering->allUnitToStand();

    currentBoardIndex = getBoardIndex(c + d);
    parkSelection();
}
