#pragma once
// An on/off button for one of the two audio switches. Every time it is shown it syncs with the
// audio manager, so it follows changes made elsewhere (the settings window); a click flips the
// switch and syncs again.
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Node.h"
#include "engine/core/Object.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Image.h"
#include "game/audio/AudioComponent.h"

class AudioSettingsButton : public eng::Component {
public:
    // Sound: the sounds switch; Music: the music switch.
    AudioType audioType = AudioType::Sound;
    eng::Ref<eng::Image> targetImage;
    std::shared_ptr<eng::Sprite> spriteOn, spriteOff;
    // One of them is shown.
    eng::Ref<eng::Node> labelOn, labelOff;

    // True when the sound kind is audible (its switch is not muted).
    bool Status() const { return _status; }
    // Shows the on or the off look and keeps the value.
    void SetStatus(bool on);
    // The button's click (bound in the scene): flips the matching switch, then syncs.
    void OnClick();

protected:
    void OnEnable() override { Sync(); }

private:
    void Sync();
    bool _status = false;
};
