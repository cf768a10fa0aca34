/*
 * Searches the live node trees by walking them in full and collecting the matches. The other
 * finders build on findNodes with their own test, and those that return one node take the first
 * match or null. Results are plain pointers that are not retained, so they should be used before
 * the scene changes.
 */
#include "driver/NodeFinder.h"

#include "engine/2d/Director.h"
#include "engine/2d/Label.h"
#include "engine/2d/MenuItem.h"
#include "engine/2d/Sprite.h"
#include "engine/2d/Scene.h"

namespace driver {

std::vector<engine::Node*> findNodes(const std::function<bool(engine::Node*)>& match) {
    std::vector<engine::Node*> out;
    auto* director = engine::Director::getInstance();
    // The running scene is searched first, so during a transition its matches come before those of
    // the incoming scene. Either scene may be null and is then skipped.
    for (engine::Node* root : {static_cast<engine::Node*>(director->getRunningScene()),
                               static_cast<engine::Node*>(director->getIncomingScene())}) {
        if (!root) continue;
        root->visit([&](engine::Node* n) {
            if (match(n)) out.push_back(n);
        });
    }
    return out;
}

std::vector<engine::Node*> findByType(const std::string& typeName) {
    return findNodes([&](engine::Node* n) { return typeName == n->typeName(); });
}

// Names need not be unique: if both scenes hold a node called "start" during a transition, the one
// in the running scene is returned.
engine::Node* findByName(const std::string& name) {
    auto all = findNodes([&](engine::Node* n) { return n->getName() == name; });
    return all.empty() ? nullptr : all.front();
}

engine::Node* findByTag(int tag) {
    auto all = findNodes([&](engine::Node* n) { return n->getTag() == tag; });
    return all.empty() ? nullptr : all.front();
}

}  // namespace driver

namespace driver {

// The text must match exactly. The two label classes are tried one after the other, and a node
// that is neither never matches.
engine::Node* findLabelWithText(const std::string& text) {
    auto all = findNodes([&](engine::Node* n) {
        if (auto* l = dynamic_cast<engine::Label*>(n)) return l->getString() == text;
        if (auto* a = dynamic_cast<engine::LabelAtlas*>(n)) return a->getString() == text;
        return false;
    });
    return all.empty() ? nullptr : all.front();
}

std::vector<engine::Node*> findMenuItemsByFrame(const std::string& frameName) {
    return findNodes([&](engine::Node* n) {
        // Each cast may give null, and the chain carries that through: a node that is no sprite
        // item, or whose normal image is no sprite, fails the test without being dereferenced.
        auto* item = dynamic_cast<engine::MenuItemSprite*>(n);
        auto* normal = item ? dynamic_cast<engine::Sprite*>(item->getNormalImage()) : nullptr;
        return normal && normal->getSpriteFrameName() == frameName;
    });
}

engine::Node* findMenuItemByFrame(const std::string& frameName) {
    auto all = findMenuItemsByFrame(frameName);
    return all.empty() ? nullptr : all.front();
}

}  // namespace driver
