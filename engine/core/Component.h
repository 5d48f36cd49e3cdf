#pragma once
// Behaviour lives in components attached to nodes. The engine calls the hooks below; a
// component overrides the ones it needs. Order within a phase follows ExecutionOrder(), then
// creation order.
#include <coroutine>
#include <vector>

#include "engine/core/Object.h"

namespace eng {

class Node;
class Engine;
class Routine;
struct RoutineHandle;

class Component : public Object {
public:
    ~Component() override;

    Node* GetNode() const { return node_; }
    Node& node() const { return *node_; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled, on a node active in its hierarchy, and not being destroyed.
    bool IsActiveAndEnabled() const;
    bool HasStarted() const { return started_; }

    // Lower runs earlier in every phase; for components that read each other within a step.
    virtual int ExecutionOrder() const { return 0; }

    // Runs `routine` until it ends; it is cancelled when this component is destroyed or its node
    // is deactivated (waits then return WaitResult::Cancelled), and never starts on an inactive
    // node. Disabling the component does not stop it. Tweens follow the same rule.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    template <class T>
    T* GetComponent() const;

protected:
    Component() = default;

    virtual void Awake() {}           // once, when first on an active node
    virtual void OnEnable() {}        // every time it becomes active and enabled
    virtual void Start() {}           // once, before its first per-frame step
    virtual void Update() {}          // per frame
    virtual void LateUpdate() {}      // per frame, after every Update and routine
    virtual void FixedUpdate() {}     // per fixed step, before the physics step
    virtual void OnBeforeRender() {}  // per frame, just before drawing
    virtual void OnDisable() {}
    virtual void OnDestroy() {}

private:
    friend class Engine;
    friend class Node;
    Node* node_ = nullptr;
    uint64_t seq_ = 0;
    size_t listIndex_ = 0;
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledState_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool awakePending_ = false;  // created inside an open batch
};

}  // namespace eng
