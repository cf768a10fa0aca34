#pragma once

#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"
#include "shell/PanelHost.h"

namespace engine {
class Label;
class MenuItem;
class MenuItemSprite;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class BattleMacroLayer;
class DataManager;
class FormationBoard;
class MapTile;
class PurchaseLayer;
class TutorialLayer;
class Unit;
class UnitListLayer;
class UserData;

// The screen on which the player arranges the twelve formation boards the
// battle deploys, and edits each placed unit's battle macro. The boards reach
// the campaign only when the screen is left, back to the world map.
class FormationScene : public engine::Layer, public PanelHost {
public:
    static constexpr int kBoardTotal = 12;
    static constexpr int kTileCount = 9;
    static constexpr int kMacroRowCount = 6;
    static constexpr int kFirstSerial = 1001;
    static constexpr float kPageTime = 0.2f;
    static constexpr float kSideScale = 0.7f;

    enum ScreenMode { ModeBoards = 0, ModeDetails = 1, ModeMacroList = 2 };

    static engine::Scene* createScene();
    static FormationScene* create();
    ~FormationScene() override;
    bool init() override;
    void update(float dt) override;

    // --- touches and keys -------------------------------------------------------
    void onTouchesBegan(const std::vector<engine::Touch*>& touches);
    void onTouchesMoved(const std::vector<engine::Touch*>& touches);
    void onTouchesEnded(const std::vector<engine::Touch*>& touches);
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches);
    void onKeyReleased(int code);

    // --- panel protocol ----------------------------------------------------------
    void allClosePopupMenu(int panelId) override;
    void setPanelLock(bool locked) override;
    bool isHelpShown() const;

    // --- leaving, paging, notice ---------------------------------------------------
    void worldCallback(engine::Ref* sender);
    void boardPreCallBack(engine::Ref* sender);
    void boardNextCallBack(engine::Ref* sender);
    int getBoardIndex(int index) const;
    void tutorialEvent(float dt);
    void setUnitOpenConditon(Unit* unit);
    void slideNoticeIn(Unit* card);
    void slideNoticeOut();
    void removeSpr(engine::Node* node);
    void reorderSpr(engine::Node* node);

    // --- board editing ---------------------------------------------------------------
    void createTileMap();
    MapTile* getCurrentTileAtPos(const engine::Vec2& p) const;
    MapTile* getCurrentTileAtXY(int x, int y) const;
    Unit* getContainsUnitAtTile(const MapTile* tile) const;
    void drawSmokeEffectWithPos(const engine::Vec2& p);
    void showUnitDetailInfo(bool show);
    void updateUnitDetailInfo(MapTile* tile);

    // --- macro editor ----------------------------------------------------------------
    static std::string getMacroName(int code);
    // A skill process's text for the unit: its skill name, or getMacroName's
    // text when the unit has no such skill.
    static std::string processName(const Unit* unit, int code);
    void updateUnitMacroString();
    void selectMacroCallBack(engine::Ref* sender);
    void clearMacroList();
    void setMacroIndex(int type, int code);
    void sortMacroBar();
    static bool sortCompare(const engine::Sprite* a, const engine::Sprite* b);
    void macroClearCallBack(engine::Ref* sender);
    void macroBestCallBack(engine::Ref* sender);
    void macroCopyCallBack(engine::Ref* sender);
    void macroPasteCallBack(engine::Ref* sender);

    const char* typeName() const override { return "FormationScene"; }

    // --- fields, in order ------------------------------------------------------------
    DataManager* dataManager = nullptr;
    bool touchMoved = false;
    bool inputLocked = false;
    engine::Vec2 touchCurrent;
    engine::Vec2 touchStart;
    engine::Vec2 boardSlots[3];
    engine::Size visibleSize;
    int currentBoardIndex = 1;
    int nextSerial = kFirstSerial;
    int screenMode = ModeBoards;
    int boardCount = 5;
    int shownWarFunds = 0;
    int shownOrbs = 0;
    UnitListLayer* unitList = nullptr;
    engine::Label* warFundsLabel = nullptr;
    engine::Label* orbsLabel = nullptr;
    engine::Sprite* selectEffect = nullptr;
    engine::Sprite* selectCursor = nullptr;
    Unit* dragUnit = nullptr;
    Unit* shownUnit = nullptr;
    engine::MenuItemSprite* selectedMacroCell = nullptr;
    engine::MenuItemSprite* copyButton = nullptr;
    engine::MenuItemSprite* pasteButton = nullptr;
    int clipboardConditions[kMacroRowCount] = {};
    int clipboardProcesses[kMacroRowCount] = {};
    int clipboardClassId = 0;
    bool clipboardFilled = false;
    engine::Sprite* statsPanel = nullptr;
    engine::Sprite* macroPanel = nullptr;
    // level, name, attack, magic attack, defence, magic defence, hit points,
    // speed, critical, ether cost
    engine::Label* statLabels[10] = {};
    // name, description and cost of skills 1..4
    engine::Label* skillNameLabels[4] = {};
    engine::Label* skillDescriptionLabels[4] = {};
    engine::Label* skillCostLabels[4] = {};
    engine::Sprite* macroRowNumbers[kMacroRowCount] = {};
    engine::RefVector<FormationBoard> boards;
    engine::RefVector<MapTile> tiles;
    std::vector<engine::Sprite*> macroBars;  // each retained
    engine::Sprite* draggedMacroBar = nullptr;
    engine::Sprite* notice = nullptr;
    engine::Label* noticeLabel = nullptr;
    bool noticeShown = false;
    engine::Sprite* macroListBackground = nullptr;
    BattleMacroLayer* macroList = nullptr;
    FormationBoard* currentBoard = nullptr;
    UserData* userData = nullptr;
    PurchaseLayer* warFundsStore = nullptr;
    PurchaseLayer* orbsStore = nullptr;
    TutorialLayer* tutorial = nullptr;

    // The finger of the gesture under way (and of its carry); -1 when none.
    // Other fingers neither start nor end anything meanwhile.
    int gestureTouchId = -1;

private:
    // Creation, by concern.
    void buildScreen();
    void buildBoards();
    void buildDetailPanels();
    void buildMacroPanel();
    void buildNotice();

    void stepCounters();

    // The store and help windows.
    void buildPanels();
    void openStore(int panelId);
    void openHelp();
    void showHelp(bool show);
    void putStoresAway();
    // Paging: direction +1 shows the next board, -1 the previous one.
    void pageBoards(int direction);
    void parkSelection();

    // The carried unit: picked up, dropped, or put back when the touch cannot end
    // normally (a lock, leaving, paging). A unit taken from the board goes back
    // to its own tile.
    void makeDragUnit(int classId, int serial, const int* conditions, const int* processes, MapTile* from);
    void dropDragUnit(const engine::Vec2& p);
    void returnDragUnit();
    void discardDragUnit();
    // Takes a unit off the centre board; the detail panels close when it was
    // the shown one.
    void takeOffBoard(Unit* unit);
    // Ends the gesture without acting on it: the carry goes back, a dragged
    // row settles, the lists let go.
    void abandonGesture();

    bool touchDownOnMacroRow(const engine::Vec2& p);
    void writeBoardsBack();
};
