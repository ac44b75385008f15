#include "engine/scene/Node.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "engine/core/Log.h"
#include "engine/resources/Prefab.h"
#include "engine/scene/Scene.h"

namespace engine {

Node::Node(std::string name) : _name(std::move(name)) {}

Node::~Node() = default;

Node* Node::AddChild(std::unique_ptr<Node> child) {
    assert(child && child->_parent == nullptr);
    Node* raw = child.get();
    raw->_parent = this;
    _children.push_back(std::move(child));
    raw->RefreshActive();
    return raw;
}

std::unique_ptr<Node> Node::DetachChild(Node* child) {
    auto it =
        std::find_if(_children.begin(), _children.end(), [&](const auto& c) { return c.get() == child; });
    if (it == _children.end())
        return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    _children.erase(it);
    owned->_parent = nullptr;
    owned->RefreshActive();
    return owned;
}

void Node::SetParent(Node* newParent) {
    if (newParent == _parent || newParent == nullptr || _parent == nullptr)
        return;
    for (Node* p = newParent; p; p = p->_parent) {
        if (p == this)
            return;  // would make a cycle
    }
    // Move ownership directly: going through DetachChild would disable and
    // re-enable a node that stays active.
    auto& siblings = _parent->_children;
    auto it = std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == this; });
    assert(it != siblings.end());
    std::unique_ptr<Node> self = std::move(*it);
    siblings.erase(it);
    _parent = newParent;
    newParent->_children.push_back(std::move(self));
    RefreshActive();
}

int Node::SiblingIndex() const {
    if (!_parent)
        return 0;
    for (size_t i = 0; i < _parent->_children.size(); ++i) {
        if (_parent->_children[i].get() == this)
            return static_cast<int>(i);
    }
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!_parent)
        return;
    auto& siblings = _parent->_children;
    int current = SiblingIndex();
    index = std::clamp(index, 0, static_cast<int>(siblings.size()) - 1);
    if (index == current)
        return;
    std::unique_ptr<Node> self = std::move(siblings[current]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    if (_parent)
        SetSiblingIndex(static_cast<int>(_parent->_children.size()) - 1);
}

void Node::SetAsFirstSibling() {
    SetSiblingIndex(0);
}

Node* Node::Find(std::string_view path) {
    // Safe: this node is not const, so neither are its descendants.
    return const_cast<Node*>(std::as_const(*this).Find(path));
}

namespace {
// A direct child by name first; only then the children of see-through
// children, depth first in sibling order, so a real child always wins.
const Node* FindChildNamed(const Node& parent, std::string_view name) {
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        const Node* child = parent.Child(i);
        if (child->Name() == name && !child->IsDestroyPending())
            return child;
    }
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        const Node* child = parent.Child(i);
        if (!child->SeeThrough() || child->IsDestroyPending())
            continue;
        if (const Node* found = FindChildNamed(*child, name))
            return found;
    }
    return nullptr;
}
}  // namespace

const Node* Node::Find(std::string_view path) const {
    const Node* current = this;
    while (!path.empty() && current) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty())
            continue;
        current = FindChildNamed(*current, part);
    }
    return current;
}

std::string Node::Path() const {
    if (!_parent)
        return _name;
    std::string parentPath = _parent->Path();
    return parentPath + "/" + _name;
}

Node* Node::Root() {
    Node* n = this;
    while (n->_parent)
        n = n->_parent;
    return n;
}

Scene* Node::GetScene() const {
    const Node* n = this;
    while (n->_parent)
        n = n->_parent;
    return n->_scene;
}

void Node::SetActive(bool active) {
    if (_activeSelf == active)
        return;
    _activeSelf = active;
    RefreshActive();
}

void Node::RefreshActive() {
    bool shouldBe = _activeSelf && (_parent ? _parent->_activeInHierarchy : _scene != nullptr);
    SetActiveInHierarchy(shouldBe);
}

void Node::SetActiveInHierarchy(bool active) {
    if (_activeInHierarchy == active)
        return;
    _activeInHierarchy = active;
    if (active && _opaqueCover) {
        if (Scene* scene = GetScene())
            scene->AddCover(this);
    }
    if (active) {
        OnEnable();
    } else {
        OnDisable();
    }
    // Any hook below may flip this node again (a child's OnEnable hiding its
    // parent); that nested change has already brought every child in line.
    for (size_t i = 0; i < _children.size() && _activeInHierarchy == active; ++i) {
        Node* child = _children[i].get();
        child->SetActiveInHierarchy(_activeInHierarchy && child->_activeSelf);
    }
}

Vec2 Node::Size() const {
    Vec2 parentSize = _parent ? _parent->Size() : Vec2{0, 0};
    return _rect.SizeIn(parentSize);
}

engine::Rect Node::LocalRect() const {
    Vec2 parentSize = _parent ? _parent->Size() : Vec2{0, 0};
    return _rect.LocalRectIn(parentSize);
}

Affine Node::WorldMatrixWithRect(engine::Rect* localRect) const {
    if (!_parent) {
        // The root sits with its pivot at the canvas origin.
        *localRect = _rect.LocalRectIn({0, 0});
        return Affine::Trs({0, 0}, _rect.localRotation, _rect.localScale);
    }
    engine::Rect parentRect;
    Affine parentMatrix = _parent->WorldMatrixWithRect(&parentRect);
    *localRect = _rect.LocalRectIn(parentRect.Size());
    return parentMatrix * _rect.LocalToParent(parentRect);
}

Affine Node::WorldMatrix() const {
    engine::Rect unused;
    return WorldMatrixWithRect(&unused);
}

engine::Rect Node::WorldRect() const {
    engine::Rect r;
    Affine m = WorldMatrixWithRect(&r);
    Vec2 corners[4] = {m.Apply({r.x, r.y}), m.Apply({r.x + r.w, r.y}), m.Apply({r.x, r.y + r.h}),
                       m.Apply({r.x + r.w, r.y + r.h})};
    Vec2 mn = corners[0], mx = corners[0];
    for (const Vec2& c : corners) {
        mn = {std::min(mn.x, c.x), std::min(mn.y, c.y)};
        mx = {std::max(mx.x, c.x), std::max(mx.y, c.y)};
    }
    return engine::Rect::FromMinMax(mn, mx);
}

Vec2 Node::WorldPosition() const {
    return WorldMatrix().Apply({0, 0});
}

void Node::SetWorldPosition(Vec2 canvasPosition) {
    if (!_parent)
        return;
    engine::Rect parentRect;
    Affine parentToWorld = _parent->WorldMatrixWithRect(&parentRect);
    // A collapsed parent maps every position to one point: nothing to solve for.
    if (!parentToWorld.IsInvertible())
        return;
    Vec2 inParent = parentToWorld.Inverse().Apply(canvasPosition);
    // anchoredPosition is the pivot's offset from its anchor reference point.
    Vec2 withoutOffset = _rect.PivotPositionIn(parentRect) - _rect.anchoredPosition;
    _rect.anchoredPosition = inParent - withoutOffset;
}

bool Node::ContainsWorldPoint(Vec2 canvasPoint) const {
    engine::Rect r;
    Affine m = WorldMatrixWithRect(&r);
    // A node scaled to nothing covers no point (its inverse would map everything to the pivot).
    if (!m.IsInvertible())
        return false;
    return r.Contains(m.Inverse().Apply(canvasPoint));
}

void Node::SetOpaqueCover(bool cover) {
    _opaqueCover = cover;
    if (cover && _activeInHierarchy) {
        if (Scene* scene = GetScene())
            scene->AddCover(this);
    }
}

float Node::EffectiveAlpha() const {
    float a = alpha;
    for (const Node* p = _parent; p; p = p->_parent)
        a *= p->alpha;
    return a;
}

void Node::Destroy() {
    if (_destroyPending)
        return;
    if (_scene) {
        LOG_ERROR("Scene", "the scene root '%s' cannot be destroyed", _name.c_str());
        return;
    }
    _destroyPending = true;
    Scene* scene = GetScene();
    if (scene) {
        scene->QueueDestroy(this);
    } else {
        DestroyNow(nullptr);
    }
}

void Node::DestroyNow(Scene* scene) {
    // Flag the whole subtree first: a hook below calling Destroy() on a node of
    // it must not queue a pointer that is about to be deleted.
    std::vector<Node*> stack{this};
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->_destroyPending = true;
        for (auto& c : n->_children)
            stack.push_back(c.get());
    }
    if (_activeInHierarchy)
        SetActiveInHierarchy(false);
    // OnDestroy parents first, children in sibling order; the walk reads the
    // children when it reaches a node, so ones added by a hook are included.
    stack.push_back(this);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        n->_destroyPending = true;
        n->OnDestroy();
        if (scene)
            scene->NotifyDestroyed(n);
        for (size_t i = n->_children.size(); i-- > 0;)
            stack.push_back(n->_children[i].get());
    }
    // A root is owned by whoever created it (a Scene or a unique_ptr); only children are deleted here.
    if (_parent) {
        std::unique_ptr<Node> owned = _parent->DetachChild(this);
    }
}

std::unique_ptr<Node> Node::Clone() const {
    if (!_prefabSource) {
        LOG_ERROR("Scene", "Clone of '%s' failed: node was not built from a prefab", _name.c_str());
        return nullptr;
    }
    std::unique_ptr<Node> copy = Prefab::InstantiateJson(_prefabSource, _prefabName);
    if (!copy)
        return nullptr;
    copy->_name = _name;
    copy->_rect = _rect;
    copy->color = color;
    copy->alpha = alpha;
    copy->_activeSelf = _activeSelf;
    copy->_seeThrough = _seeThrough;
    return copy;
}

void Node::SetPrefabSource(std::shared_ptr<const nlohmann::json> source, std::string prefabName) {
    _prefabSource = std::move(source);
    _prefabName = std::move(prefabName);
}

}  // namespace engine
