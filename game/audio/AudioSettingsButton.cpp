/*
 * Shows one of the manager's mute switches as an on or off look. A click writes the opposite
 * value, then Sync reads it back, so the look follows the manager and not a guess.
 */
#include "game/audio/AudioSettingsButton.h"

#include "game/audio/AudioManager.h"

void AudioSettingsButton::SetStatus(bool on) {
    if (eng::Image* image = targetImage.Get()) image->SetSprite(on ? spriteOn : spriteOff);
    if (eng::Node* n = labelOn.Get()) n->SetActive(on);
    if (eng::Node* n = labelOff.Get()) n->SetActive(!on);
    _status = on;
}

void AudioSettingsButton::Sync() {
    AudioManager* manager = AudioManager::Instance();
    if (!manager) return;
    // Muted true means status false, hence the negation.
    SetStatus(audioType == AudioType::Sound ? !manager->MuteSounds() : !manager->MuteMusic());
}

void AudioSettingsButton::OnClick() {
    AudioManager* manager = AudioManager::Instance();
    if (!manager) return;
    if (audioType == AudioType::Sound)
        manager->SetMuteSounds(!manager->MuteSounds());
    else
        manager->SetMuteMusic(!manager->MuteMusic());
    Sync();
}
