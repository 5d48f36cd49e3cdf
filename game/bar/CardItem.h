#pragma once
// A two-sided card that turns over with a squash: its node is scaled to nothing in x, the side
// swaps, and it grows back, FLIP_TIME in all. The memory minigames lay these out; a player's
// flip is accepted only while CanFlip, which each flip clears until the owner sets it again.
#include <functional>
#include <memory>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"

class CardItem : public eng::Component {
public:
    static constexpr float FLIP_TIME = 0.25f;

    std::shared_ptr<eng::Sprite> faceSprite, backSprite;
    // An inner picture shown only while the face is up (may be absent).
    eng::Ref<eng::Image> cardImage;
    bool CanFlip = true;

    std::function<void()> OnFlip, OnFlippedFace, OnFlippedBack;

    // The image on the card's own node, looked up once.
    eng::Image* BaseImage();
    bool IsRevealing() const { return isRevealing_; }
    bool IsRevealed() const { return isRevealed_; }
    // Also shows or hides cardImage.
    void SetIsRevealed(bool revealed);

    // The player's tap: ignored unless CanFlip; otherwise clears CanFlip, turns, raises OnFlip.
    void Flip();
    // Turns the card over (whoever asks), raising OnFlippedFace or OnFlippedBack at the end.
    void AnimateFlip();
    // Stop a running turn and lie face up or face down at once; no notification.
    void ShowFace();
    void ShowBack();

private:
    void Show(bool face);

    eng::Ref<eng::Image> baseImage_;
    bool baseLookedUp_ = false;
    bool isRevealing_ = false;
    bool isRevealed_ = false;
    eng::Sequence flip_;
};
