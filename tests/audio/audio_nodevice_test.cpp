// A machine without a sound device: the game runs silently with one log line. Its own program,
// because OpenAL reads its driver list once per process.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "tests/audio/AudioTestUtil.h"

using namespace eng;

TEST(AudioWithoutASoundDevice, TheRealDeviceFallsBackToNoneWithOneLogLine) {
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);  // before OpenAL's first call in this process
    Engine engine;
    LogCapture log;
    auto* src = engine.CreateNode("music")->AddComponent<AudioSource>();
    src->SetClip(audiotest::Tone("tone", 1.0));
    src->Play();
    src->PlayOneShot(src->Clip());
    EXPECT_FALSE(src->IsPlaying());
    auto& system = engine.GetSystem<AudioSystem>();
    EXPECT_EQ(system.Device().GetKind(), AudioDevice::Kind::None);
    system.SetPaused(true);
    system.SetPaused(false);
    engine.Frame(0.016f);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("AUDIO: no sound device"), std::string::npos) << log.Lines()[0];
}
