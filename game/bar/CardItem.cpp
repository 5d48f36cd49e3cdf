/*
 * Runs the turn of a two-sided card as a tween sequence: shrink in x, swap the side, grow back,
 * notify. AnimateFlip and Show both kill a running sequence first, so one turn at most drives the
 * scale.
 */
#include "game/bar/CardItem.h"

eng::Image* CardItem::BaseImage() {
    if (!baseLookedUp_) {
        baseLookedUp_ = true;
        baseImage_ = GetComponent<eng::Image>();
    }
    return baseImage_.Get();
}

void CardItem::SetIsRevealed(bool revealed) {
    isRevealed_ = revealed;
    if (eng::Image* inner = cardImage.Get()) inner->node().SetActive(revealed);
}

void CardItem::Flip() {
    if (!CanFlip) return;
    CanFlip = false;
    AnimateFlip();
    if (OnFlip) OnFlip();
}

void CardItem::AnimateFlip() {
    if (!isRevealed_) isRevealing_ = true;
    flip_.Kill();
    eng::Node* n = &node();
    const float half = FLIP_TIME / 2;
    // Each half takes 0.125 s of the 0.25 s. The side is swapped at x scale 0, when the card has
    // no width.
    flip_ = eng::Sequence::Create(this)
                .Append(eng::Tween::ScaleX(n, 0, half).SetEase(eng::Ease::Linear))
                .AppendCallback([this] {
                    const bool faceWasUp = isRevealed_;
                    if (eng::Image* base = BaseImage()) base->SetSprite(faceWasUp ? backSprite : faceSprite);
                    SetIsRevealed(!faceWasUp);
                })
                .Append(eng::Tween::ScaleX(n, 1, half).SetEase(eng::Ease::Linear))
                .AppendCallback([this] {
                    // Cleared before the notifications, so a listener that asks IsRevealing hears
                    // false.
                    isRevealing_ = false;
                    if (isRevealed_) {
                        if (OnFlippedFace) OnFlippedFace();
                    } else if (OnFlippedBack) {
                        OnFlippedBack();
                    }
                });
}

void CardItem::Show(bool face) {
    flip_.Kill();
    isRevealing_ = false;
    // A killed turn can leave x anywhere from 0 to 1; y is kept.
    node().SetLocalScale({1, node().LocalScale().y});
    if (eng::Image* base = BaseImage()) base->SetSprite(face ? faceSprite : backSprite);
    SetIsRevealed(face);
}

void CardItem::ShowFace() {
    Show(true);
}

void CardItem::ShowBack() {
    Show(false);
}
