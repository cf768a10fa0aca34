/*
 * Turns a building kind and class into a ready sprite and, on request, hangs a level bar on it.
 * create picks the kind's frame and lays a class overlay over unit buildings, while addLevelBar
 * adds the bar and its labels as children, so they move and go with the picture. The frame names
 * and text ids come from the lookup functions of the same class.
 */
#include "battle/BuildingPicture.h"

#include "core/DataManager.h"
#include "engine/2d/Label.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteFrame.h"
#include "engine/base/Log.h"
#include "engine/base/TextUtils.h"

using engine::Vec2;

namespace {
constexpr const char* kNumberFont = "fonts/Trebuchet MS Bold Italic.ttf";
constexpr const char* kTextFont = "fonts/NotoSansCJKjp-Medium.otf";

void outlineAndShadow(engine::Label* label) {
    label->enableOutline(engine::Color4B::BLACK, 1);
    label->enableShadow(engine::Color4B::BLACK, engine::Size(2, -2));
}
}  // namespace

std::string BuildingPicture::name(int kind, int classId) {
    const int id = nameTextId(kind, classId);
    // Text id 0 means no name, so it gives an empty string without asking the data manager.
    return id ? DataManager::getInstance()->getLocalStringData(id) : std::string();
}

engine::Sprite* BuildingPicture::create(int kind, int classId) {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/management.plist");
    const char* picture = pictureOfKind(kind);
    if (!picture) {
        engine::logWarning("BuildingPicture: no picture for building kind %d", kind);
        picture = "building_attack.png";
    }
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(picture);
    if (!sprite || !isUnitBuilding(kind)) return sprite;
    // A unit building whose class is outside the table, such as class 0, keeps its plain picture.
    if (const ClassRow* row = classRow(classId)) {
        engine::Sprite* overlay =
            engine::Sprite::createWithSpriteFrameName(engine::TextUtils::format("upgrade_%s.png", row->overlay));
        if (overlay) {
            overlay->setAnchorPoint(Vec2::ZERO);
            overlay->setPosition(Vec2::ZERO);
            sprite->addChild(overlay);
        }
    }
    return sprite;
}

void BuildingPicture::addLevelBar(engine::Sprite* picture, int level, int bonus, const std::string& name) {
    if (!picture) return;
    engine::Sprite* bar = engine::Sprite::createWithSpriteFrameName("upgradeBar.png");
    if (!bar) return;
    bar->setPosition(picture->getContentSize().width / 2.0f, 102.0f);
    picture->addChild(bar, 2);

    // The large number is the sum: level 3 with bonus 2 shows 5, and (+2) appears below it.
    engine::Label* levelLabel =
        engine::Label::createWithTTF(engine::TextUtils::format("%d", level + bonus), kNumberFont, 24);
    levelLabel->setAnchorPoint(Vec2(0.5f, 0.0f));
    levelLabel->setPosition(26.0f, 24.0f);
    outlineAndShadow(levelLabel);
    bar->addChild(levelLabel, 1);

    if (bonus > 0) {
        engine::Label* bonusLabel =
            engine::Label::createWithTTF(engine::TextUtils::format("(+%d)", bonus), kTextFont, 14);
        bonusLabel->setTextColor(engine::Color4B(255, 255, 0, 255));
        bonusLabel->setAnchorPoint(Vec2(0.5f, 0.0f));
        bonusLabel->setPosition(26.0f, 12.0f);
        outlineAndShadow(bonusLabel);
        bar->addChild(bonusLabel, 1);
    }

    // Japanese names are set two points smaller in the same 250 by 100 box.
    const float size = DataManager::getInstance()->language == LanguageJapanese ? 14.0f : 16.0f;
    engine::Label* nameLabel = engine::Label::createWithTTF(name, kTextFont, size, engine::Size(250, 100),
                                                            engine::TextHAlignment::LEFT,
                                                            engine::TextVAlignment::CENTER);
    nameLabel->setAnchorPoint(Vec2(0.0f, 0.5f));
    nameLabel->setPosition(60.0f, 44.0f);
    outlineAndShadow(nameLabel);
    bar->addChild(nameLabel, 1);
}
