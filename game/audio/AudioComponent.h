#pragma once
// One sound or piece of music as a scene describes it: which clips, how loud, whether it loops.
// Its owner calls Execute (again every frame to modulate a playing piece of music: a playing
// piece is only adjusted, never restarted) or Stop. Everything goes through the AudioManager.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/ui/Widgets.h"

enum class AudioType { Sound = 0, Music = 1 };

class AudioComponent : public eng::Component {
public:
    // Sound: a one-shot effect. Music: a playing source that can loop and be adjusted.
    AudioType type = AudioType::Sound;
    eng::AudioClipPtr clip;
    // Alternatives; each play picks one of clip and these at random.
    std::vector<eng::AudioClipPtr> altClips;
    // Requested volume, used clamped to 0..1.
    float volume = 0;
    // Play on the component's first frame.
    bool executeOnStart = false;
    // Music only.
    bool loop = false;
    float pitch = 1;
    // Stop every other playing music first.
    bool stopOtherMusic = false;
    // This music follows the sounds switch instead of the music switch.
    bool muteWithSounds = false;
    // Buttons whose click plays this component (wired on its first frame).
    std::vector<eng::Ref<eng::Button>> onClickAttachment;

    // The clip picked for the current play.
    const eng::AudioClipPtr& ReferenceClip() const { return referenceClip_; }
    // clip followed by altClips, without repeats and without empty entries.
    std::vector<eng::AudioClipPtr> AllClips() const;

    // DefineReferenceClip, then ExecuteReferenceClip. A component without clips does nothing
    // (with one log line).
    void Execute();
    // Stops the music that plays any of this component's clips (one-shots ring on).
    void Stop();
    // Picks ReferenceClip uniformly from AllClips.
    void DefineReferenceClip();
    // Plays ReferenceClip as a sound or as music, stopping other music first if asked.
    void ExecuteReferenceClip();

protected:
    void Start() override;

private:
    bool HasClips();
    eng::AudioClipPtr referenceClip_;
    bool reportedEmpty_ = false;
};

// Plays a sound that a definition may leave unset.
inline void PlaySound(const eng::Ref<AudioComponent>& sound) {
    if (AudioComponent* a = sound.Get()) a->Execute();
}
