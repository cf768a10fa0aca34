#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

class DataManager;
class UserData;

// One screen's help pages.
struct TutorialPageSet {
    int pageSet;
    int pageCount;
    const char* sheet;
    int titleTextId;      // formatted with the page number
    int firstBodyTextId;  // page n: firstBodyTextId + n - 1
    int fingerOffsetY;    // the finger at H / 2 + this
};

// The help window of the world map, formation, castle and battle screens: a
// paged picture book with wrapping arrows. A panel of its host (PanelHost);
// never put away by the host, and its backdrop swallows the taps meant for
// the host's buttons while it is shown.
class TutorialLayer : public engine::Layer {
public:
    static TutorialLayer* create();
    bool init() override;
    const char* typeName() const override { return "TutorialLayer"; }

    // The page set of a host's SceneId: world map, formation, castle, and the
    // battle's for any other.
    static const TutorialPageSet& pageSetFor(int sceneId);

    // Builds the window for the host's SceneId; once, from the host's initialiser.
    void reloadLayer(int key);

    void showPopCallback(engine::Ref* sender);
    void closeCallback(engine::Ref* sender);
    void globalClosePopup(int id);
    void showTutorialPop(bool show);
    void prevPageCallback(engine::Ref* sender);
    void nextPageCallback(engine::Ref* sender);
    void changeCurrentImage(bool forward);
    void setMainString();
    std::string getCurrentImageName() const;

    int panelId = 0;
    int tutorialKey = 0;
    int pageSet = 1;
    int page = 1;
    int pageCount = 1;
    uint8_t shown = 0;
    uint8_t slideBusy = 0;
    int fingerY = 0;
    engine::Size visibleSize;
    engine::Sprite* window = nullptr;
    int halfWidth = 0;
    engine::Sprite* pagePicture = nullptr;
    engine::Sprite* messageBox = nullptr;
    engine::Label* titleLabel = nullptr;
    engine::Label* bodyLabel = nullptr;
    engine::Sprite* finger = nullptr;
    engine::MenuItemSprite* backdrop = nullptr;
    engine::MenuItemSprite* leftArrow = nullptr;
    engine::MenuItemSprite* rightArrow = nullptr;
    DataManager* dataManager = nullptr;
    UserData* userData = nullptr;

private:
    void turnPage(bool forward);
    const TutorialPageSet* set = nullptr;
    engine::Sprite* incomingPicture = nullptr;
};

extern const std::array<TutorialPageSet, 4> kTutorialPageSets;
