// The scene tree. A Node owns its children; everything else holds raw,
// non-owning pointers. Behaviours (screens, popups, widgets) subclass Node
// and override the lifecycle hooks, Draw and the pointer handlers.
//
// Active state: a node is active in the hierarchy when it and all its
// ancestors are active and the root is a scene root. OnEnable / OnDisable
// fire on every change of that state (parents before children, in sibling
// order), Start once before the node's first Update.
//
// Destruction is deferred: Destroy() detaches nothing until the scene's
// end-of-frame flush, so it is safe while the tree is being iterated. The
// flush disables the subtree (OnDisable where it was active), then calls
// OnDestroy parents first and deletes it; Destroy() on any node of a subtree
// being deleted is then a no-op.
#pragma once

#include <cassert>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Geometry.h"
#include "engine/input/PointerEvent.h"
#include "engine/scene/RectTransform.h"

namespace engine {

class DrawContext;
class Scene;
class PrefabBinder;
class PrefabContext;

class Node {
public:
    explicit Node(std::string name = "Node");
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // Type name as registered with the prefab loader ("Image", "Button", ...).
    virtual const char* TypeName() const { return "Node"; }

    const std::string& Name() const { return _name; }
    void SetName(std::string name) { _name = std::move(name); }

    // ---- hierarchy
    Node* Parent() const { return _parent; }
    size_t ChildCount() const { return _children.size(); }
    // index < ChildCount(): anything else is a programmer error (asserted).
    Node* Child(size_t index) const {
        assert(index < _children.size());
        return _children[index].get();
    }
    // Takes ownership and appends as the last child.
    Node* AddChild(std::unique_ptr<Node> child);
    template <typename T, typename... Args>
    T* Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = child.get();
        AddChild(std::move(child));
        return raw;
    }
    // Removes a child and hands ownership to the caller (no OnDestroy).
    std::unique_ptr<Node> DetachChild(Node* child);
    // Moves this node under another parent as its last child, keeping its
    // RectTransform values. OnEnable / OnDisable fire only when the move changes
    // IsActiveInHierarchy. Refused for a root, a null parent or a descendant.
    void SetParent(Node* newParent);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling();
    // Finds a descendant by a '/'-separated path of names ("Panel/BtnClose").
    // Empty path returns this node. Inactive nodes are found too.
    // A name no child has is looked for among the children of see-through
    // children (see SetSeeThrough), so a layout's inner content node can be
    // left out of a path. A const node hands out const descendants only.
    Node* Find(std::string_view path);
    const Node* Find(std::string_view path) const;
    template <typename T>
    T* FindAs(std::string_view path) {
        return dynamic_cast<T*>(Find(path));
    }
    template <typename T>
    const T* FindAs(std::string_view path) const {
        return dynamic_cast<const T*>(Find(path));
    }
    // A see-through node's children answer paths as if they were its parent's
    // ("Items/Item05" finds Items/Grid/Item05 when Grid sees through), for the
    // content nodes scroll views and panels put between a screen and its
    // stable names. Its own name keeps working as well.
    void SetSeeThrough(bool seeThrough) { _seeThrough = seeThrough; }
    bool SeeThrough() const { return _seeThrough; }
    // Names from the root down to this node joined by '/'.
    std::string Path() const;
    Node* Root();

    // ---- active state
    bool ActiveSelf() const { return _activeSelf; }
    bool IsActiveInHierarchy() const { return _activeInHierarchy; }
    void SetActive(bool active);

    // ---- transform
    RectTransform& Rect() { return _rect; }
    const RectTransform& Rect() const { return _rect; }
    // Size of this node's rectangle (canvas units, before scale).
    Vec2 Size() const;
    // This node's rectangle in its own space (origin at the pivot).
    engine::Rect LocalRect() const;
    // Maps this node's space to canvas space.
    Affine WorldMatrix() const;
    // Axis-aligned bounds of the node's rectangle in canvas space.
    engine::Rect WorldRect() const;
    // Where the pivot is in canvas space.
    Vec2 WorldPosition() const;
    // Moves the node so its pivot lands on a canvas position.
    void SetWorldPosition(Vec2 canvasPosition);
    // True when a canvas point lies inside this node's (possibly rotated) rectangle.
    bool ContainsWorldPoint(Vec2 canvasPoint) const;

    // ---- look
    // Tint multiplied into this node's own graphic (not the children).
    Color color = Color::White();
    // Group alpha: multiplies into this node and every descendant.
    float alpha = 1.0f;
    float EffectiveAlpha() const;

    // ---- lifecycle
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update(float /*deltaTime*/) {}
    virtual void LateUpdate(float /*deltaTime*/) {}
    virtual void OnDestroy() {}
    bool Started() const { return _started; }

    // Deferred destruction of this node and its subtree. A node outside any
    // scene is destroyed at once (a detached root only gets its OnDestroy calls,
    // its owner deletes it). The scene's own root cannot be destroyed.
    void Destroy();
    bool IsDestroyPending() const { return _destroyPending; }
    // A token that expires when this node is deleted; callbacks bound to the
    // node's lifetime check it before running.
    std::weak_ptr<void> LifeToken() const { return _life; }

    // ---- drawing and layout
    // Draws this node's own graphic; children are drawn by the scene after it.
    virtual void Draw(DrawContext& /*context*/) {}
    // Called before drawing, parents before children, to place children (layout groups).
    virtual void Layout() {}
    // The size a layout group gives this node: its current size unless the
    // widget knows better (text, a layout group fitting its children).
    virtual Vec2 PreferredSize() const { return Size(); }
    // A node that clips its children to its rectangle (Mask, ScrollView viewport).
    virtual bool ClipsChildren() const { return false; }
    // The text this node shows, for tests and scripts (Text widgets answer it).
    virtual const std::string* DisplayedText() const { return nullptr; }
    // Raycast target: hit testing stops at the topmost node that answers true here.
    virtual bool IsRaycastTarget() const { return false; }
    // An opaque full-screen cover (a loading or transition backdrop): while it is shown fully opaque
    // over the whole canvas, nothing before it in draw order is drawn, since none of it would be seen.
    bool OpaqueCover() const { return _opaqueCover; }
    void SetOpaqueCover(bool cover);
    // Whether this node's own graphic hides what lies beneath it this frame (its picture is there).
    virtual bool CoverReady() const { return true; }

    // ---- pointer handlers (delivered to the nearest node up the tree whose mask has the bit)
    unsigned PointerHandlers() const { return _pointerHandlers; }
    virtual void OnPointerDown(const PointerEvent&) {}
    virtual void OnPointerUp(const PointerEvent&) {}
    virtual void OnPointerClick(const PointerEvent&) {}
    virtual void OnBeginDrag(const PointerEvent&) {}
    virtual void OnDrag(const PointerEvent&) {}
    virtual void OnEndDrag(const PointerEvent&) {}

    // ---- prefab support
    // Reads type-specific fields of a prefab node ("props" object).
    virtual void ApplyProps(const nlohmann::json& /*props*/, PrefabContext& /*context*/) {}
    // Binds child references by path once the whole prefab is built.
    // Report missing children through the binder; the load then fails.
    virtual void Bind(PrefabBinder& /*binder*/) {}
    // Copies this node (and its subtree) for object pools and templates.
    // Nodes built from prefabs remember their source and clone from it: the copy
    // is built afresh from that JSON (children added at run time are not copied)
    // and takes this node's name, rect, colour, alpha and activeSelf. nullptr
    // (logged) for a node not built from a prefab.
    std::unique_ptr<Node> Clone() const;
    bool HasPrefabSource() const { return _prefabSource != nullptr; }
    void SetPrefabSource(std::shared_ptr<const nlohmann::json> source, std::string prefabName);

    // ---- scene
    Scene* GetScene() const;

protected:
    void SetPointerHandlers(unsigned mask) { _pointerHandlers = mask; }

private:
    friend class Scene;
    void RefreshActive();
    void SetActiveInHierarchy(bool active);
    // Deletes the subtree now; `scene` (may be null) hears of every node.
    void DestroyNow(Scene* scene);
    Affine WorldMatrixWithRect(engine::Rect* localRect) const;

    std::string _name;
    Node* _parent = nullptr;
    std::vector<std::unique_ptr<Node>> _children;
    RectTransform _rect;
    bool _activeSelf = true;
    bool _activeInHierarchy = false;
    bool _started = false;
    bool _destroyPending = false;
    bool _opaqueCover = false;
    bool _seeThrough = false;
    unsigned _walkSerial = 0;  // the scene walk that last visited this node
    unsigned _pointerHandlers = kPointerNone;
    Scene* _scene = nullptr;  // set on the root of a scene only
    std::shared_ptr<int> _life = std::make_shared<int>(0);
    std::shared_ptr<const nlohmann::json> _prefabSource;
    std::string _prefabName;
};

// The first node of type T at or below `node` (depth first) that is not being destroyed, or null.
template <typename T>
T* FindInTree(Node* node) {
    if (!node)
        return nullptr;
    if (auto* match = dynamic_cast<T*>(node); match && !node->IsDestroyPending())
        return match;
    for (size_t i = 0; i < node->ChildCount(); ++i) {
        if (T* found = FindInTree<T>(node->Child(i)))
            return found;
    }
    return nullptr;
}

}  // namespace engine
