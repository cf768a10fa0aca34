#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/2d/Scene.h"
#include "engine/base/Types.h"

namespace engine {
class Sprite;
class SpriteBatchNode;
class Touch;
}  // namespace engine

class AdPlane;
class DataManager;
class UserData;
class WorldMapScene;

// The world map's static record of one castle.
struct castleInfo {
    int index = 0;
    engine::Vec2 position;
    std::string name;
    std::vector<int> connections;  // CastleNos
};

// The scrollable, pinch-zoomable map of the 41 castles with their owners,
// the routes of transports and attacks, the day reports and the target marks.
class WorldMapLayer : public engine::Layer {
public:
    static constexpr int kCastleTagBase = 1001;  // button and menu tag: index + base
    static constexpr int kNameTag = 2001;
    static constexpr int kEtherTag = 3001;
    static constexpr float kMapWidth = 2000.0f;
    static constexpr float kMapHeight = 1600.0f;

    static WorldMapLayer* create();
    bool init() override;
    ~WorldMapLayer() override;
    const char* typeName() const override { return "WorldMapLayer"; }

    static std::string getCastleName(int castleNo);
    static std::vector<int> getCastleConnectInfo(int castleNo);

    void stageCallback(engine::Ref* sender);
    void touchBeganCheck(const std::vector<engine::Touch*>& touches);
    void touchMoveCheck(const std::vector<engine::Touch*>& touches);
    void touchEndCheck(const std::vector<engine::Touch*>& touches);
    void moveScreenUpdate(float dt);
    void update(float dt) override;
    void genCircleEffect();

    void showMoveAblePos(int index);
    void findTransAbleList(int index);
    void showInvasionAblePos(int index);
    void drawTransportLine(int from, int to);
    void drawInvasionLine(int attacker, int target);
    void clearTempImageList();
    static float getAngle(const engine::Vec2& a, const engine::Vec2& b);

    // The ether label of a castle's button.
    void setCastleEtherLabel(int index, int ether);
    bool hasEngageMarker(int index) const { return engageMarkers.count(index + kCastleTagBase) > 0; }
    bool isTarget(int index) const;
    const castleInfo* getCastleInfo(int index) const;
    // Moves the layer (and the blur) and remembers the position.
    void placeAt(const engine::Vec2& position);
    void hideSelection();
    void removeSpecialtyIcon();
    // Takes the plane off the map and frees it.
    void removeAdPlane();
    // Tests: whether the castle's alarm icon is up.
    bool hasAlarmIcon(int index) const { return alarmIcons.count(index + kCastleTagBase) > 0; }

    std::map<int, castleInfo> castleInfos;
    WorldMapScene* mapScene = nullptr;
    engine::Node* blurLayer = nullptr;
    uint8_t inputLocked = 0;
    uint8_t focusing = 0;
    engine::Vec2 focusTarget;
    int glideState = 0;
    engine::Vec2 glideVelocity;
    engine::Vec2 layerPosition;
    float pinchDistance = 0.0f;
    engine::SpriteBatchNode* selectionRing = nullptr;
    engine::Sprite* castleCursor = nullptr;
    engine::Sprite* specialtyIcon = nullptr;
    std::vector<engine::Node*> targetMarks;
    std::vector<engine::Node*> routeLines;
    std::vector<int> targetCastles;
    std::vector<int> visitedCastles;
    std::map<int, engine::Node*> engageMarkers;
    std::map<int, engine::Node*> alarmIcons;
    AdPlane* adPlane = nullptr;

private:
    void addCastleButton(int index);
    engine::Sprite* makeLine(const engine::Vec2& from, const engine::Vec2& to);
    engine::Node* makeTargetCursor(const char* frame, const engine::Vec2& at);
    void followBlur();

    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;
};
