#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/2d/Node.h"

namespace driver {

// Finds nodes in the running scene (and the incoming one during a transition),
// in draw order.
std::vector<engine::Node*> findNodes(const std::function<bool(engine::Node*)>& match);
std::vector<engine::Node*> findByType(const std::string& typeName);
engine::Node* findByName(const std::string& name);
engine::Node* findByTag(int tag);
// Sprite menu items whose normal image shows the frame `frameName`, in draw order.
std::vector<engine::Node*> findMenuItemsByFrame(const std::string& frameName);
engine::Node* findMenuItemByFrame(const std::string& frameName);
// Labels (text labels and character-map labels) whose text equals `text`.
engine::Node* findLabelWithText(const std::string& text);

template <class T>
std::vector<T*> findAll() {
    std::vector<T*> out;
    for (engine::Node* n : findNodes([](engine::Node* n) { return dynamic_cast<T*>(n) != nullptr; }))
        out.push_back(static_cast<T*>(n));
    return out;
}

}  // namespace driver
