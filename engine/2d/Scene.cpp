/*
 * Sets up window-sized nodes and wraps a scene for a timed replacement. Scenes and layers read the
 * director's window size at the moment init runs, so the director must know that size before one
 * is created. Colour layers go through the same init and then take their own size. A transition
 * holds a reference to the incoming scene for as long as it lives, and no blending happens here.
 */
#include "engine/2d/Scene.h"

#include "engine/2d/Director.h"
#include "engine/base/Log.h"

namespace engine {

Scene::Scene() {
    _ignoreAnchor = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Scene* Scene::create() { return createAndInit<Scene>(); }

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

Layer::Layer() {
    _ignoreAnchor = true;
    _anchorPoint = Vec2(0.5f, 0.5f);
}

Layer* Layer::create() { return createAndInit<Layer>(); }

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

LayerColor* LayerColor::create() { return createAndInit<LayerColor>(); }

LayerColor* LayerColor::create(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return create(color, win.width, win.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new (std::nothrow) LayerColor();
    if (layer && layer->initWithColor(color, width, height)) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

bool LayerColor::init() { return initWithColor(Color4B(0, 0, 0, 0)); }

bool LayerColor::initWithColor(const Color4B& color) {
    Size win = Director::getInstance()->getWinSize();
    return initWithColor(color, win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    // Layer::init sets the window size, so the caller's size has to be set after it; a 200x50
    // layer would otherwise end up as large as the window.
    if (!Layer::init()) return false;
    _color = Color3B(color.r, color.g, color.b);
    _opacity = color.a;
    setContentSize(Size(width, height));
    return true;
}

TransitionScene::~TransitionScene() {
    if (_inScene) _inScene->release();
}

bool TransitionScene::initWith(TransitionKind kind, float duration, Scene* inScene) {
    // Refused before anything is stored, so _inScene stays null and the destructor has nothing to
    // release.
    if (!inScene) {
        logError("Transition: no scene to show; ignored");
        return false;
    }
    if (!Scene::init()) return false;
    _kind = kind;
    _duration = duration < 0.0f ? 0.0f : duration;
    _inScene = inScene;
    _inScene->retain();
    return true;
}

namespace {
TransitionScene* makeTransition(TransitionKind kind, float duration, Scene* scene) {
    auto* t = new (std::nothrow) TransitionScene();
    if (t && t->initWith(kind, duration, scene)) {
        t->autorelease();
        return t;
    }
    // The object was never autoreleased on this path, so it is deleted directly.
    delete t;
    return nullptr;
}
}  // namespace

TransitionScene* TransitionFade::create(float duration, Scene* scene) {
    return makeTransition(TransitionKind::Fade, duration, scene);
}

TransitionScene* TransitionCrossFade::create(float duration, Scene* scene) {
    return makeTransition(TransitionKind::CrossFade, duration, scene);
}

}  // namespace engine
