// Owns the root of the node tree and runs one frame over it: updates in tree
// order, layout, draw, and the end-of-frame flush of destroyed nodes.
// The root is the canvas: its rectangle is the whole canvas, centred on the
// origin (see Canvas for the scaling to the window).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Node.h"

namespace engine {

class DrawContext;

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    Node* Root() const { return _root.get(); }
    // Canvas size in canvas units; the root's rectangle.
    void SetCanvasSize(Vec2 size);
    Vec2 CanvasSize() const { return _canvasSize; }

    // Start (first time active) then Update for every active node, parents first.
    void Update(float deltaTime);
    void LateUpdate(float deltaTime);
    // Layout pass (parents first), then draw in tree order with masks and group alpha.
    void Draw(DrawContext& context);
    // Deletes every node whose Destroy() was called this frame.
    void FlushDestroyed();

    // Topmost raycast target under a canvas point, honouring masks and inactive nodes.
    Node* HitTest(Vec2 canvasPoint) const;

    // Called by Node::Destroy.
    void QueueDestroy(Node* node);

    // Called whenever a node is deleted, so systems holding raw pointers (input) can forget it.
    void AddDestroyListener(std::function<void(Node*)> listener);
    void NotifyDestroyed(Node* node);

private:
    void UpdateNode(Node* node, float deltaTime, bool late);
    void DrawNode(Node* node, DrawContext& context, const Affine& parentMatrix, const Rect& parentRect,
                  float parentAlpha);
    Node* HitTestNode(Node* node, Vec2 point) const;

    std::unique_ptr<Node> _root;
    Vec2 _canvasSize{1080, 1920};
    std::vector<Node*> _pendingDestroy;
    std::vector<std::function<void(Node*)>> _destroyListeners;
};

}  // namespace engine
