// The mixer and the shaker on a hand-advanced clock: the mixer's timeline and its flow, the
// shaker's three shakes, one tool at a time, and the quest counts only on a glass with liquid.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Core.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Accelerometer.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenRunner.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/AudioComponent.h"
#include "game/drink/LiquidManager.h"
#include "game/drink/RotateByAccelerometer.h"
#include "game/drink/ToolsManager.h"
#include "game/foundation/GameStaticData.h"
#include "game/progress/view/QuestManager.h"
#include "game/screens/PlayScreenTweens.h"

using namespace eng;

namespace {

// Wires a ToolsManager by hand to a bare scene: a glass that can turn, a liquid that starts to
// fill at once, a mixer resting at y = 4 with its stirring place at 0.5, and shaker halves that
// rest at 1500 and -1500. The tests move it on with Until, whose times are absolute on the
// engine's clock, so waits within a test are added to the current time.
class ToolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Accelerometer::Get().Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::None);
        auto& renderer = engine.GetSystem<Renderer>();
        renderer.SetDevice(std::make_shared<NullDevice>());
        renderer.SetDrawableSize(540, 960);
        engine.GetSystem<TweenRunner>();
        engine.GetSystem<PhysicsWorld>();
        rotor = engine.CreateNode("glass")->AddComponent<RotateByAccelerometer>();
        liquid = engine.CreateNode("liquid")->AddComponent<LiquidManager>();
        liquid->rotor = rotor;
        engine.CreateNode("quests")->AddComponent<QuestManager>();
        frame = engine.CreateNode("frame")->AddComponent<PlayScreenTweens>();
        buoyancy = engine.CreateNode("water")->AddComponent<BuoyancyEffector2D>();

        Node* toolsNode = engine.CreateNode("tools");
        tools = toolsNode->AddComponent<ToolsManager>();
        tools->rotor = rotor;
        tools->buoyancy = buoyancy;
        Node* mixer = toolsNode->CreateChild("mixer");
        mixer->SetLocalPosition({0, 4, 0});
        mixer->AddComponent<Rigidbody2D>(RigidbodyType2D::Kinematic);
        tools->mixerCollider = mixer->AddComponent<BoxCollider2D>();
        tools->mixerCollider->SetIsTrigger(true);
        tools->mixerRect = mixer;
        Node* out = toolsNode->CreateChild("mixer out");
        out->SetLocalPosition({0, 0.5f, 0});
        tools->mixerRectOut = out;
        tools->mixerStartAudio = Sound(toolsNode, 1.0f);
        tools->mixerProgressAudio = Sound(toolsNode, 3.0f);
        Node* back = toolsNode->CreateChild("shaker back");
        back->AddComponent<RectTransform>();
        tools->shakerBack = back->AddComponent<Image>();
        auto half = [&](const char* name, Vec2 rest) {
            Node* n = toolsNode->CreateChild(name);
            auto* rt = n->AddComponent<RectTransform>();
            rt->SetAnchoredPosition(rest);
            n->CreateChild("picture")->AddComponent<RectTransform>();
            n->GetComponentInChildren<RectTransform>();
            return rt;
        };
        tools->shakerTop = half("top", {0, 1500});
        tools->shakerBottom = half("bottom", {0, -1500});
        // The closed halves are marks: the moving halves must end up at their positions, 400 and
        // -200.
        tools->shakerTopClosed = half("top closed", {0, 400});
        tools->shakerBottomClosed = half("bottom closed", {0, -200});
        engine.Frame(kFrame);
    }
    void TearDown() override {
        Accelerometer::Get().Reset();
        AudioSystem::SetDefaultKind(AudioDevice::Kind::Real);
    }
    // A silent sound of `seconds`.
    static AudioComponent* Sound(Node* parent, float seconds) {
        auto* a = parent->CreateChild("sound")->AddComponent<AudioComponent>();
        // At 1000 mono samples a second the sample count sets the length: 3.0 gives 3000 samples.
        // The mixer takes its timing from these lengths.
        a->clip = AudioClip::FromSamples("silence", 1000, 1, std::vector<int16_t>(size_t(seconds * 1000), 0));
        return a;
    }
    void Until(double t) {
        // The margin of 1e-6 keeps clock rounding from adding a frame. The upright sample in each
        // frame also brings the device back to rest after a Jerk.
        while (engine.GetClock().Time() < t - 1e-6) {
            Accelerometer::Get().Feed({0, -1, 0});
            engine.Frame(kFrame);
        }
    }
    void Full() {
        Until(3.2);  // the fill without a pour-in clip takes 3 s
        // A failed ASSERT leaves just this helper; the test that called it goes on.
        ASSERT_TRUE(liquid->IsWaterVisible());
    }
    // A jerk of the device, one frame long.
    void Jerk() {
        Accelerometer::Get().Feed({3, -1, 0});
        engine.Frame(kFrame);
    }

    static constexpr float kFrame = 1.0f / 60;
    // Members are destroyed in reverse order, so the engine is taken down while the store is still
    // open and current.
    std::unique_ptr<Store> store = Store::OpenMemory();
    Store::ScopedCurrent current{*store};
    Engine engine;
    RotateByAccelerometer* rotor = nullptr;
    LiquidManager* liquid = nullptr;
    PlayScreenTweens* frame = nullptr;
    BuoyancyEffector2D* buoyancy = nullptr;
    ToolsManager* tools = nullptr;
};

}  // namespace

TEST_F(ToolsTest, TheMixerStirsForTheLengthOfItsSoundsAndComesBack) {
    Full();
    double t0 = engine.GetClock().Time();
    LogCapture log;
    tools->LaunchMixer();
    struct Row {
        double at;
        const char* what;
        bool mixing, busy, hidden;
        float minY, maxY, force;
    };
    // Sounds of 1 s and 3 s: the mixer moves in over 1 s, stirs from 1 to 5, is back at 5.3.
    const Row rows[] = {
        {0.5, "moving in", false, true, true, 0.6f, 3.9f, 0},
        {1.05, "stirring", true, true, true, 0.5f, 0.5f, 250},
        {4.95, "still stirring", true, true, true, 0.5f, 0.5f, 250},
        {5.1, "moving back, still turning", true, true, true, 0.6f, 3.9f, 0},
        {5.4, "at rest", false, false, false, 4, 4, 0},
    };
    int swaps = 0;
    float lastAngle = buoyancy->FlowAngle();
    for (const Row& r : rows) {
        // Steps frame by frame to catch each change of the flow, which looking just at the rows'
        // times would miss. A swap that drew the same angle again would go uncounted.
        while (engine.GetClock().Time() < t0 + r.at - 1e-6) {
            engine.Frame(kFrame);
            if (buoyancy->FlowAngle() != lastAngle) {
                lastAngle = buoyancy->FlowAngle();
                if (tools->IsMixing()) {
                    ++swaps;
                    float a = lastAngle;
                    // The flow swings around 190 and 350, up to 30 either way. 350 + 30 = 380 is
                    // past a full turn, where 20 is the same direction, so angles up to 20 also
                    // count as right.
                    bool nearLeft = std::fabs(a - 190) <= 30;
                    bool nearRight = std::fabs(a - 350) <= 30 || a <= 20;
                    EXPECT_TRUE(nearLeft || nearRight) << a;
                    EXPECT_GE(a, 0);
                    EXPECT_LE(a, 360);
                }
            }
        }
        SCOPED_TRACE(r.what);
        EXPECT_EQ(tools->IsMixing(), r.mixing);
        EXPECT_EQ(tools->IsBusy(), r.busy);
        EXPECT_EQ(frame->RootsHidden(), r.hidden);
        float y = tools->mixerRect->LocalPosition().y;
        EXPECT_GE(y, r.minY - 1e-3f);
        EXPECT_LE(y, r.maxY + 1e-3f);
        EXPECT_FLOAT_EQ(buoyancy->FlowMagnitude(), r.force);
    }
    EXPECT_NEAR(swaps, 20, 2) << "five swaps a second for four seconds";
    EXPECT_FALSE(tools->mixerCollider->Enabled());
    EXPECT_FLOAT_EQ(buoyancy->FlowAngle(), 90);
    EXPECT_EQ(log.Count("progress Mix"), 1);
}

TEST_F(ToolsTest, TheMixerIsLiveEveryOtherFrameWhileItStirs) {
    tools->LaunchMixer();
    // The launch came right after the first frame, so at 1.1 s the mixer is past its 1 s way in.
    // The four readings that follow prove the alternation without fixing which frame of a pair is
    // the live one.
    Until(1.1);
    std::vector<bool> live;
    for (int i = 0; i < 4; ++i) {
        engine.Frame(kFrame);
        live.push_back(tools->CheckForMixerHit(tools->mixerCollider.Get()));
    }
    EXPECT_NE(live[0], live[1]);
    EXPECT_EQ(live[0], live[2]);
    EXPECT_NE(live[2], live[3]);
    EXPECT_FALSE(tools->CheckForMixerHit(nullptr));
}

TEST(ToolsFlow, RandomizedAnglesStayWithinAFullTurn) {
    // The bases near 0 and 360 matter most: 10 - 30 or 350 + 30 would leave the range. The draws
    // are random, so each base is tried 500 times.
    for (float base : {0.0f, 10.0f, 190.0f, 350.0f, 360.0f})
        for (int i = 0; i < 500; ++i) {
            float a = ToolsManager::RandomizeFlowAngle(base);
            ASSERT_GE(a, 0) << base;
            ASSERT_LE(a, 360) << base;
        }
}

TEST_F(ToolsTest, TheShakerWantsThreeShakesAndIgnoresJerksInsideThePause) {
    Full();
    double t0 = engine.GetClock().Time();
    LogCapture log;
    tools->ShowShaker();
    EXPECT_FALSE(rotor->IsRotationAllowed()) << "the tilt is blocked while the shaker is closed";
    // Closing takes about half a second, so the shaker is not yet listening at 0.45 and is at
    // 0.55.
    Until(t0 + 0.45);
    EXPECT_FALSE(tools->IsShaking());
    Until(t0 + 0.55);
    ASSERT_TRUE(tools->IsShaking());
    EXPECT_EQ(tools->shakerTop->AnchoredPosition().y, 400);
    EXPECT_EQ(tools->shakerBottom->AnchoredPosition().y, -200);

    Jerk();
    EXPECT_EQ(tools->shakesCounter, 1);
    // Two more jerks inside the third of a second the sensor is off count nothing.
    Until(engine.GetClock().Time() + 0.1);
    Jerk();
    Until(engine.GetClock().Time() + 0.1);
    Jerk();
    EXPECT_EQ(tools->shakesCounter, 1);
    // The jerk after this wait comes 33 frames, 0.55 s, after the one that counted, but just 19
    // frames, about 0.32 s, after the last ignored one. So it also shows that an ignored jerk does
    // not start the third of a second again.
    Until(engine.GetClock().Time() + 0.3);
    Jerk();
    EXPECT_EQ(tools->shakesCounter, 2);
    Until(engine.GetClock().Time() + 0.4);
    Jerk();
    EXPECT_EQ(tools->shakesCounter, 3);
    // The third shake ends the shaking and counts for the quest at once, while the halves are
    // still closed; the tool stays busy until they have opened.
    EXPECT_FALSE(tools->IsShaking());
    EXPECT_EQ(log.Count("progress Shake"), 1);
    EXPECT_TRUE(tools->IsBusy()) << "opening";
    Until(engine.GetClock().Time() + 0.6);
    EXPECT_FALSE(tools->IsBusy());
    EXPECT_TRUE(rotor->IsRotationAllowed()) << "the tilt is free again";
    EXPECT_FALSE(frame->RootsHidden());
    EXPECT_EQ(tools->shakerTop->AnchoredPosition().y, 1500);
    EXPECT_EQ(tools->shakerBottom->AnchoredPosition().y, -1500);
}

TEST_F(ToolsTest, OneToolAtATimeAndNoQuestOnAnEmptyGlass) {
    // The glass has only begun to fill: nothing in it to mix or shake.
    LogCapture log;
    tools->LaunchMixer();
    // The mixer is still on its way in, so the next two calls meet a busy manager and must be
    // dropped, not queued: by 5.6 s the one mix, about 5.3 s long, is over and neither tool runs.
    Until(0.5);
    tools->ShowShaker();
    tools->LaunchMixer();
    EXPECT_TRUE(log.Contains("a tool is at work"));
    Until(5.6);
    EXPECT_FALSE(tools->IsBusy());
    EXPECT_FALSE(tools->IsShaking()) << "the shaker started while mixing was ignored";
    EXPECT_EQ(log.Count("progress Mix"), 1) << "the glass had filled by the end";

    // 0 lies below 0.021, the level at which the glass counts as empty. EnoughShaking then ends
    // the shake directly, without the three jerks.
    liquid->SetLiquidLevel(0.0f);
    tools->ShowShaker();
    Until(engine.GetClock().Time() + 0.6);
    ASSERT_TRUE(tools->IsShaking());
    tools->EnoughShaking();
    EXPECT_EQ(log.Count("progress Shake"), 0) << "an empty glass counts no shake";
}

TEST_F(ToolsTest, AToolDiesWithItsScreen) {
    Full();
    tools->ShowShaker();
    // This stops in the middle of the closing, with the tilt blocked. The second after Destroy is
    // longer than the rest of the closing, so anything still running for the dead tool would show
    // itself. The tools pointer must not be used after that.
    Until(engine.GetClock().Time() + 0.2);
    engine.Destroy(&tools->node());
    Until(engine.GetClock().Time() + 1);
    EXPECT_FALSE(ToolsManager::Instance());
    EXPECT_TRUE(rotor->IsRotationAllowed()) << "a dead caller blocks the tilt no longer";
}

TEST_F(ToolsTest, GoldenToolsDressTheShakerAndTheMixerWhenTheScreenStarts) {
    std::vector<uint8_t> px(4 * 4 * 4, 255);
    auto sprite = [&](const char* name) {
        return Sprite::FromTexture(Texture::Create(4, 4, TextureFormat::RGBA8, px.data(), name));
    };
    GameStaticData::Set(ToolsManager::GOLDEN_TOOLS, true);
    Node* n = engine.CreateNode("golden tools");
    // The fields are filled in after AddComponent, so the batch spans both: the manager must find
    // its sprites in place when it starts.
    engine.BeginBatch();
    auto* golden = n->AddComponent<ToolsManager>();
    Node* top = n->CreateChild("top");
    golden->shakerTop = top->AddComponent<RectTransform>();
    auto* topImage = top->CreateChild("picture")->AddComponent<Image>();
    golden->spriteGoldenShakerTop = sprite("golden top");
    Node* mixer = n->CreateChild("mixer");
    golden->mixerImage = mixer->AddComponent<SpriteRenderer>();
    golden->mixerAnimation = {sprite("plain")};
    golden->mixerAnimationGolden = {sprite("golden")};
    engine.EndBatch();
    engine.Frame(kFrame);
    // The setting is global and would reach later tests, so it is put back once the start has read
    // it. The golden picture after the launch below therefore rests on a choice made at the start.
    GameStaticData::Set(ToolsManager::GOLDEN_TOOLS, false);
    EXPECT_EQ(topImage->GetSprite(), golden->spriteGoldenShakerTop);
    golden->LaunchMixer();
    EXPECT_EQ(golden->mixerImage->GetSprite(), golden->mixerAnimationGolden.front());
}
