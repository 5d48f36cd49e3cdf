#include "game/audio/AudioComponent.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Random.h"
#include "game/audio/AudioManager.h"

std::vector<eng::AudioClipPtr> AudioComponent::AllClips() const {
    std::vector<eng::AudioClipPtr> all;
    auto add = [&](const eng::AudioClipPtr& c) {
        if (c && std::find(all.begin(), all.end(), c) == all.end()) all.push_back(c);
    };
    add(clip);
    for (const auto& c : altClips) add(c);
    return all;
}

bool AudioComponent::HasClips() {
    if (clip || std::any_of(altClips.begin(), altClips.end(), [](const auto& c) { return c != nullptr; }))
        return true;
    // Said once: music is executed every frame, and one line is enough to find the scene's slip.
    if (!reportedEmpty_) eng::Log::Warning("AUDIO: \"{}\" has no clip to play.", node().Name());
    reportedEmpty_ = true;
    return false;
}

void AudioComponent::Start() {
    if (executeOnStart) Execute();
    for (auto& ref : onClickAttachment)
        if (eng::Button* b = ref.Get()) b->OnClick.Connect(this, [this] { Execute(); });
}

void AudioComponent::Execute() {
    if (!HasClips()) return;
    DefineReferenceClip();
    ExecuteReferenceClip();
}

void AudioComponent::DefineReferenceClip() {
    // The usual single clip needs no list: music is executed every frame while it is modulated.
    if (clip && altClips.empty()) {
        referenceClip_ = clip;
        return;
    }
    std::vector<eng::AudioClipPtr> all = AllClips();
    if (all.empty()) {
        HasClips();
        referenceClip_.reset();
        return;
    }
    // Which of the alternatives rings is a look, not gameplay: the free random stream.
    referenceClip_ = all[size_t(eng::Random::Looks().RangeInt(0, int(all.size())))];
}

void AudioComponent::ExecuteReferenceClip() {
    if (!referenceClip_) return;
    AudioManager* manager = AudioManager::Instance();
    if (!manager) return;
    if (stopOtherMusic) manager->StopAllMusic(AllClips());
    if (type == AudioType::Sound)
        manager->PlaySound(referenceClip_, volume);
    else
        manager->PlayMusic(referenceClip_, volume, loop, pitch, muteWithSounds);
}

void AudioComponent::Stop() {
    if (AudioManager* manager = AudioManager::Instance()) manager->StopMusic(AllClips());
}
