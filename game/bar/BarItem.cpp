/*
 * Applies the bar's settings to one card's widgets, skipping a widget that is absent. The lock
 * state takes two routes: SetIsLocked sets the animator at once on an active card and records
 * pendingLocked_ in either case, and OnEnable starts a routine that applies the recorded value a
 * frame later. A card set up while inactive therefore still gets its lock look.
 */
#include "game/bar/BarItem.h"

#include <string>

void BarItem::BindButton(eng::Button* b) {
    button = b;
    if (!b) return;
    // The click holds a Ref and not a bare pointer, so a click after the card is gone does
    // nothing.
    eng::Ref<BarItem> self(this);
    b->OnClick.Connect(this, [self] {
        if (BarItem* item = self.Get()) item->OnClick();
    });
}

void BarItem::OnEnable() {
    StartRoutine(ApplyLockNextFrame());
}

eng::Routine BarItem::ApplyLockNextFrame() {
    eng::WaitResult waited = co_await eng::WaitFrame();
    if (waited == eng::WaitResult::Cancelled) co_return;
    if (eng::Animator* a = animator.Get()) a->SetBool(ANIMATOR_FLAG_LOCKED, pendingLocked_);
}

void BarItem::SetItemSprite(std::shared_ptr<eng::Sprite> sprite) {
    if (eng::Image* i = mainImage.Get()) i->SetSprite(std::move(sprite));
}

void BarItem::SetUnlockButtonSprite(std::shared_ptr<eng::Sprite> sprite) {
    if (eng::Image* i = unlockButtonImage.Get()) i->SetSprite(std::move(sprite));
}

// Looked up once, even when there is no shadow: the flag, not the pointer, marks the search as
// done.
eng::Shadow* BarItem::PriceShadow() {
    if (!shadowLookedUp_) {
        shadowLookedUp_ = true;
        if (eng::Text* t = unlockPriceText.Get()) shadow_ = t->GetComponent<eng::Shadow>();
    }
    return shadow_.Get();
}

void BarItem::SetTextShadowColor(eng::Color color) {
    if (eng::Shadow* s = PriceShadow()) s->SetEffectColor(color);
}

void BarItem::SetItemPrice(int price) {
    if (eng::Text* t = unlockPriceText.Get()) t->SetText(std::to_string(price));
}

void BarItem::SetIsActive(bool active) {
    if (eng::Button* b = button.Get()) b->SetInteractable(active);
}

bool BarItem::IsActive() const {
    const eng::Button* b = button.Get();
    return b && b->Interactable();
}

void BarItem::SetIsLocked(bool locked) {
    if (eng::Node* box = checkBox.Get()) box->SetActive(!locked);
    if (node().ActiveInHierarchy())
        if (eng::Animator* a = animator.Get()) a->SetBool(ANIMATOR_FLAG_LOCKED, locked);
    pendingLocked_ = locked;
}

// Reads the tick's own flag, so the answer holds even while the card is hidden.
bool BarItem::IsChecked() const {
    const eng::Node* tick = checkBoxFilled.Get();
    return tick && tick->ActiveSelf();
}

void BarItem::SetIsChecked(bool checked) {
    if (eng::Node* tick = checkBoxFilled.Get()) tick->SetActive(checked);
}

void BarItem::OnClick() {
    if (OnClickCallback) OnClickCallback();
}
