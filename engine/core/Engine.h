#pragma once
// The engine runs the frame: it owns the clock, the scenes, the routines and the systems
// (physics, tweens, drawing, audio register themselves as systems), and dispatches the
// component lifecycle. One Engine exists at a time; tests make their own.
//
// A frame, in order:
//   1. the main-thread queue runs (results from other threads)
//   2. pending scene loads advance; allowed ones activate
//   3. Start of every component that has not started (a new scene starts all before any step)
//   4. each fixed step: components' FixedUpdate, then systems' FixedStep (physics)
//   5. components' Update, then routines, then systems' Update (tweens)
//   6. components' LateUpdate, then systems' LateUpdate
//   7. components' OnBeforeRender, then systems' Render, then systems' EndFrame
//   8. deferred destroys
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace eng {

class System {
public:
    virtual ~System() = default;
    virtual int Order() const { return 0; }  // lower runs first within a phase
    virtual void FixedStep(float /*dt*/) {}
    virtual void Update(float /*dt*/) {}
    virtual void LateUpdate() {}
    virtual void Render() {}
    // After every system has drawn: a system puts back what it changed only for drawing.
    virtual void EndFrame() {}
    // A scene is about to be torn down: its objects die next, without notifications.
    virtual void SceneUnloading(Scene& /*scene*/) {}
    // `node` (and everything below it) has just become inactive; its components' routines are
    // cancelled already, and what a system times for objects there ends now too.
    virtual void NodeDeactivated(Node& /*node*/) {}
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Current();

    Clock& GetClock() { return clock_; }
    SceneManager& Scenes() { return scenes_; }
    RoutineScheduler& Routines() { return routines_; }

    // Runs one frame with `realSeconds` of real time since the previous one.
    void Frame(float realSeconds);
    long long FrameCount() const { return clock_.FrameCount(); }

    // A root node in the active scene.
    Node* CreateNode(std::string name);
    // Destroys a node (with everything below it) or a component at the end of the frame.
    void Destroy(Object* object);
    // Destroys at once; the caller must not touch the object afterwards.
    void DestroyImmediate(Object* object);
    // Moves `node`'s root to the scene of objects kept across scene loads.
    void KeepAcrossLoads(Node* node);

    // While a batch is open, Awake and OnEnable of new components wait until it closes, so a
    // builder can set a component's values before its hooks run (scenes are built in one batch).
    void BeginBatch() { ++batchDepth_; }
    void EndBatch();

    // The first live component of type T on an active node (null if none).
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* c : components_)
            if (c && !c->IsDestroyRequested() && (includeInactive || c->node().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* c : components_)
            if (c && !c->IsDestroyRequested() && (includeInactive || c->node().ActiveInHierarchy()))
                if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
        return out;
    }

    // The engine's system of type S, created on first use.
    template <class S>
    S& GetSystem() {
        auto it = systemIndex_.find(typeid(S));
        if (it != systemIndex_.end()) return *static_cast<S*>(it->second);
        auto s = std::make_unique<S>();
        S* raw = s.get();
        AddSystem(std::move(s));
        systemIndex_[typeid(S)] = raw;
        return *raw;
    }
    template <class S>
    S* FindSystem() const {
        auto it = systemIndex_.find(typeid(S));
        return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
    }
    void AddSystem(std::unique_ptr<System> system);

    size_t ComponentCount() const;

private:
    friend class Node;
    friend class Component;
    friend class SceneManager;
    void Register(Component* c);
    void Unregister(Component* c);
    void Activate(Component* c);     // Awake / OnEnable / queue Start as the state allows
    void RefreshActive(Node* node);  // after an active flag changed somewhere above
    void Deactivated(Node* node);    // tells the systems once a subtree went inactive
    void DisableComponent(Component* c);
    void RunStarts();
    void ProcessDestroys();
    void DestroyNodeNow(Node* node);
    void DestroyComponentNow(Component* c);
    void CollectForDestroy(Node* node, std::vector<Component*>& out);
    void SortIfNeeded();
    template <class F>
    void ForEachLive(F&& f);
    template <class F>
    void ForEachSystem(F&& f);
    void MergePendingSystems();

    Clock clock_;
    SceneManager scenes_;
    RoutineScheduler routines_;
    std::vector<Component*> components_;  // null where one was removed during a pass
    bool sortDirty_ = false;
    int iterating_ = 0;
    bool needsCompact_ = false;
    uint64_t nextSeq_ = 1;
    std::vector<Ref<Component>> pendingStart_;
    std::vector<Ref<Component>> pendingAwake_;
    std::vector<Ref<Object>> pendingDestroy_;
    int batchDepth_ = 0;
    std::vector<std::unique_ptr<System>> systems_;  // by Order()
    std::vector<std::unique_ptr<System>> pendingSystems_;
    bool inSystemPhase_ = false;
    std::unordered_map<std::type_index, System*> systemIndex_;
};

// What a static Instance() uses: the cached component while it lives, otherwise a new lookup.
template <class T>
class InstanceLookup {
public:
    T* Get() {
        if (T* t = cached_.Get(); t && !t->IsDestroyRequested()) return t;
        Engine* e = Engine::Current();
        cached_ = e ? e->FindObjectOfType<T>() : nullptr;
        return cached_.Get();
    }

private:
    Ref<T> cached_;
};

}  // namespace eng
