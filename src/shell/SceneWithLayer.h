#pragma once

#include <new>

#include "engine/2d/Scene.h"

// A screen's createScene: a new scene holding a new T, constructed here and
// initialised. A T whose initialiser fails is deleted and not added; the scene
// is still returned.
template <class T>
engine::Scene* sceneWithLayer() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    T* layer = new (std::nothrow) T();
    if (layer && layer->init()) {
        scene->addChild(layer);
        layer->release();
    } else {
        delete layer;
    }
    return scene;
}
