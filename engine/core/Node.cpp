/*
 * Implements the node tree, in which each node is owned by its parent's child list or its scene's
 * root list. A transform change stamps the node and marks its subtree dirty; the next read climbs
 * to the nearest clean ancestor and recomputes from there down. Changes of active or enabled state
 * are passed to the current engine, if there is one. Such calls may run hooks that destroy the
 * node, so code after them checks a Ref before touching it.
 */
#include "engine/core/Node.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace eng {

Node::~Node() {
    // Engine::DestroyNodeNow empties a node before it is freed; what remains here is a node
    // freed with its engine (shutdown), whose components go without hooks.
    components_.clear();
    children_.clear();
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->activeSelf_) return false;
    return true;
}

void Node::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    HierarchyChanged();
    Engine* e = Engine::Current();
    if (!e) return;
    Ref<Node> self(this);  // a hook may destroy it
    e->RefreshActive(this);
    // The Ref is tested first because the next test reads this node. A hook may also have switched
    // the node on again, in which case nothing is reported.
    if (!active && self.Get() && !ActiveInHierarchy()) e->Deactivated(this);
}

void Node::SetLayerRecursive(int layer) {
    layer_ = layer;
    for (auto& c : children_) c->SetLayerRecursive(layer);
}

namespace {
// Stamps every transform change of every node, so a later change always has a larger stamp.
uint64_t g_transformClock = 0;
}  // namespace

void Node::Touch() {
    // Stamped even if the node is already dirty, so the version read next reflects the latest of
    // several moves.
    localStamp_ = ++g_transformClock;
    MarkWorldDirty();
}

void Node::MarkWorldDirty() const {
    if (worldDirty_) return;  // its subtree is dirty already
    worldDirty_ = true;
    for (auto& c : children_) c->MarkWorldDirty();
}

void Node::RefreshWorld() const {
    world_ = LocalMatrix();
    worldZ_ = localPosition_.z;
    worldStamp_ = localStamp_;
    if (parent_) {
        // This call must come before the two reads below: it refreshes the parent if dirty, which
        // also brings its worldZ_ and worldStamp_ up to date.
        world_ = parent_->LocalToWorld() * world_;
        worldZ_ += parent_->worldZ_;
        // A move of either node raises the result: with an own stamp of 5 and a parent's of 9, the
        // version is 9.
        worldStamp_ = std::max(worldStamp_, parent_->worldStamp_);
    }
    worldDirty_ = false;
}

Vec3 Node::Position() const {
    // Fetching the matrix also refreshes worldZ_, so it has to come before the return below.
    const Affine2& m = LocalToWorld();
    return {m.tx, m.ty, worldZ_};
}

void Node::SetPosition(Vec3 world) {
    float parentZ = parent_ ? parent_->Position().z : 0;
    // Depth is only added along the ancestors, unaffected by scale or rotation: world z 5 under a
    // parent at 3 becomes local z 2.
    Vec2 local = parent_ ? parent_->InverseTransformPoint(world.xy()) : world.xy();
    SetLocalPosition({local, world.z - parentZ});
}

float Node::Rotation() const {
    float r = 0;
    // Summed from the local angles, not read from the matrix, so the result is not wrapped: 270
    // under 180 gives 450.
    for (const Node* n = this; n; n = n->parent_) r += n->localRotation_;
    return r;
}

void Node::SetRotation(float worldDegrees) {
    SetLocalRotation(worldDegrees - (parent_ ? parent_->Rotation() : 0));
}

Vec2 Node::LossyScale() const {
    Vec2 s = localScale_;
    // Multiplies the scales per axis and ignores rotations between them, so it is approximate when
    // a rotated node sits under an unevenly scaled one.
    for (const Node* p = parent_; p; p = p->parent_) s = {s.x * p->localScale_.x, s.y * p->localScale_.y};
    return s;
}

std::unique_ptr<Node> Node::Detach() {
    // Takes the node out of its owner's list and hands ownership to the caller. parent_ and scene_
    // keep their old values, so the caller has to update them and store the node again.
    HierarchyChanged();
    auto& owner = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(owner.begin(), owner.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    owner.erase(it);
    return self;
}

void Node::SetSceneRecursive(Scene* scene) {
    scene_ = scene;
    for (auto& c : children_) c->SetSceneRecursive(scene);
}

void Node::SetParent(Node* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    // A cycle would leave the nodes owning each other, reachable from no root, and the walks up
    // the parents would never end.
    if (parent && (parent == this || parent->IsChildOf(this))) {
        Log::Error("A node cannot become a child of itself or of its own child ({}).", name_);
        return;
    }
    // World values are read now, while the old ancestors are still in place.
    Vec3 wp = Position();
    float wr = Rotation();
    Vec2 ws = LossyScale();
    bool wasActive = ActiveInHierarchy();
    std::unique_ptr<Node> self = Detach();
    HierarchyChanged();
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(std::move(self));
        if (parent->scene_ != scene_) SetSceneRecursive(parent->scene_);
    } else {
        scene_->roots_.push_back(std::move(self));
    }
    // Needed even when the local values stay the same, because the cached world transform was
    // computed under the old parent.
    Touch();
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec2 ps = parent ? parent->LossyScale() : Vec2{1, 1};
        // Divides out the new parent's scale: a world scale of 4 under a parent of 2 becomes 2. On
        // an axis where the parent's scale is 0, the world value is used as it is.
        SetLocalScale({ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y});
    }
    // Hooks run last, when the tree and transform are complete, and only if the move changed the
    // effective active state.
    if (wasActive != ActiveInHierarchy())
        if (Engine* e = Engine::Current()) {
            Ref<Node> self(this);
            e->RefreshActive(this);
            if (wasActive && self.Get() && !ActiveInHierarchy()) e->Deactivated(this);
        }
}

int Node::SiblingIndex() const {
    auto& owner = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < owner.size(); ++i)
        if (owner[i].get() == this) return int(i);
    return -1;
}

void Node::SetSiblingIndex(int index) {
    auto& owner = parent_ ? parent_->children_ : scene_->roots_;
    int cur = SiblingIndex();
    index = std::clamp(index, 0, int(owner.size()) - 1);
    if (cur == index) return;
    HierarchyChanged();
    auto self = std::move(owner[cur]);
    owner.erase(owner.begin() + cur);
    // The index refers to the list after removal, which makes it the final position: moving A to 2
    // in A B C D gives B C A D.
    owner.insert(owner.begin() + index, std::move(self));
}

void Node::SetAsLastSibling() {
    auto& owner = parent_ ? parent_->children_ : scene_->roots_;
    SetSiblingIndex(int(owner.size()) - 1);
}

Node* Node::CreateChild(std::string name) {
    auto n = std::unique_ptr<Node>(new Node(std::move(name)));
    n->parent_ = this;
    n->scene_ = scene_;
    // A child starts on its parent's layer; later layer changes do not follow unless made
    // recursively.
    n->layer_ = layer_;
    Node* raw = n.get();
    children_.push_back(std::move(n));
    HierarchyChanged();
    return raw;
}

Node* Node::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& c : children_) {
        if (c->name_ != head || c->IsDestroyRequested()) continue;
        if (slash == std::string::npos) return c.get();
        // A failed search below one match goes on to the next sibling of that name: "a/b" is found
        // under the second "a" if the first has no "b".
        if (Node* n = c->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

Node* Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return n;
}

bool Node::IsChildOf(const Node* ancestor) const {
    for (const Node* p = parent_; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

void Node::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The node link and ownership are set before registering, so the engine receives a component
    // that is already in place.
    raw->node_ = this;
    components_.push_back(std::move(c));
    HierarchyChanged();
    if (Engine* e = Engine::Current()) e->Register(raw);
}

// ---- Component ----

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    Node::HierarchyChanged();
    Engine* e = Engine::Current();
    // Before the component has awoken, only the flag is recorded and the engine is not told.
    if (!e || !awoken_) return;
    if (enabled)
        e->Activate(this);
    else
        e->DisableComponent(this);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && node_ && !destroyRequested_ && node_->ActiveInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    Engine* e = Engine::Current();
    // The enabled flag isn't tested, so a disabled component on an active node can still start a
    // routine. Refusal returns a default handle.
    if (!e || destroyRequested_ || !node_->ActiveInHierarchy()) {
        Log::Warning("A routine cannot start on an inactive or dying component ({}).", node_->Name());
        return {};
    }
    return e->Routines().Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    if (Engine* e = Engine::Current()) e->Routines().Stop(handle);
}

void Component::StopAllRoutines() {
    if (Engine* e = Engine::Current()) e->Routines().StopAll(this);
}

// ---- Scene ----

Scene::~Scene() = default;

Node* Scene::CreateNode(std::string name) {
    auto n = std::unique_ptr<Node>(new Node(std::move(name)));
    n->scene_ = this;
    Node* raw = n.get();
    roots_.push_back(std::move(n));
    Node::HierarchyChanged();
    return raw;
}

Node* Scene::Find(const std::string& path) const {
    size_t slash = path.find('/');
    std::string head = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->Name() != head || r->IsDestroyRequested()) continue;
        if (slash == std::string::npos) return r.get();
        if (Node* n = r->Find(path.substr(slash + 1))) return n;
    }
    return nullptr;
}

}  // namespace eng
