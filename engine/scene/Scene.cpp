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

void Scene::AddCover(Node* node) {
    for (const Pending& c : _covers) {
        if (c.node == node && !c.life.expired())
            return;
    }
    _covers.push_back({node, node->LifeToken()});
}

bool Scene::HidesCanvas(const Node* node) const {
    if (!node->IsActiveInHierarchy() || node->color.a < 1.0f || !node->CoverReady())
        return false;
    float alpha = 1.0f;
    for (const Node* n = node; n; n = n->Parent()) {
        if (n->IsDestroyPending() || (n != node && n->ClipsChildren()))
            return false;
        alpha *= n->alpha;
    }
    if (alpha < 1.0f || !node->WorldMatrix().IsAxisAligned())
        return false;
    // Half a unit of slack: a stretched cover lands on the canvas edge give or take rounding.
    const Rect canvas = _root->WorldRect();
    const Rect covered = node->WorldRect();
    return covered.x <= canvas.x + 0.5f && covered.y <= canvas.y + 0.5f &&
           covered.x + covered.w >= canvas.x + canvas.w - 0.5f &&
           covered.y + covered.h >= canvas.y + canvas.h - 0.5f;
}

Node* Scene::ActiveCover() {
    Node* best = nullptr;
    std::vector<int> bestOrder, order;
    for (size_t i = 0; i < _covers.size();) {
        Node* node = _covers[i].node;
        // Gone, hidden, unmarked or moved to another scene: it registers again when shown.
        if (_covers[i].life.expired() || !node->IsActiveInHierarchy() || !node->OpaqueCover() ||
            node->GetScene() != this) {
            _covers.erase(_covers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        ++i;
        if (!HidesCanvas(node))
            continue;
        // Sibling indices from the root: their lexical order is the draw order.
        order.clear();
        for (const Node* n = node; n->Parent(); n = n->Parent())
            order.push_back(n->SiblingIndex());
        std::reverse(order.begin(), order.end());
        if (!best || order > bestOrder) {
            best = node;
            bestOrder = order;
        }
    }
    return best;
}

void Scene::Draw(DrawContext& context) {
    _coverPath.clear();
    if (Node* cover = ActiveCover()) {
        for (Node* n = cover; n; n = n->Parent())
            _coverPath.push_back(n);
        std::reverse(_coverPath.begin(), _coverPath.end());
    }
    _beneathCover = !_coverPath.empty();
    DrawNode(_root.get(), context, Affine{}, Rect{}, 1.0f, 0);
    _beneathCover = false;
}

void Scene::LayoutHidden(Node* node) {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
        return;
    node->Layout();
    for (size_t i = 0; i < node->_children.size(); ++i)
        LayoutHidden(node->_children[i].get());
}

void Scene::DrawSubtree(Node* node, DrawContext& context) {
    if (!node || !node->IsActiveInHierarchy())
        return;
    _beneathCover = false;  // a picture of one screen has no cover over it
    if (!node->_parent) {
        DrawNode(node, context, Affine{}, Rect{}, 1.0f, 0);
        return;
    }
    float alpha = 1.0f;
    for (const Node* up = node->_parent; up; up = up->_parent)
        alpha *= up->alpha;
    Rect parentRect;
    const Affine parentMatrix = node->_parent->WorldMatrixWithRect(&parentRect);
    DrawNode(node, context, parentMatrix, parentRect, alpha, 0);
}

Affine Scene::NodeMatrix(const Node* node, const Affine& parentMatrix, const Rect& parentRect,
                         Rect* localRect) {
    if (!node->_parent)
        return node->WorldMatrixWithRect(localRect);
    *localRect = node->_rect.LocalRectIn(parentRect.Size());
    return parentMatrix * node->_rect.LocalToParent(parentRect);
}

void Scene::DrawNode(Node* node, DrawContext& context, const Affine& parentMatrix, const Rect& parentRect,
                     float parentAlpha, size_t depth) {
    if (!node->IsActiveInHierarchy() || node->IsDestroyPending())
        return;
    if (_beneathCover && (depth >= _coverPath.size() || _coverPath[depth] != node)) {
        LayoutHidden(node);  // wholly beneath the cover
        return;
    }
    node->Layout();
    Rect localRect;
    Affine matrix = NodeMatrix(node, parentMatrix, parentRect, &localRect);
    float alpha = parentAlpha * node->alpha;
    if (alpha <= 0.0f)
        return;

    context.world = matrix;
    context.groupAlpha = alpha;
    if (_beneathCover && node == _coverPath.back())
        _beneathCover = false;
    if (!_beneathCover)
        node->Draw(context);  // the cover's ancestors are beneath it too

    bool clips = node->ClipsChildren();
    if (clips) {
        context.world = matrix;
        context.PushClip(localRect);
    }
    for (size_t i = 0; i < node->_children.size(); ++i) {
        DrawNode(node->_children[i].get(), context, matrix, localRect, alpha, depth + 1);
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
