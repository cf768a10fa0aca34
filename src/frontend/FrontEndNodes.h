#pragma once

#include <string>

#include "engine/2d/Scene.h"
#include "engine/2d/Sprite.h"

// Small pieces the front-end screens share.
namespace FrontEndNodes {

// Builds a screen layer of type T (construct, init, autorelease) inside a new
// scene; a failed layer is simply not added.
template <class T>
engine::Scene* sceneWith() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    T* layer = new (std::nothrow) T();
    if (layer && layer->init()) {
        layer->autorelease();
        scene->addChild(layer);
    } else {
        delete layer;
    }
    return scene;
}

// The visible area's centre.
engine::Vec2 visibleCentre();

// A picture file centred on the visible area.
engine::Sprite* addCentredPicture(engine::Node* parent, const std::string& file, int z);

// The buttons' click.
void playClick();

}  // namespace FrontEndNodes
