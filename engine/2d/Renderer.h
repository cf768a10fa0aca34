#pragma once

namespace engine {

class Scene;

// Drawing sits behind this seam; no game behaviour may depend on it.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(Scene* running, Scene* incoming) = 0;
};

class NullRenderer : public Renderer {
public:
    void draw(Scene*, Scene*) override {}
};

}  // namespace engine
