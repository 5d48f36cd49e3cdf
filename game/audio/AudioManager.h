#pragma once
// The one place the game's sounds and music go through. It owns a source for all one-shot
// sounds and a pool of music sources (children named "Auto_AudioSource"), applies the two player
// switches (sounds off, music off, both stored), and remembers the volume each piece of music
// was asked for, so turning a switch back on restores it. A muted piece of music plays on at
// volume 0; sounds played while muted play at volume 0.
//
// One manager per game, kept across scene loads: a copy that arrives with a reloaded scene
// removes itself and the first one stays.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

class AudioManager : public eng::Component {
public:
    static constexpr const char* MUTE_SOUNDS_KEY = "Mute_Sounds";
    static constexpr const char* MUTE_MUSIC_KEY = "Mute_Music";

    // The manager in the loaded scenes, or a new "Auto_AudioManager" (null only without an engine).
    static AudioManager* Instance();

    // Sources for music, grown on demand and never shrunk. A source marked with
    // BypassListenerEffects follows the sounds switch instead of the music switch.
    std::vector<eng::Ref<eng::AudioSource>> musicSources;
    // The source of every one-shot sound, made on first use.
    eng::Ref<eng::AudioSource> soundsSource;
    // The volume (0..1) last asked for each clip a music source holds, by clip id.
    std::unordered_map<uint64_t, float> volumeCache;

    // Plays a clip once at volume01 (0 while sounds are off), over whatever already rings.
    void PlaySound(const eng::AudioClipPtr& clip, float volume01);
    // Plays a clip as music, or only adjusts it when a source already plays it.
    void PlayMusic(const eng::AudioClipPtr& clip, float volume01, bool isLoop, float pitch,
                   bool mustBeMutedLikeSound);
    // Stops the playing music whose clip is in the list.
    void StopMusic(const std::vector<eng::AudioClipPtr>& clips);
    // Stops the playing music whose clip is not in the list.
    void StopAllMusic(const std::vector<eng::AudioClipPtr>& exceptClips = {});
    // Ends every one-shot sound.
    void StopSounds();

    // The switches, read once from the store and cached; writing applies and stores them.
    bool MuteSounds();
    void SetMuteSounds(bool mute);
    bool MuteMusic();
    void SetMuteMusic(bool mute);

protected:
    void Awake() override;

private:
    eng::AudioSource* NewSource();
    eng::AudioSource* SoundsSource();
    float CachedVolume(const eng::AudioClipPtr& clip) const;
    std::optional<bool> muteSounds_, muteMusic_;
};
