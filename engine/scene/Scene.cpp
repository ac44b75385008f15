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
        child->DestroyNow();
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

void Scene::Update(float deltaTime) { UpdateNode(_root.get(), deltaTime, false); }

void Scene::LateUpdate(float deltaTime) { UpdateNode(_root.get(), deltaTime, true); }

void Scene::UpdateNode(Node* node, float deltaTime, bool late) {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending()) return;
    if (!late) {
        if (!node->_started) {
            node->_started = true;
            node->Start();
            if (!node->IsActiveInHierarchy() || node->IsDestroyPending()) return;
        }
        node->Update(deltaTime);
    } else {
        node->LateUpdate(deltaTime);
    }
    // Children may be added or reordered by the updates; index-based walk stays valid,
    // destroyed ones are only flagged until the end of the frame.
    for (size_t i = 0; i < node->_children.size(); ++i) {
        UpdateNode(node->_children[i].get(), deltaTime, late);
    }
}

void Scene::Draw(DrawContext& context) {
    DrawNode(_root.get(), context, Affine{}, Rect{}, 1.0f);
}

void Scene::DrawNode(Node* node, DrawContext& context, const Affine& parentMatrix, const Rect& parentRect,
                     float parentAlpha) {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending()) return;
    node->Layout();
    Affine matrix = node->_parent ? parentMatrix * node->_rect.LocalToParent(parentRect) : node->WorldMatrix();
    Rect localRect = node->LocalRect();
    float alpha = parentAlpha * node->alpha;
    if (alpha <= 0.0f) return;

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
    if (clips) context.PopClip();
}

void Scene::FlushDestroyed() {
    // A destroy may queue more destroys (OnDestroy of a parent destroying a sibling).
    while (!_pendingDestroy.empty()) {
        std::vector<Node*> batch;
        batch.swap(_pendingDestroy);
        // Skip nodes whose ancestor is also queued: deleting the ancestor deletes them.
        // Decide before deleting anything, so no pointer is followed after its node is gone.
        std::vector<Node*> roots;
        for (Node* node : batch) {
            bool ancestorQueued = false;
            for (Node* p = node->_parent; p; p = p->_parent) {
                if (p->_destroyPending) {
                    ancestorQueued = true;
                    break;
                }
            }
            if (!ancestorQueued) roots.push_back(node);
        }
        for (Node* node : roots) node->DestroyNow();
    }
}

Node* Scene::HitTest(Vec2 canvasPoint) const { return HitTestNode(_root.get(), canvasPoint); }

Node* Scene::HitTestNode(Node* node, Vec2 point) const {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending()) return nullptr;
    bool inside = node->ContainsWorldPoint(point);
    if (node->ClipsChildren() && !inside) return nullptr;
    for (size_t i = node->_children.size(); i-- > 0;) {
        if (Node* hit = HitTestNode(node->_children[i].get(), point)) return hit;
    }
    if (inside && node->IsRaycastTarget()) return node;
    return nullptr;
}

void Scene::QueueDestroy(Node* node) { _pendingDestroy.push_back(node); }

void Scene::AddDestroyListener(std::function<void(Node*)> listener) {
    _destroyListeners.push_back(std::move(listener));
}

void Scene::NotifyDestroyed(Node* node) {
    for (auto& l : _destroyListeners) l(node);
}

}  // namespace engine
