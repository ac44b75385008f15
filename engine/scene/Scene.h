// Owns the root of the node tree and runs one frame over it: updates in tree
// order, layout, draw, and the end-of-frame flush of destroyed nodes.
// The root is the canvas: its rectangle is the whole canvas, centred on the
// origin (App sets its size from the window).
//
// Update walks a snapshot of each node's children taken right after that
// node's own Update, so a node may add, remove, reorder, reparent or destroy
// nodes from its hooks: a child it adds runs this frame, a node moved
// elsewhere or destroyed is skipped, and nobody runs twice in one frame.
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
    // LateUpdate for every active node that has started, parents first.
    void LateUpdate(float deltaTime);
    // Layout pass (parents first), then draw in tree order with masks and group alpha. Under the
    // last opaque cover that hides the whole canvas nothing is drawn (it is still laid out).
    void Draw(DrawContext& context);
    // The opaque cover (Node::SetOpaqueCover) drawn last of those hiding the whole canvas now, or null.
    Node* ActiveCover();
    // Called by a node marked as an opaque cover when it becomes active in this scene.
    void AddCover(Node* node);
    // Draws one active node and its descendants where they stand in the scene, without what lies
    // under or over them (an off-screen picture of one screen).
    void DrawSubtree(Node* node, DrawContext& context);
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
    struct Visit {
        Node* node;
        Node* parent;  // the parent when the visit was planned; a moved node is skipped
        std::weak_ptr<void> life;
    };
    struct Pending {
        Node* node;
        std::weak_ptr<void> life;
    };

    void Walk(float deltaTime, bool late);
    void DrawNode(Node* node, DrawContext& context, const Affine& parentMatrix, const Rect& parentRect,
                  float parentAlpha, size_t depth);
    // Lays out a subtree that is not drawn, so positions read under a cover stay current.
    void LayoutHidden(Node* node);
    bool HidesCanvas(const Node* node) const;
    Node* HitTestNode(Node* node, Vec2 point, const Affine& parentMatrix, const Rect& parentRect) const;
    // A node's matrix to the canvas and its own rectangle, from its parent's; drawing and hit testing
    // walk the tree with the same transforms.
    static Affine NodeMatrix(const Node* node, const Affine& parentMatrix, const Rect& parentRect,
                             Rect* localRect);

    std::unique_ptr<Node> _root;
    Vec2 _canvasSize{1080, 1920};
    std::vector<Pending> _pendingDestroy;
    std::vector<std::function<void(Node*)>> _destroyListeners;
    std::vector<Visit> _walk;       // reused each frame
    std::vector<Pending> _covers;   // marked covers that became active here; stale ones are dropped
    std::vector<Node*> _coverPath;  // root .. the active cover, while drawing
    bool _beneathCover = false;     // drawing has not reached the active cover yet
    bool _walking = false;
};

}  // namespace engine
