#pragma once

#include <vector>

#include "battle/CastingInfo.h"
#include "engine/2d/Scene.h"
#include "engine/base/RefVector.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
}

class BattleStripHost;
class DataManager;
class MapTile;
class UserData;
struct StageInfo;
struct UnitFormObj;

// The strip of formation cards along the bottom of the battle screen, and the
// opponent's deployment, which charges the same way.
class BattleEntryLayer : public engine::Layer {
public:
    static constexpr float kStripTouchHeight = 200.0f;
    static constexpr int kUnitLimit = 40;
    static constexpr int kMaxChargeTarget = 400;
    static constexpr int kBossEther = 1000;
    static constexpr int kCardSpacing = 220;
    static constexpr float kGaugeWidth = 172.0f;

    static BattleEntryLayer* create();

    BattleEntryLayer();
    ~BattleEntryLayer() override;
    bool init() override;
    void update(float dt) override;

    const char* typeName() const override { return "BattleEntryLayer"; }

    // Set by the battle screen right after creation.
    void setHost(BattleStripHost* host) { battleScene = host; }

    void mainEvent(float dt);
    void moveScreenUpdate(float dt);
    bool touchBeganCheck(const engine::Vec2& point);
    bool touchMoveCheck(const engine::Vec2& delta);
    bool touchEndCheck(const engine::Vec2& point);
    void activeEntryBoard(engine::Sprite* card, bool active);
    MapTile* getCurrentTileAtXY(int column, int row) const;
    void addUnitImage(engine::Sprite* card, UnitFormObj* formation, CastingInfo& info);
    void createTileMap();

    // The formation a wave is made of: the player's for team 1, else the
    // enemy's; null (logged) for an index out of range.
    const UnitFormObj* formationOf(int formationIndex, int team) const;

    // Rules of the strip.
    static int chargeTargetOf(int cost);
    // The stage rows the enemy's formations come from on a day.
    static std::vector<const StageInfo*> enemyStageRows(const std::vector<StageInfo>& rows, int gameDay,
                                                        int enemyNation);
    static int enemyLevelOfDay(int gameDay);

    // --- fields, in order ---
    engine::Vec2 lastStripPos;
    float scrollVelocity = 0.0f;
    bool stripHidden = false;
    bool playerOut = false;
    bool enemyOut = false;
    bool bossPending = false;
    int bossClass = 0;
    int touchState = 0;
    int stripWidth = 400;
    int enemyDeployTicks = 0;
    float dragSoundDistance = 0.0f;
    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
    BattleStripHost* battleScene = nullptr;
    engine::RefVector<engine::Sprite> cardSprites;
    engine::RefVector<MapTile> tiles;
    std::vector<UnitFormObj*> playerFormations;
    std::vector<UnitFormObj*> enemyFormations;  // owned
    std::vector<CastingInfo> playerCards;
    std::vector<CastingInfo> enemyCards;

private:
    void makePlayerCards();
    void makeEnemyFormations();
    void drawBoss();
    void chargePlayerCards();
    void chargeEnemyCards();
    void deployEnemy();
    void sendBoss();
    engine::Sprite* cardOf(const CastingInfo& info) const;
    void deployPlayerWave(int formationIndex);
    bool running() const;
};
