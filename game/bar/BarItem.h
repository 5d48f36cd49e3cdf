#pragma once
// One card of the bar: a button with the item's picture, a locked or unlocked look switched by
// the animator's "Locked" flag, an unlock pad with the price, and a check box with its tick for
// the glass or sticker in use. The bar sets what it shows and what a click does; the card knows
// nothing of units or prices. Cards are pooled and shown many times, so the lock look is applied
// again one frame after every activation (an inactive card's animator takes no flags).
#include <functional>
#include <memory>

#include "engine/core/Core.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"

class BarItem : public eng::Component {
public:
    static constexpr const char* ANIMATOR_FLAG_LOCKED = "Locked";

    // The card's button; BindButton sets it and makes its click run OnClick.
    eng::Ref<eng::Button> button;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::Image> mainImage;
    eng::Ref<eng::Image> unlockButtonImage;
    eng::Ref<eng::Text> unlockPriceText;
    // Both may be absent.
    eng::Ref<eng::Node> checkBox;
    eng::Ref<eng::Node> checkBoxFilled;
    std::function<void()> OnClickCallback;

    void BindButton(eng::Button* b);
    void SetItemSprite(std::shared_ptr<eng::Sprite> sprite);
    void SetUnlockButtonSprite(std::shared_ptr<eng::Sprite> sprite);
    // The colour of the price text's shadow.
    void SetTextShadowColor(eng::Color color);
    void SetItemPrice(int price);
    // Whether the card takes clicks.
    void SetIsActive(bool active);
    void SetIsLocked(bool locked);
    bool IsChecked() const;
    void SetIsChecked(bool checked);
    // Runs OnClickCallback if set (the button's click).
    void OnClick();

    // The lock state the look follows, and whether the card takes clicks now.
    bool PendingLocked() const { return pendingLocked_; }
    bool IsActive() const;

protected:
    void OnEnable() override;

private:
    eng::Routine ApplyLockNextFrame();
    eng::Shadow* PriceShadow();

    bool pendingLocked_ = false;
    bool shadowLookedUp_ = false;
    eng::Ref<eng::Shadow> shadow_;
};
