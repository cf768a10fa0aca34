#pragma once

#include <string>

#include "engine/2d/MenuItem.h"
#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

// Small pieces the front-end screens share.
namespace FrontEndNodes {

// The cancel and OK buttons of the popups.
constexpr int kCancelText = 10040;
constexpr int kOkText = 10041;

// The visible area's centre.
engine::Vec2 visibleCentre();

// A picture file centred on the visible area.
engine::Sprite* addCentredPicture(engine::Node* parent, const std::string& file, int z);

// The buttons' click.
void playClick();

// A sheet frame's picture.
engine::Sprite* frame(const std::string& name);
// A button of two sheet frames, normal and selected.
engine::MenuItemSprite* button(const char* normal, const char* selected, const engine::MenuCallback& callback);
// A popup's confirming button disables itself so that a second tap does nothing.
void disableSender(engine::Ref* sender);

}  // namespace FrontEndNodes
