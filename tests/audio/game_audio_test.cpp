// The game's audio on the loopback device: what the manager, the sound components, the ambient
// loop and the switch buttons make the player hear.
#include <gtest/gtest.h>

#include <set>

#include "engine/audio/Audio.h"
#include "engine/core/Core.h"
#include "engine/render/Sprite.h"
#include "engine/store/Store.h"
#include "engine/ui/Image.h"
#include "engine/ui/Widgets.h"
#include "game/audio/AmbientSound.h"
#include "game/audio/AudioComponent.h"
#include "game/audio/AudioManager.h"
#include "game/audio/AudioSettingsButton.h"
#include "game/audio/VibrationUtility.h"
#include "tests/audio/AudioTestUtil.h"
#include "tests/platform/TempDir.h"

using namespace eng;
using audiotest::Listen;
using audiotest::Settle;
using audiotest::Tone;

namespace {

// Plays the game's music and sounds through AudioManager on a loopback device and checks what is
// heard and which sources are used. Executing a component passes its clip to the manager: music
// gets a looping or single-run source from musicSources, while sounds ring as overlapping
// one-shots on the shared soundsSource. The mute switches act on those sources and are kept in the
// current Store, so a store must be current before the manager is used. Frame advances the game
// and rendering advances the sound, so a test that needs both has to do both.
class GameAudioTest : public ::testing::Test {
protected:
    GameAudioTest()
        : store(Store::OpenMemory()),
          current(*store),
          device(engine.GetSystem<AudioSystem>().Open(AudioDevice::Kind::Loopback)) {
        // The cached vibration setting is static and outlives a test. Dropping it makes the next
        // query read this test's own empty store.
        VibrationUtility::ResetCache();
    }

    // Only builds the component; nothing sounds until Execute, or until a frame when
    // executeOnStart is set. The name matters where a test looks for it in the log.
    AudioComponent* Music(AudioClipPtr clip, float volume, bool loop = true, const char* name = "music") {
        auto* c = engine.CreateNode(name)->AddComponent<AudioComponent>();
        c->type = AudioType::Music;
        c->clip = std::move(clip);
        c->volume = volume;
        c->loop = loop;
        return c;
    }
    // Leaves the type at its default, which plays the clip as a one-shot instead of giving it a
    // music source.
    AudioComponent* Sound(AudioClipPtr clip, float volume = 1, const char* name = "sound") {
        auto* c = engine.CreateNode(name)->AddComponent<AudioComponent>();
        c->clip = std::move(clip);
        c->volume = volume;
        return c;
    }
    // Most tests add no manager themselves: Instance supplies one on first use, so it can be
    // dereferenced here.
    AudioManager& Manager() { return *AudioManager::Instance(); }
    // The music source that holds a clip, or null.
    AudioSource* SourceOf(const AudioClipPtr& clip) {
        // Entries are handles that may be empty, hence the check before use. Clips are compared by
        // pointer, so two tones with equal samples are still different music. Once a source has
        // been reused for another clip, the old clip is no longer found.
        for (auto& s : Manager().musicSources)
            if (s && s->Clip() == clip) return s.Get();
        return nullptr;
    }
    // Advances the game by dt and renders the same span of sound; returns how loud it was.
    double Step(float dt) {
        // The frame goes first, so a sound it starts is already heard in the stretch rendered
        // after it.
        engine.Frame(dt);
        return Listen(device, dt);
    }

    // Order matters here: the store is opened, made current, and only then is the engine built.
    // Destruction runs the other way, so the engine goes while its store is still open and
    // current.
    std::unique_ptr<Store> store;
    Store::ScopedCurrent current;
    Engine engine;
    AudioDevice& device;
};

TEST_F(GameAudioTest, MusicExecutedAgainWhilePlayingIsOnlyAdjusted) {
    auto tone = Tone("loop", 2.0);
    AudioComponent* music = Music(tone, 0.8f);
    music->Execute();
    double loud = Listen(device, 0.5);
    ASSERT_GT(loud, 0.05);
    // Modulated as the pouring sound is: new volume and pitch, executed again.
    music->volume = 0.4f;
    // Halving the volume from 0.8 to 0.4 should halve the loudness, which is the ratio of 0.5
    // checked below. The pitch changes the tone's frequency but not its RMS.
    music->pitch = 1.5f;
    music->Execute();
    AudioSource* src = SourceOf(tone);
    ASSERT_NE(src, nullptr);
    EXPECT_EQ(Manager().musicSources.size(), 1u);
    // Half a second was rendered before the second Execute and nothing since, so a restart would
    // show here as a time of 0.
    EXPECT_NEAR(src->Time(), 0.5, 0.01) << "not restarted";
    EXPECT_EQ(src->Pitch(), 1.5f);
    Settle(device);
    EXPECT_NEAR(Listen(device, 0.2) / loud, 0.5, 0.05);

    // A piece that has ended starts again from its beginning.
    AudioComponent* once = Music(Tone("once", 0.3), 1.0f, false, "once");
    once->Execute();
    // 0.4 seconds runs past the end of the 0.3 second clip. Its source still holds the clip, so
    // SourceOf finds it although it is no longer playing.
    device.RenderSeconds(0.4);
    ASSERT_FALSE(SourceOf(once->clip)->IsPlaying());
    once->Execute();
    EXPECT_TRUE(SourceOf(once->clip)->IsPlaying());
    EXPECT_LT(SourceOf(once->clip)->Time(), 0.01);
}

TEST_F(GameAudioTest, TwoPiecesUseTwoSourcesAndAThirdReusesTheFirstIdleOne) {
    AudioComponent* a = Music(Tone("a", 2.0), 0.5f, true, "a");
    AudioComponent* b = Music(Tone("b", 2.0, 660), 0.5f, true, "b");
    a->Execute();
    b->Execute();
    ASSERT_EQ(Manager().musicSources.size(), 2u);
    AudioSource* first = Manager().musicSources[0].Get();
    // Stopping both leaves two idle sources, so the third piece has a choice; it has to take the
    // one at the front of the list rather than add a third.
    a->Stop();
    b->Stop();
    EXPECT_EQ(Listen(device, 0.1), 0.0);
    AudioComponent* c = Music(Tone("c", 2.0, 880), 0.5f, true, "c");
    c->Execute();
    EXPECT_EQ(Manager().musicSources.size(), 2u);
    EXPECT_EQ(SourceOf(c->clip), first);
    EXPECT_GT(Listen(device, 0.1), 0.05);
}

// Each load of a screen decodes its music anew, a new clip each time: what the manager keeps for
// them must not grow with the visits, and what it keeps still restores the volume after a mute.
TEST_F(GameAudioTest, MusicOfScreensVisitedAgainKeepsNoVolumeOfClipsGone) {
    for (int visit = 0; visit < 30; ++visit) {
        AudioComponent* music = Music(Tone("screen music", 1.0), 0.25f, true, "screen");
        music->Execute();
        music->Stop();
        // The component held the test's last reference to the clip. Destroying it at once makes
        // each visit leave behind a clip that nobody will ask for again.
        engine.DestroyImmediate(music->GetNode());  // the screen and its clip go
    }
    AudioComponent* last = Music(Tone("last", 2.0), 0.5f);
    last->Execute();
    EXPECT_EQ(Manager().musicSources.size(), 1u) << "the idle source is reused";
    // The cache may hold at most one volume for each source. One entry left per clip would make it
    // 31 after these visits.
    EXPECT_LE(Manager().volumeCache.size(), Manager().musicSources.size());

    double heard = Listen(device, 0.2);
    ASSERT_GT(heard, 0.05);
    Manager().SetMuteMusic(true);
    Settle(device);
    EXPECT_EQ(Listen(device, 0.2), 0.0);
    Manager().SetMuteMusic(false);
    Settle(device);
    // The level from before the mute has to come back, so trimming the cache must not drop the
    // entry of the piece that is playing.
    EXPECT_NEAR(Listen(device, 0.2) / heard, 1.0, 0.05);
}

TEST_F(GameAudioTest, MutedMusicPlaysSilentlyAndUnmutingRestoresTheVolumeLastAskedFor) {
    auto tone = Tone("loop", 3.0);
    AudioComponent* reference = Music(Tone("ref", 3.0), 0.3f, true, "ref");
    reference->Execute();
    // The loudness of a tone at volume 0.3 is measured first, as the yardstick for the same volume
    // reached later through a mute.
    double atPoint3 = Listen(device, 0.2);
    // Stopped so that just the second tone is heard from here on.
    reference->Stop();

    Manager().SetMuteMusic(true);
    AudioComponent* music = Music(tone, 0.7f);
    music->Execute();
    EXPECT_EQ(Listen(device, 0.2), 0.0);
    EXPECT_TRUE(SourceOf(tone)->IsPlaying()) << "muted music plays on at volume 0";
    music->volume = 0.3f;  // changed while muted
    // Executing while muted has to store 0.3 as the volume to restore without making the source
    // audible. Going back to 0.7 on unmuting would be more than twice as loud as the reference.
    music->Execute();
    EXPECT_EQ(Listen(device, 0.2), 0.0);
    Manager().SetMuteMusic(false);
    Settle(device);
    EXPECT_NEAR(Listen(device, 0.2) / atPoint3, 1.0, 0.05);
    // Rendered since it began: 0.2 and 0.2 seconds while muted, 0.05 to settle and 0.2 after, 0.65
    // in all. The muted time counts, so the music was never paused.
    EXPECT_NEAR(SourceOf(tone)->Time(), 0.65, 0.02) << "it went on where it was";
}

TEST_F(GameAudioTest, MusicMarkedToFollowTheSoundsSwitchIgnoresTheMusicSwitch) {
    AudioComponent* music = Music(Tone("music", 3.0), 1.0f, true, "music");
    AudioComponent* pour = Music(Tone("pour", 3.0, 660), 1.0f, true, "pour");
    // Ties this piece to the sounds switch although it plays on a music source like the other one.
    pour->muteWithSounds = true;
    music->Execute();
    pour->Execute();
    Manager().SetMuteMusic(true);
    EXPECT_EQ(SourceOf(music->clip)->Volume(), 0.0f);
    EXPECT_EQ(SourceOf(pour->clip)->Volume(), 1.0f);
    Settle(device);
    // The plain music is at volume 0 by now, so what is heard is the second piece alone.
    EXPECT_GT(Listen(device, 0.1), 0.05);
    Manager().SetMuteSounds(true);
    Settle(device);
    EXPECT_EQ(Listen(device, 0.1), 0.0);
    Manager().SetMuteSounds(false);
    EXPECT_EQ(SourceOf(pour->clip)->Volume(), 1.0f);
    // Turning sounds back on must not lift the music switch, which is still set.
    EXPECT_EQ(SourceOf(music->clip)->Volume(), 0.0f);
}

TEST_F(GameAudioTest, TurningSoundsOffCutsRingingOneShotsAndMutedSoundsAreSilent) {
    AudioComponent* ding = Sound(Tone("ding", 2.0));
    ding->Execute();
    ding->Execute();  // one-shots overlap
    EXPECT_EQ(Manager().soundsSource->OneShotsPlaying(), 2);
    EXPECT_GT(Listen(device, 0.1), 0.05);
    ding->Stop();  // stops music only: the sounds ring on
    EXPECT_GT(Listen(device, 0.1), 0.05);
    Manager().SetMuteSounds(true);
    // No settling is needed before this: the ringing voices are ended, not faded down to zero.
    EXPECT_EQ(Listen(device, 0.1), 0.0);
    ding->Execute();
    EXPECT_EQ(Listen(device, 0.1), 0.0);
    Manager().SetMuteSounds(false);
    // A new one-shot is started after unmuting because those cut off by the switch do not come
    // back.
    ding->Execute();
    EXPECT_GT(Listen(device, 0.1), 0.05);
    Manager().StopSounds();
    EXPECT_EQ(Listen(device, 0.1), 0.0);
}

TEST(GameAudioSwitches, BothSurviveARestart) {
    // Lives outside the loop, so both runs open the same folder.
    testutil::TempDir dir;
    for (int run = 0; run < 2; ++run) {
        // Store, scope and engine are all rebuilt in each pass and destroyed at its end, as if the
        // program had been closed. The second run can know the switches only from what the first
        // one stored.
        auto fileStore = Store::OpenFolder(dir.Path());
        Store::ScopedCurrent use(*fileStore);
        Engine game;
        AudioManager* m = AudioManager::Instance();
        if (run == 0) {
            EXPECT_FALSE(m->MuteSounds());
            EXPECT_FALSE(m->MuteMusic());
            m->SetMuteSounds(true);
            m->SetMuteMusic(true);
        } else {
            EXPECT_TRUE(m->MuteSounds());
            EXPECT_TRUE(m->MuteMusic());
        }
    }
}

TEST_F(GameAudioTest, StopOtherMusicStopsAllButTheComponentsOwnClips) {
    AudioComponent* other = Music(Tone("other", 3.0), 1.0f, true, "other");
    auto a = Tone("start", 3.0, 550), b = Tone("start2", 3.0, 770);
    other->Execute();
    AudioSource* otherSource = SourceOf(other->clip);
    // Started directly through the manager, so this clip is already ringing before the component
    // that lists it has played anything.
    Manager().PlayMusic(b, 1.0f, true, 1.0f, false);  // one of the component's own clips rings
    AudioComponent* start = Music(a, 1.0f, true, "start");
    start->altClips = {b};
    start->stopOtherMusic = true;
    start->Execute();  // whichever clip it picks
    // If the component picks its first clip, the source just freed may be reused for it. The
    // source playing is then fine, as long as it no longer plays the old clip.
    EXPECT_FALSE(otherSource->Clip() == other->clip && otherSource->IsPlaying());
    EXPECT_TRUE(SourceOf(b)->IsPlaying()) << "its own clips are spared";
    // ReferenceClip names the pick, so this holds for either outcome.
    EXPECT_TRUE(SourceOf(start->ReferenceClip())->IsPlaying());
}

TEST_F(GameAudioTest, AComponentPicksAmongItsDistinctClipsAndOneWithoutClipsDoesNothing) {
    auto a = Tone("a", 0.1), b = Tone("b", 0.1);
    AudioComponent* c = Sound(a);
    c->altClips = {nullptr, b, a, b};
    // The main clip comes first, then the alternatives in their order, without nulls and repeats:
    // a followed by null, b, a, b gives a, b.
    EXPECT_EQ(c->AllClips(), (std::vector<AudioClipPtr>{a, b}));
    std::set<AudioClip*> picked;
    // With an even pick between two clips, the chance that one is missing after 100 draws is about
    // 2 in 2 to the power of 100, so this does not fail by bad luck.
    for (int i = 0; i < 100; ++i) {
        c->DefineReferenceClip();
        picked.insert(c->ReferenceClip().get());
    }
    EXPECT_EQ(picked, (std::set<AudioClip*>{a.get(), b.get()}));

    LogCapture log;
    AudioComponent* empty = Music(nullptr, 1.0f, true, "silent");
    empty->altClips = {nullptr};
    for (int i = 0; i < 3; ++i) empty->Execute();
    empty->Stop();
    // Three executions, one line: the warning is given once per component, not at each try.
    EXPECT_EQ(log.Count("AUDIO: \"silent\" has no clip to play."), 1);
    EXPECT_TRUE(Manager().musicSources.empty());
    EXPECT_EQ(Listen(device, 0.1), 0.0);
}

TEST_F(GameAudioTest, ExecuteOnStartAndAttachedButtonsPlayTheComponent) {
    AudioComponent* click = Sound(Tone("click", 1.0));
    auto* button = engine.CreateNode("button")->AddComponent<Button>();
    // The null entry stands for a button slot left empty; it has to be skipped when the component
    // attaches itself.
    click->onClickAttachment = {button, nullptr};
    AudioComponent* intro = Music(Tone("intro", 2.0), 1.0f);
    intro->executeOnStart = true;
    // The first frame runs the start step, which both plays the intro and hooks the click sound to
    // its button.
    engine.Frame(0.016f);
    EXPECT_TRUE(SourceOf(intro->clip)->IsPlaying());
    // The source for sounds is made when the first sound plays, so until the button is pressed the
    // handle is empty.
    EXPECT_EQ(AudioManager::Instance()->soundsSource.Get(), nullptr) << "no click yet";
    button->Press();
    EXPECT_EQ(Manager().soundsSource->OneShotsPlaying(), 1);
}

TEST_F(GameAudioTest, TheManagerIsKeptAcrossLoadsAndMusicPlaysOnIntoTheNextScene) {
    // The start scene names its theme the way a scene loads it: one clip shared by every holder.
    AudioClipPtr theme = Tone("theme", 5.0);
    engine.Scenes().Register(0, {"start", [&](Scene& s) {
                                     auto* c = s.CreateNode("music")->AddComponent<AudioComponent>();
                                     c->type = AudioType::Music;
                                     // The lambda captures theme by reference, so the scene takes
                                     // whatever the variable holds at load time. That is why it is
                                     // filled again before scene 0 is loaded a second time.
                                     c->clip = theme;
                                     c->volume = 1;
                                     c->loop = true;
                                     c->executeOnStart = true;
                                     s.CreateNode("Auto_AudioManager")->AddComponent<AudioManager>();
                                 }});
    engine.Scenes().Register(1, {"play", [](Scene& s) { s.CreateNode("empty"); }});
    engine.Scenes().LoadScene(0);
    engine.Frame(0.016f);
    AudioManager* first = AudioManager::Instance();
    std::weak_ptr<AudioClip> watch = theme;
    // The test gives up its own reference, and loading scene 1 removes the component, so the clip
    // can survive only through the source playing it.
    theme.reset();
    engine.Scenes().LoadScene(1);
    engine.Frame(0.016f);
    EXPECT_EQ(AudioManager::Instance(), first);
    ASSERT_FALSE(watch.expired()) << "the playing source holds the clip after its component is gone";
    EXPECT_GT(Listen(device, 0.5), 0.05);

    theme = watch.lock();
    engine.Scenes().LoadScene(0);  // brings a second manager, which removes itself
    engine.Frame(0.016f);
    EXPECT_EQ(engine.FindObjectsOfType<AudioManager>().size(), 1u);
    EXPECT_EQ(AudioManager::Instance(), first);
    ASSERT_EQ(first->musicSources.size(), 1u);
    // The start component executes its theme again, and since that clip is already playing it is
    // only adjusted. The time is the 0.5 seconds rendered in the second scene; frames alone move
    // no sound.
    EXPECT_NEAR(first->musicSources[0]->Time(), 0.5, 0.01) << "the theme goes on, not from the start";
}

TEST_F(GameAudioTest, AnAmbientSoundPlaysAfterEachWaitAndStartsOverWhenSwitchedOn) {
    engine.BeginBatch();  // as a scene builds it: values set before the hooks run
    AudioComponent* noise = Sound(Tone("clink", 0.1));
    auto* ambient = noise->node().AddComponent<AmbientSound>();
    // Equal bounds leave the random wait a single value, exactly 5 seconds, so the times below can
    // be predicted.
    ambient->minInterval = ambient->maxInterval = 5;
    engine.EndBatch();
    // The times at whose frame a sound began, stepping a quarter second at a time.
    auto run = [&](double from, double until) {
        std::vector<double> heard;
        for (double t = from; t < until - 1e-9; t += 0.25)
            if (Step(0.25f) > 0.01) heard.push_back(t + 0.25);
        return heard;
    };
    EXPECT_EQ(run(0, 12), (std::vector<double>{5.0, 10.0}));
    noise->node().SetActive(false);
    EXPECT_TRUE(run(12, 20).empty());
    noise->node().SetActive(true);  // at 20: a fresh wait
    // The node went off 2 seconds after the sound at 10, with 3 seconds of waiting left. Carrying
    // on with that rest would ring at 23; a fresh wait rings at 25.
    EXPECT_EQ(run(20, 26), (std::vector<double>{25.0}));
}

TEST_F(GameAudioTest, AMusicButtonMutesAllButSoundFollowingMusicAndShowsTheOffLook) {
    // The sprites need no texture because the test only compares which of the two objects the
    // image shows.
    auto on = Sprite::Create(nullptr, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100, {}, "on");
    auto off = Sprite::Create(nullptr, Rect{0, 0, 4, 4}, {0.5f, 0.5f}, 100, {}, "off");
    Node* root = engine.CreateNode("musicButton");
    auto* image = root->AddComponent<Image>();
    Node* labelOn = root->CreateChild("on");
    Node* labelOff = root->CreateChild("off");
    // Hidden before the button component is added, so its first sync happens when the root is
    // shown, after all its fields have been filled in.
    root->SetActive(false);
    auto* button = root->AddComponent<AudioSettingsButton>();
    button->audioType = AudioType::Music;
    button->targetImage = image;
    button->spriteOn = on;
    button->spriteOff = off;
    button->labelOn = labelOn;
    button->labelOff = labelOff;

    AudioComponent* music = Music(Tone("music", 3.0), 0.6f, true, "music");
    AudioComponent* pour = Music(Tone("pour", 3.0, 660), 0.4f, true, "pour");
    pour->muteWithSounds = true;
    music->Execute();
    pour->Execute();

    root->SetActive(true);  // shown: synced
    EXPECT_TRUE(button->Status());
    EXPECT_EQ(image->GetSprite(), on);
    button->OnClick();
    EXPECT_FALSE(button->Status());
    EXPECT_EQ(image->GetSprite(), off);
    EXPECT_FALSE(labelOn->ActiveSelf());
    EXPECT_TRUE(labelOff->ActiveSelf());
    EXPECT_EQ(SourceOf(music->clip)->Volume(), 0.0f);
    // This piece follows the sounds switch, so its source keeps its own volume of 0.4.
    EXPECT_EQ(SourceOf(pour->clip)->Volume(), 0.4f);
    button->OnClick();
    EXPECT_TRUE(button->Status());
    EXPECT_EQ(SourceOf(music->clip)->Volume(), 0.6f);

    // Changed elsewhere (the settings window): the next showing follows.
    root->SetActive(false);
    // The button is hidden while the switch changes behind its back. It must read the manager
    // again when shown instead of trusting the status it last displayed.
    Manager().SetMuteMusic(true);
    root->SetActive(true);
    EXPECT_FALSE(button->Status());
    EXPECT_EQ(image->GetSprite(), off);
}

TEST_F(GameAudioTest, VibrationIsAllowedOnAFirstStartAndTheSwitchIsStoredAndHonoured) {
    EXPECT_TRUE(VibrationUtility::Enabled());
    VibrationUtility::SetEnabled(false);
    // Without dropping the cache the next query could be answered from memory and would say
    // nothing about the store.
    VibrationUtility::ResetCache();
    EXPECT_FALSE(VibrationUtility::Enabled()) << "read back from the store";
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(store->GetInt(VibrationUtility::PREFS_KEY, -1), 0);
    LogCapture log;
    VibrationUtility::Vibrate();
    // Has to be checked before vibration is switched on again, since the same capture collects the
    // line expected at the end.
    EXPECT_FALSE(log.Contains("DEVICE: vibrate"));
    VibrationUtility::SetEnabled(true);
    VibrationUtility::Vibrate();  // no motor on a test machine: the device says so
    EXPECT_TRUE(log.Contains("DEVICE: vibrate"));
}

}  // namespace
