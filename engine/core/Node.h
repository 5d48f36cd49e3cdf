#pragma once
// A node is one object of a scene tree: a name, an active flag, a 2D transform with depth, a
// layer, children and components. Nodes own their children and components.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace eng {

class Scene;

class Node : public Object {
public:
    ~Node() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    // Sets the layer of this node and all below it.
    void SetLayerRecursive(int layer);

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Transform. Rotation is in degrees about the axis out of the screen; z orders depth.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) {
        localPosition_ = p;
        Touch();
    }
    float LocalRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees) {
        localRotation_ = degrees;
        Touch();
    }
    Vec2 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec2 s) {
        localScale_ = s;
        Touch();
    }
    Vec3 Position() const;
    void SetPosition(Vec3 world);
    float Rotation() const;
    void SetRotation(float worldDegrees);
    Vec2 LossyScale() const;
    Affine2 LocalMatrix() const { return Affine2::TRS(localPosition_.xy(), localRotation_, localScale_); }
    // Kept until this node or an ancestor moves (or the node changes parent).
    const Affine2& LocalToWorld() const {
        if (worldDirty_) RefreshWorld();
        return world_;
    }
    Affine2 WorldToLocal() const { return LocalToWorld().Inverse(); }
    Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
    Vec2 InverseTransformPoint(Vec2 world) const { return WorldToLocal().Apply(world); }
    // Grows with every change of this node's or an ancestor's transform.
    uint64_t TransformVersion() const {
        if (worldDirty_) RefreshWorld();
        return worldStamp_;
    }

    Node* Parent() const { return parent_; }
    // Moves this node under `parent` (null: a root of its scene). With worldPositionStays the
    // world position, rotation and scale are kept.
    void SetParent(Node* parent, bool worldPositionStays = false);
    size_t ChildCount() const { return children_.size(); }
    Node* Child(size_t i) const { return children_[i].get(); }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    Node* CreateChild(std::string name);
    // A child by name, or a path "a/b/c" below this node; null if absent.
    Node* Find(const std::string& path) const;
    Node* Root();
    bool IsChildOf(const Node* ancestor) const;
    Scene* GetScene() const { return scene_; }

    // Adds a component built from args; hooks run as the engine's lifecycle says.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->IsDestroyRequested()) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !ActiveInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_)
            if (auto* t = n->GetComponent<T>()) return t;
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return components_[i].get(); }

    // Grows with every change of any tree's shape: a node or component added, removed or asked
    // to be destroyed, a parent, sibling order, active flag or enabled flag changed. What keeps
    // pointers found by walking a tree (a canvas's draw order) walks again when it moved on.
    static uint64_t HierarchyVersion() { return hierarchyVersion_; }

private:
    friend class Scene;
    friend class Engine;
    friend class Component;
    explicit Node(std::string name) : name_(std::move(name)) {}
    void Attach(std::unique_ptr<Component> c);
    // A change of this node's own transform or of its parent: its world (and its subtree's) is
    // computed again when next asked for.
    static void HierarchyChanged() { ++hierarchyVersion_; }
    inline static uint64_t hierarchyVersion_ = 1;
    void Touch();
    void MarkWorldDirty() const;
    void RefreshWorld() const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !ActiveInHierarchy()) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto& ch : children_) ch->CollectInChildren(out, includeInactive);
    }
    std::unique_ptr<Node> Detach();
    void SetSceneRecursive(Scene* scene);

    std::string name_;
    bool activeSelf_ = true;
    int layer_ = 0;
    Vec3 localPosition_{};
    float localRotation_ = 0;
    Vec2 localScale_{1, 1};
    uint64_t localStamp_ = 0;  // when its own transform or parent last changed (one clock for all nodes)
    // The world transform and depth as last computed; dirty means an ancestor or the node moved
    // since. A dirty node's subtree is dirty too, so marking stops at the first dirty node.
    mutable Affine2 world_;
    mutable float worldZ_ = 0;
    mutable uint64_t worldStamp_ = 0;  // the latest stamp along the ancestors
    mutable bool worldDirty_ = true;
    Node* parent_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* Component::GetComponent() const {
    return node_ ? node_->GetComponent<T>() : nullptr;
}

}  // namespace eng
