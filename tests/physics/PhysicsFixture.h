/*
 * Gives each test its own engine and physics world, advanced by hand in frames of one fixed
 * length. MakeNode creates and poses a node, and the box and floor helpers build on it by adding
 * components. Recorder is a component that turns the contact callbacks of its node into log lines,
 * so a test can compare the order of events as text.
 */
#pragma once
// A headless engine with a physics world and helpers to make bodies and colliders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/physics/Physics.h"

namespace physics_test {

// Records the contact reports its node receives, as "Enter:other" lines.
struct Recorder : eng::Component, eng::PhysicsEventHandler {
    std::vector<std::string> log;
    std::vector<eng::Collision2D> collisions;
    // Optional hook, run after the event is logged, for tests that act from inside the callback.
    // Left empty it is skipped, since calling an empty std::function throws.
    std::function<void(eng::Collider2D&)> onTriggerEnter;
    void OnCollisionEnter2D(const eng::Collision2D& c) override {
        log.push_back("CollisionEnter:" + c.other->node().Name());
        collisions.push_back(c);
    }
    void OnCollisionExit2D(const eng::Collision2D& c) override {
        log.push_back("CollisionExit:" + c.other->node().Name());
    }
    void OnTriggerEnter2D(eng::Collider2D& other) override {
        log.push_back("TriggerEnter:" + other.node().Name());
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit2D(eng::Collider2D& other) override {
        log.push_back("TriggerExit:" + other.node().Name());
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    eng::Engine engine;
    // Taken from engine, so it has to be declared after it.
    eng::PhysicsWorld& world = engine.GetSystem<eng::PhysicsWorld>();
    float dt = 0.02f;

    // The fixed step equals the frame time that Steps passes, so n frames stand for n physics
    // steps. A test that changes dt must change the clock as well.
    PhysicsTest() { engine.GetClock().fixedDeltaTime = dt; }

    void Steps(int n) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
    eng::Node* MakeNode(const std::string& name, eng::Vec2 pos, float rotation = 0) {
        eng::Node* n = engine.CreateNode(name);
        n->SetLocalPosition({pos, 0});
        n->SetLocalRotation(rotation);
        return n;
    }
    // A dynamic box of the given size and collider density.
    eng::Node* Box(const std::string& name, eng::Vec2 pos, eng::Vec2 size = {0.5f, 0.5f}, float density = 1,
                   eng::RigidbodyType2D type = eng::RigidbodyType2D::Dynamic) {
        eng::Node* n = MakeNode(name, pos);
        n->AddComponent<eng::Rigidbody2D>(type);
        // Mass follows from density times area: the default box weighs 0.5 * 0.5 * 1 = 0.25.
        n->AddComponent<eng::BoxCollider2D>(size)->SetDensity(density);
        return n;
    }
    // A body-less static trigger box.
    eng::Node* TriggerBox(const std::string& name, eng::Vec2 pos, eng::Vec2 size) {
        eng::Node* n = MakeNode(name, pos);
        n->AddComponent<eng::BoxCollider2D>(size)->SetIsTrigger(true);
        return n;
    }
    eng::Node* Floor(float y = 0, float halfWidth = 10) {
        eng::Node* n = MakeNode("floor", {0, y});
        // The points are local to the node, so y comes from the node's position alone.
        n->AddComponent<eng::EdgeCollider2D>(std::vector<eng::Vec2>{{-halfWidth, 0}, {halfWidth, 0}});
        return n;
    }
};

}  // namespace physics_test
