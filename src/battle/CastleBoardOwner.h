#pragma once

// The lists a castle screen's build strip shows.
enum BuildListId {
    BuildListKinds = 0,
    BuildListAttack = 1100,
    BuildListRange = 1200,
    BuildListDex = 1300,
    BuildListMagic = 1400,
    BuildListDefenders = 6001,
};

// The edit menu of a built slot.
enum EditMenuKind {
    EditFinished = 0,
    EditPub = 1,
    EditEther = 2,
    EditUnderConstruction = 3,
    EditUpgrading = 4,
};

// What the board in castle mode asks of the screen that shows it.
class CastleBoardOwner {
public:
    virtual ~CastleBoardOwner() = default;
    virtual void showBulidListLayer(bool show, int listId) = 0;
    virtual void showEditMenu(bool show, int kind) = 0;
    virtual void castleRepairProcess() = 0;
    virtual void reflashBatchBtnCheck() = 0;
    virtual void updateCastleDurability(bool refill) = 0;
};
