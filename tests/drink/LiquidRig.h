/*
 * Wires a whole liquid scene in SetUp and gives derived tests small steps to drive it. Pour places
 * the detector and Jolt feeds the accelerometer, and both run a frame so that the components see
 * the change before the test looks. Until runs frames up to a moment on the engine's clock. The
 * accelerometer and the default audio kind are shared beyond one test, so SetUp resets the first
 * and TearDown puts the second back.
 */
#pragma once
// The fill with the glass around it as the play screen has it, for the drink's tests: a glass
// rectangle on the turning node, a pouring detector that can be put over the liquid's collider,
// the liquid body with its buoyancy and the sounds.
#include <gtest/gtest.h>

#include <memory>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Accelerometer.h"
#include "engine/render/Renderer.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/drink/GlassRect.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/WaterPouringDetector.h"
#include "game/liquid/RippleSurface.h"

class LiquidRigTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::Accelerometer::Get().Reset();
        // Chosen before the audio components further down are created, so that the tests need no
        // sound device.
        eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::None);
        engine.GetSystem<eng::TweenRunner>();
        engine.GetSystem<eng::Renderer>().SetDrawableSize(540, 960);
        eng::Node* canvas = engine.CreateNode("canvas");
        canvas->AddComponent<eng::Canvas>();
        // The drawable of 540 by 960 is exactly half this reference, so both axes scale alike.
        canvas->AddComponent<eng::CanvasScaler>()->referenceResolution = {1080, 1920};
        eng::Node* glassNode = engine.CreateNode("glass");
        rotor = glassNode->AddComponent<RotateByAccelerometer>();
        rotor->targetFollow = engine.CreateNode("guide");
        rotor->speed = 5;
        eng::Node* rectNode = glassNode->CreateChild("rect");
        rectNode->AddComponent<eng::RectTransform>()->SetSizeDelta({0.9f, 1.6f});
        glass = rectNode->AddComponent<GlassRect>();
        eng::Node* liquidNode = engine.CreateNode("liquid body");
        liquidNode->AddComponent<eng::Rigidbody2D>(eng::RigidbodyType2D::Kinematic);
        auto* water = liquidNode->AddComponent<eng::BoxCollider2D>();
        buoyancy = liquidNode->AddComponent<eng::BuoyancyEffector2D>();
        body = liquidNode->AddComponent<RippleSurfaceKit::RippleSurface>();
        body->waterSize = {3.2f, 3.2f};
        eng::Node* detectorNode = engine.CreateNode("detector");
        detectorNode->AddComponent<eng::RectTransform>()->SetSizeDelta({1, 1});
        detectorNode->AddComponent<eng::BoxCollider2D>()->SetIsTrigger(true);
        detector = detectorNode->AddComponent<WaterPouringDetector>();
        // The detector watches this one collider, the same that Pour moves it over or away from.
        detector->waterCollider = water;
        manager = engine.CreateNode("manager")->AddComponent<LiquidManager>();
        manager->rotor = rotor;
        manager->glass = glass;
        manager->liquid = body;
        manager->pouringDetector = detector;
        manager->pourOut = engine.CreateNode("pour out")->AddComponent<AudioComponent>();
        manager->glassSwingingSound = engine.CreateNode("swinging")->AddComponent<AudioComponent>();
        // Moves the detector away before the first frame, which Pour itself runs, so a test does
        // not begin with the detector where it was created.
        Pour(false);
    }
    void TearDown() override { eng::AudioSystem::SetDefaultKind(eng::AudioDevice::Kind::Real); }
    // Keeps the detector over the liquid's body (pouring) or far from it.
    void Pour(bool on) {
        detector->node().SetPosition(on ? eng::Vec3{0, -2, 0} : eng::Vec3{50, 50, 0});
        Frame();
    }
    void Frame() { engine.Frame(1.0f / 60); }
    // Takes an absolute clock time, not a duration; a moment already past returns without a frame.
    void Until(float seconds) {
        while (engine.GetClock().Time() < seconds) Frame();
    }
    // One reading `jerk` g to the side of upright, as a jolt of the device.
    void Jolt(float jerk) {
        eng::Accelerometer::Get().Feed(eng::Accelerometer::kUpright + eng::Vec3{jerk, 0, 0});
        Frame();
        // Fed after the frame, so the jolt is the current reading for just one frame and the next
        // one finds the device upright again.
        eng::Accelerometer::Get().Feed(eng::Accelerometer::kUpright);
    }

    // Members are destroyed in reverse order, so the engine goes first, while the store is still
    // open and current. The store must also come before the scope that dereferences it.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::Engine engine;
    // These point into components owned by the engine's nodes and are valid only while those nodes
    // live.
    RotateByAccelerometer* rotor = nullptr;
    GlassRect* glass = nullptr;
    RippleSurfaceKit::RippleSurface* body = nullptr;
    eng::BuoyancyEffector2D* buoyancy = nullptr;
    WaterPouringDetector* detector = nullptr;
    LiquidManager* manager = nullptr;
};
