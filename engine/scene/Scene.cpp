#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/render/DrawContext.h"

namespace engine {

Scene::Scene() : _root(std::make_unique<Node>("Canvas")) {
    _root->_scene = this;
    _root->Rect().sizeDelta = _canvasSize;
    _root->RefreshActive();
}

Scene::~Scene() {
    // Children first so their OnDestroy still sees a live scene.
    while (_root->ChildCount() > 0) {
        Node* child = _root->Child(_root->ChildCount() - 1);
        child->DestroyNow(this);
    }
    _root->_scene = nullptr;
}

void Scene::SetCanvasSize(Vec2 size) {
    _canvasSize = size;
    _root->Rect().anchorMin = {0.5f, 0.5f};
    _root->Rect().anchorMax = {0.5f, 0.5f};
    _root->Rect().pivot = {0.5f, 0.5f};
    _root->Rect().sizeDelta = size;
}

void Scene::Update(float deltaTime) {
    Walk(deltaTime, false);
}

void Scene::LateUpdate(float deltaTime) {
    Walk(deltaTime, true);
}

void Scene::Walk(float deltaTime, bool late) {
    // A hook that runs a nested frame (tools stepping the scene) gets its own stack.
    std::vector<Visit> nested;
    std::vector<Visit>& stack = _walking ? nested : _walk;
    bool outer = !_walking;
    _walking = true;
    // One counter for every scene, so a node moved between scenes never carries a matching stamp.
    static unsigned walkSerial = 0;
    unsigned serial = ++walkSerial;
    stack.clear();
    stack.push_back({_root.get(), nullptr, _root->LifeToken()});
    while (!stack.empty()) {
        Visit visit = std::move(stack.back());
        stack.pop_back();
        // Deleted, moved away, hidden or dying since the visit was planned.
        if (visit.life.expired())
            continue;
        Node* node = visit.node;
        if (node->_parent != visit.parent)
            continue;
        if (node->_walkSerial == serial)
            continue;  // moved under a later branch after its turn
        node->_walkSerial = serial;
        if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
            continue;
        if (!late) {
            if (!node->_started) {
                node->_started = true;
                node->Start();
                if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
                    continue;
            }
            node->Update(deltaTime);
        } else if (node->_started) {
            node->LateUpdate(deltaTime);
        }
        if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
            continue;
        for (size_t i = node->_children.size(); i-- > 0;) {
            Node* child = node->_children[i].get();
            stack.push_back({child, node, child->LifeToken()});
        }
    }
    if (outer)
        _walking = false;
}

void Scene::Draw(DrawContext& context) {
    DrawNode(_root.get(), context, Affine{}, Rect{}, 1.0f);
}

Affine Scene::NodeMatrix(const Node* node, const Affine& parentMatrix, const Rect& parentRect,
                         Rect* localRect) {
    if (!node->_parent)
        return node->WorldMatrixWithRect(localRect);
    *localRect = node->_rect.LocalRectIn(parentRect.Size());
    return parentMatrix * node->_rect.LocalToParent(parentRect);
}

void Scene::DrawNode(Node* node, DrawContext& context, const Affine& parentMatrix, const Rect& parentRect,
                     float parentAlpha) {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
        return;
    node->Layout();
    Rect localRect;
    Affine matrix = NodeMatrix(node, parentMatrix, parentRect, &localRect);
    float alpha = parentAlpha * node->alpha;
    if (alpha <= 0.0f)
        return;

    context.world = matrix;
    context.groupAlpha = alpha;
    node->Draw(context);

    bool clips = node->ClipsChildren();
    if (clips) {
        context.world = matrix;
        context.PushClip(localRect);
    }
    for (size_t i = 0; i < node->_children.size(); ++i) {
        DrawNode(node->_children[i].get(), context, matrix, localRect, alpha);
    }
    if (clips)
        context.PopClip();
}

void Scene::FlushDestroyed() {
    // A destroy may queue more destroys (OnDestroy of a parent destroying a
    // sibling), so run until nothing is left. A queued node already deleted
    // with an ancestor has an expired token and is skipped.
    while (!_pendingDestroy.empty()) {
        std::vector<Pending> batch;
        batch.swap(_pendingDestroy);
        for (const Pending& p : batch) {
            if (!p.life.expired())
                p.node->DestroyNow(this);
        }
    }
}

Node* Scene::HitTest(Vec2 canvasPoint) const {
    return HitTestNode(_root.get(), canvasPoint, Affine{}, Rect{});
}

Node* Scene::HitTestNode(Node* node, Vec2 point, const Affine& parentMatrix, const Rect& parentRect) const {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
        return nullptr;
    Rect localRect;
    Affine matrix = NodeMatrix(node, parentMatrix, parentRect, &localRect);
    // A collapsed node (scale 0) covers nothing; its children are collapsed with it.
    if (!matrix.IsInvertible())
        return nullptr;
    bool inside = localRect.Contains(matrix.Inverse().Apply(point));
    if (node->ClipsChildren() && !inside)
        return nullptr;
    for (size_t i = node->_children.size(); i-- > 0;) {
        if (Node* hit = HitTestNode(node->_children[i].get(), point, matrix, localRect))
            return hit;
    }
    if (inside && node->IsRaycastTarget())
        return node;
    return nullptr;
}

void Scene::QueueDestroy(Node* node) {
    _pendingDestroy.push_back({node, node->LifeToken()});
}

void Scene::AddDestroyListener(std::function<void(Node*)> listener) {
    _destroyListeners.push_back(std::move(listener));
}

void Scene::NotifyDestroyed(Node* node) {
    for (size_t i = 0; i < _destroyListeners.size(); ++i)
        _destroyListeners[i](node);
}

}  // namespace engine
