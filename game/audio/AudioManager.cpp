/*
 * Turns play, stop and mute requests into calls on a pool of sources. PlayMusic looks for its
 * source by clip and records the requested volume in volumeCache before a mute lowers it to 0; the
 * two mute setters read that cache to bring the volume back. A source's BypassListenerEffects flag
 * doubles as the mark of which switch rules it, so PlayMusic sets it on every play or adjustment.
 * The switches are loaded from the store on first read and kept in memory after that.
 */
#include "game/audio/AudioManager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "game/foundation/SceneNodeExtensions.h"
#include "game/foundation/StoredPrefsUtility.h"

namespace {

// NaN is caught first because std::clamp works by comparing, comparisons with NaN are false, and
// it would come out unchanged. 1.7 gives 1, -0.2 gives 0.
float Clamp01(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

bool Holds(const std::vector<eng::AudioClipPtr>& clips, const eng::AudioClipPtr& clip) {
    return clip && std::find(clips.begin(), clips.end(), clip) != clips.end();
}

}  // namespace

AudioManager* AudioManager::Instance() {
    static eng::InstanceLookup<AudioManager> lookup;
    if (auto* found = lookup.Get()) return found;
    eng::Engine* engine = eng::Engine::Current();
    if (!engine) return nullptr;
    return engine->CreateNode("Auto_AudioManager")->AddComponent<AudioManager>();
}

void AudioManager::Awake() {
    // Last: a copy is destroyed inside this call.
    SceneNodeExtensions::KeepAcrossSceneLoads(GetNode(), true);
}

eng::AudioSource* AudioManager::NewSource() {
    return node().CreateChild("Auto_AudioSource")->AddComponent<eng::AudioSource>();
}

eng::AudioSource* AudioManager::SoundsSource() {
    if (!soundsSource) soundsSource = NewSource();
    return soundsSource.Get();
}

float AudioManager::CachedVolume(const eng::AudioClipPtr& clip) const {
    if (!clip) return 0;
    auto it = volumeCache.find(clip->Id());
    return it == volumeCache.end() ? 0.0f : it->second;
}

void AudioManager::PlaySound(const eng::AudioClipPtr& clip, float volume01) {
    if (!clip) return;
    SoundsSource()->PlayOneShot(clip, MuteSounds() ? 0.0f : Clamp01(volume01));
}

void AudioManager::PlayMusic(const eng::AudioClipPtr& clip, float volume01, bool isLoop, float pitch,
                             bool mustBeMutedLikeSound) {
    if (!clip) {
        eng::Log::Warning("AUDIO: music without a clip is not played.");
        return;
    }
    float v = Clamp01(volume01);
    // Cached before the mute check: a request for 0.8 while muted stores 0.8 and plays at 0, and
    // lifting the mute finds the 0.8.
    volumeCache[clip->Id()] = v;
    if (mustBeMutedLikeSound ? MuteSounds() : MuteMusic()) v = 0;
    auto apply = [&](eng::AudioSource* s) {
        s->SetVolume(v);
        s->SetBypassListenerEffects(mustBeMutedLikeSound);
        s->SetLoop(isLoop);
        s->SetPitch(pitch);
    };
    // A source that already holds the clip is reused, which lets callers repeat this every frame;
    // it is started again only if it had stopped.
    for (auto& ref : musicSources) {
        eng::AudioSource* s = ref.Get();
        if (s && s->Clip() == clip) {
            apply(s);
            if (!s->IsPlaying()) s->Play();
            return;
        }
    }
    // Otherwise an idle source gives up its old clip. With two sources both playing, none is idle
    // and a third is made.
    eng::AudioSource* source = nullptr;
    for (auto& ref : musicSources) {
        if (eng::AudioSource* s = ref.Get(); s && !s->IsPlaying()) {
            source = s;
            break;
        }
    }
    if (!source) {
        source = NewSource();
        musicSources.emplace_back(source);
    }
    // The clip must be on the source before the pruning below, or the entry just written for it
    // would be erased.
    source->SetClip(clip);
    apply(source);
    source->Play();
    // Every scene load brings clips of its own (a clip lives while something holds it), so a
    // volume kept for each clip ever played would grow with each visit to a screen. Only the
    // clips the sources hold are ever looked up again.
    std::erase_if(volumeCache, [this](const auto& entry) {
        return std::none_of(musicSources.begin(), musicSources.end(),
                            [&](const eng::Ref<eng::AudioSource>& ref) {
                                eng::AudioSource* s = ref.Get();
                                return s && s->Clip() && s->Clip()->Id() == entry.first;
                            });
    });
}

void AudioManager::StopMusic(const std::vector<eng::AudioClipPtr>& clips) {
    for (auto& ref : musicSources)
        if (eng::AudioSource* s = ref.Get(); s && s->IsPlaying() && Holds(clips, s->Clip())) s->Stop();
}

void AudioManager::StopAllMusic(const std::vector<eng::AudioClipPtr>& exceptClips) {
    for (auto& ref : musicSources)
        if (eng::AudioSource* s = ref.Get(); s && s->IsPlaying() && !Holds(exceptClips, s->Clip())) s->Stop();
}

void AudioManager::StopSounds() {
    if (eng::AudioSource* s = soundsSource.Get()) s->Stop();
}

// The optional tells a switch not read yet from one read as false, so the store is asked once.
bool AudioManager::MuteSounds() {
    if (!muteSounds_) muteSounds_ = StoredPrefsUtility::Get<bool>(MUTE_SOUNDS_KEY, false);
    return *muteSounds_;
}

bool AudioManager::MuteMusic() {
    if (!muteMusic_) muteMusic_ = StoredPrefsUtility::Get<bool>(MUTE_MUSIC_KEY, false);
    return *muteMusic_;
}

// Muting ends the one-shots for good, while marked music keeps its source at volume 0 and gets its
// cached volume back later.
void AudioManager::SetMuteSounds(bool mute) {
    if (mute) StopSounds();
    for (auto& ref : musicSources)
        if (eng::AudioSource* s = ref.Get(); s && s->BypassListenerEffects())
            s->SetVolume(mute ? 0.0f : CachedVolume(s->Clip()));
    muteSounds_ = mute;
    StoredPrefsUtility::Set<bool>(MUTE_SOUNDS_KEY, mute);
}

void AudioManager::SetMuteMusic(bool mute) {
    for (auto& ref : musicSources)
        if (eng::AudioSource* s = ref.Get(); s && !s->BypassListenerEffects())
            s->SetVolume(mute ? 0.0f : CachedVolume(s->Clip()));
    StoredPrefsUtility::Set<bool>(MUTE_MUSIC_KEY, mute);
    muteMusic_ = mute;
}
