// The engine's audio on OpenAL Soft's loopback device: what a source plays is rendered and heard.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "tests/TestNeeds.h"
#include "tests/audio/AudioTestUtil.h"

using namespace eng;
using audiotest::Listen;
using audiotest::Settle;
using audiotest::Tone;

namespace {

// Renders the engine's sound into memory and measures it, so playback can be checked by loudness
// and by position in the clip. In the fixture's tests a source is given a clip, Play or
// PlayOneShot starts it, and rendering moves it forward by the time rendered; engine.Frame is a
// separate step that runs the systems' updates. Other tests open the None kind of device or none
// at all. The decoding tests write sound files with libsndfile and pass the bytes, or a path under
// a temporary resource root, to AudioClip.
class LoopbackTest : public ::testing::Test {
protected:
    LoopbackTest() : device(engine.GetSystem<AudioSystem>().Open(AudioDevice::Kind::Loopback)) {}

    AudioSource* NewSource(const char* name = "src") {
        return engine.CreateNode(name)->AddComponent<AudioSource>();
    }

    // Must stay declared before device: members are initialised in this order, and the initialiser
    // of device asks the engine for its audio system.
    Engine engine;
    AudioDevice& device;
};

TEST_F(LoopbackTest, OpensAsLoopbackAndRendersSilenceWhenNothingPlays) {
    ASSERT_EQ(device.GetKind(), AudioDevice::Kind::Loopback);
    // 0.1 seconds at 44100 Hz is 4410 frames, and each frame holds a left and a right sample, so
    // 8820 floats come back.
    EXPECT_EQ(device.RenderSeconds(0.1).size(), size_t(4410 * 2));
    EXPECT_EQ(Listen(device, 0.1), 0.0);
}

TEST_F(LoopbackTest, VolumeScalesWhatIsHeardAndZeroIsSilent) {
    auto* src = NewSource();
    src->SetClip(Tone("tone", 2.0));
    src->Play();
    ASSERT_TRUE(src->IsPlaying());
    double full = Listen(device, 0.2);
    EXPECT_GT(full, 0.1);
    src->SetVolume(0.5f);
    Settle(device);
    // Dividing by the loudness at full volume cancels the tone's own amplitude, so what is left is
    // the gain: about 0.5.
    EXPECT_NEAR(Listen(device, 0.2) / full, 0.5, 0.03);
    src->SetVolume(0.0f);
    Settle(device);
    EXPECT_EQ(Listen(device, 0.2), 0.0);
    EXPECT_TRUE(src->IsPlaying()) << "a silent source still plays on";
    // Volume is kept within 0 to 1: 7 is cut to 1, and NaN, which compares false with both bounds,
    // has to end up as 0.
    src->SetVolume(7.0f);
    EXPECT_EQ(src->Volume(), 1.0f);
    src->SetVolume(std::nanf(""));
    EXPECT_EQ(src->Volume(), 0.0f);
}

TEST_F(LoopbackTest, AClipEndsUnlessItLoops) {
    auto* once = NewSource("once");
    auto* looped = NewSource("looped");
    auto clip = Tone("short", 0.25);
    once->SetClip(clip);
    looped->SetClip(clip);
    looped->SetLoop(true);
    once->Play();
    looped->Play();
    // Twice the clip's 0.25 seconds, so the plain source has run out while the looped one is still
    // going round.
    device.RenderSeconds(0.5);
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(looped->IsPlaying());
    looped->Stop();
    EXPECT_EQ(Listen(device, 0.1), 0.0);
}

TEST_F(LoopbackTest, PitchAtOrBelowZeroIsRaisedToTheSmallestPitchAndStillPlays) {
    auto* src = NewSource();
    src->SetClip(Tone("tone", 1.0));
    // Zero would hold the clip in place and a negative pitch is no forward speed, so both requests
    // read back as kMinPitch.
    for (float asked : {0.0f, -2.0f}) {
        src->SetPitch(asked);
        EXPECT_EQ(src->Pitch(), AudioSource::kMinPitch);
    }
    src->Play();
    device.RenderSeconds(1.0);
    EXPECT_TRUE(src->IsPlaying());
    // Time counts seconds of the clip, not seconds of listening: one rendered second at kMinPitch
    // moves it by just kMinPitch.
    EXPECT_NEAR(src->Time(), AudioSource::kMinPitch, 0.005) << "one second at the smallest pitch";
    src->SetPitch(2.0f);
    device.RenderSeconds(0.25);
    // A quarter second at pitch 2 adds 0.5 to the position reached before, which also shows that a
    // pitch change takes hold while playing.
    EXPECT_NEAR(src->Time(), 0.01 + 0.5, 0.01);
}

TEST_F(LoopbackTest, OneShotsOverlapAndStopEndsThemAll) {
    auto* src = NewSource();
    auto clip = Tone("blip", 1.0);
    src->PlayOneShot(clip, 0.5f);
    // Listening also advances the first copy by 0.05 seconds, so the second starts behind it; both
    // are far from the end of the one-second clip when they are counted.
    double one = Listen(device, 0.05);
    src->PlayOneShot(clip, 0.5f);
    EXPECT_EQ(src->OneShotsPlaying(), 2);
    // The two copies are a little apart in phase, so the sum is louder but not quite doubled.
    EXPECT_GT(Listen(device, 0.05), one * 1.2);
    src->Stop();
    EXPECT_EQ(src->OneShotsPlaying(), 0);
    EXPECT_EQ(Listen(device, 0.05), 0.0);
}

TEST_F(LoopbackTest, TheVoicePoolCutsTheOldestOneShotWhenFull) {
    auto* a = NewSource("a");
    auto* b = NewSource("b");
    auto clip = Tone("blip", 1.0);
    a->PlayOneShot(clip);
    // With a's one-shot this asks for kMaxVoices + 1 voices. Nothing is rendered in between, so no
    // voice can finish by itself and one has to be cut.
    for (int i = 0; i < AudioDevice::kMaxVoices; ++i) b->PlayOneShot(clip);
    EXPECT_EQ(a->OneShotsPlaying(), 0) << "a's one-shot was the oldest";
    EXPECT_EQ(b->OneShotsPlaying(), AudioDevice::kMaxVoices);
}

TEST_F(LoopbackTest, AClipLivesWhileASourcePlaysItAndIsFreedAfter) {
    auto* src = NewSource();
    // A weak pointer sees whether the clip is alive without keeping it alive. The inner block then
    // drops the test's own reference, leaving the voice as the holder.
    std::weak_ptr<AudioClip> watch;
    {
        auto clip = Tone("music", 0.3);
        watch = clip;
        src->PlayOneShot(clip);
    }
    // Collecting while the voice still rings must not take its clip away.
    device.Collect();
    ASSERT_FALSE(watch.expired()) << "the ringing voice holds the clip";
    EXPECT_GT(Listen(device, 0.1), 0.05);
    // Together with the 0.1 seconds above this makes 0.4, past the end of the 0.3 second clip.
    // Rendering finishes the voice; the frame below lets go of the clip.
    device.RenderSeconds(0.3);
    engine.Frame(0.016f);  // the system's update ends finished voices
    EXPECT_TRUE(watch.expired());
}

TEST_F(LoopbackTest, PausingTheDeviceHoldsEverySourceWhereItIs) {
    auto* src = NewSource();
    src->SetClip(Tone("tone", 2.0));
    src->Play();
    device.RenderSeconds(0.5);
    engine.GetSystem<AudioSystem>().SetPaused(true);
    // Half a second is rendered while paused, yet the position stays at 0.5. After resuming, 0.1
    // seconds more brings it to 0.6, not 1.1.
    EXPECT_EQ(Listen(device, 0.5), 0.0);
    EXPECT_NEAR(src->Time(), 0.5, 0.01);
    engine.GetSystem<AudioSystem>().SetPaused(false);
    EXPECT_GT(Listen(device, 0.1), 0.05);
    EXPECT_NEAR(src->Time(), 0.6, 0.01);
}

TEST_F(LoopbackTest, DisablingTheNodeStopsItsSource) {
    auto* src = NewSource();
    src->SetClip(Tone("tone", 2.0));
    src->Play();
    src->node().SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(Listen(device, 0.1), 0.0);
}

// With no device, Play and PlayOneShot do nothing, even for a looping source with a clip, but
// volume and clip are still stored on the source.
TEST(AudioNoDevice, SourcesKeepTheirSettingsAndReportSilence) {
    Engine engine;
    LogCapture log;
    auto& device = engine.GetSystem<AudioSystem>().Open(AudioDevice::Kind::None);
    EXPECT_FALSE(device.Audible());
    EXPECT_EQ(log.Count("AUDIO: "), 1);
    auto* src = engine.CreateNode("s")->AddComponent<AudioSource>();
    src->SetClip(Tone("tone", 1.0));
    src->SetVolume(0.3f);
    src->SetLoop(true);
    src->Play();
    src->PlayOneShot(src->Clip());
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->OneShotsPlaying(), 0);
    EXPECT_EQ(src->Volume(), 0.3f);
    // An empty result, not 100 frames of zeros, is how a missing device answers.
    EXPECT_TRUE(device.Render(100).empty());
}

// The device is opened on demand. Setting a volume, stopping and asking for the state must all
// work without causing that.
TEST(AudioNoDevice, ASourceThatNeverPlayedOpensNoDevice) {
    Engine engine;
    auto* src = engine.CreateNode("s")->AddComponent<AudioSource>();
    src->SetVolume(0.5f);
    src->Stop();
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_FALSE(engine.GetSystem<AudioSystem>().HasDevice());
}

// Writes a file with libsndfile and returns its bytes.
Bytes WriteSoundFile(int format, int channels, int rate, const std::vector<short>& samples) {
    // mkstemp overwrites the six X's in place with a unique name, which is why it gets the
    // string's writable data. It also creates and opens the file; the descriptor is closed because
    // libsndfile opens the file by name.
    std::string path = (std::filesystem::temp_directory_path() / "bar-audio-XXXXXX").string();
    int fd = mkstemp(path.data());
    close(fd);
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = rate;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f) return {};
    // The writef call counts frames, not samples: 44100 samples in 4 channels are 11025 frames.
    sf_writef_short(f, samples.data(), sf_count_t(samples.size() / size_t(channels)));
    // Closing completes the file, header included, so it has to come before the bytes are read
    // back.
    sf_close(f);
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove(path.c_str());
    return bytes;
}

TEST(AudioClipDecode, WavAndOggDecodeToTheirLengthAndChannels) {
    struct Case {
        const char* name;
        int format;
        int channels;
    } cases[] = {
        {"mono.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1},
        {"stereo.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
        {"stereo.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2},
        {"quad.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 4},  // mixed down to mono
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int rate = 22050;
        // 11025 frames, half a second at 22050 Hz, times the channel count. The length expected
        // below is therefore 0.5 for each case.
        std::vector<short> samples(size_t(rate / 2) * size_t(c.channels));
        // The sine runs over the interleaved index, so neighbouring channels differ by just 0.05
        // radians and mixing four of them together does not cancel the signal.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = short(8000 * std::sin(double(i) * 0.05));
        auto clip = AudioClip::Decode(WriteSoundFile(c.format, c.channels, rate, samples), c.name);
        ASSERT_TRUE(clip) << clip.ErrorMessage();
        // Stereo stays stereo; mono and the four-channel file both come out with one channel.
        EXPECT_EQ(clip.Value()->Channels(), c.channels == 2 ? 2 : 1);
        EXPECT_EQ(clip.Value()->SampleRate(), rate);
        EXPECT_NEAR(clip.Value()->Length(), 0.5, 0.01);
        int16_t peak = 0;
        for (int16_t s : clip.Value()->Samples()) peak = std::max<int16_t>(peak, int16_t(std::abs(s)));
        // The input peaks near 8000. Half of that leaves room for Vorbis, which does not return
        // exact samples.
        EXPECT_GT(peak, 4000) << "the samples came through, not silence";
    }
}

TEST(AudioClipDecode, BrokenBytesAreAFailureWithTheName) {
    // No bytes, a header cut short and a long run of one value: each has to give an error result
    // that names the clip.
    for (Bytes bytes : {Bytes{}, Bytes{'R', 'I', 'F', 'F', 1, 2, 3}, Bytes(1000, 0x55)}) {
        auto clip = AudioClip::Decode(bytes, "broken.wav");
        ASSERT_FALSE(clip);
        EXPECT_NE(clip.ErrorMessage().find("broken.wav"), std::string::npos);
    }
}

TEST(AudioClipLoad, OnePathIsOneSharedClipAndAMissingOneIsNull) {
    auto root = std::filesystem::temp_directory_path() / "bar-audio-root";
    std::filesystem::create_directories(root / "Sounds");
    std::vector<short> samples(4410, 1000);
    Bytes bytes = WriteSoundFile(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 1, 44100, samples);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Load opens it.
    std::ofstream(root / "Sounds" / "Click.wav", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    Resources::SetRoot(root.string());

    auto a = AudioClip::Load("Sounds/Click");
    auto b = AudioClip::Load("Sounds/Click");
    ASSERT_TRUE(a);
    // Compares pointers: the second load has to return the same clip object, not an equal copy.
    // The asynchronous load below has to end at that object too.
    EXPECT_EQ(a, b);
    auto async = AudioClip::LoadAsync("Sounds/Click");
    async->Wait();
    ASSERT_TRUE(async->Result());
    EXPECT_EQ(async->Result().Value(), a);

    LogCapture log;
    EXPECT_EQ(AudioClip::Load("Sounds/Missing"), nullptr);
    EXPECT_TRUE(log.Contains("Sounds/Missing"));
    std::filesystem::remove_all(root);
}

}  // namespace

namespace {

TEST(AudioClipLoad, EverySoundAndPieceOfMusicOfTheGameDecodes) {
    std::filesystem::path root(BAR_TEST_ASSET_ROOT);
    BAR_NEED(std::filesystem::is_directory(root / "Sounds")) << "the sounds are not generated in this build";
    Resources::SetRoot(root.string());
    int n = 0;
    for (const char* folder : {"Sounds", "Music"}) {
        for (const auto& entry : std::filesystem::directory_iterator(root / folder)) {
            if (entry.path().extension() != ".wav" && entry.path().extension() != ".ogg") continue;
            // An id is the folder and the file name without its extension, so Sounds/Click.wav
            // becomes Sounds/Click.
            std::string id = std::string(folder) + "/" + entry.path().stem().string();
            SCOPED_TRACE(id);
            auto clip = AudioClip::Load(id);  // by id, as scenes name them
            ASSERT_TRUE(clip);
            EXPECT_GT(clip->Length(), 0.05f);
            EXPECT_LT(clip->Length(), 600.0f);
            ++n;
        }
    }
    // With no matching files the loop would check nothing and still pass; this makes that a
    // failure.
    EXPECT_GT(n, 0);
}

}  // namespace
