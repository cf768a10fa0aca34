#pragma once

#include "engine/2d/Node.h"

namespace engine {

// Root of a screen: ignores the anchor, fills the window, identity transform.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    const char* typeName() const override { return "Scene"; }
    Scene();
};

// A subclassable full-window node; screens derive from it.
class Layer : public Node {
public:
    static Layer* create();
    bool init() override;
    const char* typeName() const override { return "Layer"; }
    Layer();
};

class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color);
    virtual bool initWithColor(const Color4B& color, float width, float height);
    const char* typeName() const override { return "LayerColor"; }
    LayerColor() = default;
};

enum class TransitionKind { None, Fade, CrossFade };

// A pending replacement with a transition. It is a scene only so that it can be
// passed where a scene goes; the director unwraps it.
class TransitionScene : public Scene {
public:
    ~TransitionScene() override;
    TransitionKind getKind() const { return _kind; }
    float getDuration() const { return _duration; }
    Scene* getInScene() const { return _inScene; }
    const char* typeName() const override { return "TransitionScene"; }

    TransitionScene() = default;
    bool initWith(TransitionKind kind, float duration, Scene* inScene);

protected:

    TransitionKind _kind = TransitionKind::None;
    float _duration = 0.0f;
    Scene* _inScene = nullptr;
};

// Fade through black.
class TransitionFade {
public:
    static TransitionScene* create(float duration, Scene* scene);
};

class TransitionCrossFade {
public:
    static TransitionScene* create(float duration, Scene* scene);
};

}  // namespace engine
