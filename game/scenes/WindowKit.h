#pragma once
// Builds the game's windows on a canvas: the dimmed question windows, a growing notice, a
// scrolling list, the toast and the error view. The play screen and the windows sandbox build
// them through the same code.
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "game/ads/offers/RewardedAds.h"
#include "game/progress/view/QuestView.h"
#include "game/screens/CustomToast.h"
#include "game/screens/ErrorView.h"
#include "game/screens/MiscPopup.h"
#include "game/screens/PopupAnimation.h"
#include "game/screens/PopupView.h"
#include "game/screens/RateApp.h"

class AudioComponent;
class PopupDailyReward;
class SettingsManager;

namespace WindowKit {

// A rectangle stretched over its parent.
eng::RectTransform* Stretch(eng::Node* n);
// The part of a screen above the banner ad, stretched over `screen` but for the banner's height
// (which the advertising controller reports as it changes), for the screen's bottom row.
eng::Node* AboveBannerArea(eng::Node* screen);
// The layer that holds a screen's windows, over everything else on the canvas.
eng::Node* PopupLayer(eng::Node* canvas, const char* name = "Popups");
// A window of the layer is open: one of its windows (or their dimmers) is on screen, showing,
// standing or still hiding. False without a layer.
bool AnyWindowOpen(const eng::Node* layer);

struct QuestionDef {
    std::string name;        // the window's node name
    std::string titleKey;    // header text key
    std::string messageKey;  // message text key
    std::vector<std::string> replaceCodes;
    std::string yesKey = "button_yes";
    std::string noKey = "button_no";
    // The back key presses "no" (the answer the player gives by leaving).
    bool backIsNo = true;
};

// A dimmed question window that rises into place: a PopupTombstone with a PopupYesNo.
PopupYesNo* QuestionWindow(eng::Node* layer, const QuestionDef& def);
// The four unlock confirmations and the MiscPopup that asks them, under `layer`.
MiscPopup* UnlockConfirmations(eng::Node* layer);
// The three rewarded-video questions and the RewardedAds that asks them, under `layer`.
RewardedAds* RewardedOffers(eng::Node* layer);
// The rate-the-app question and its RateApp, with the store pages of the game.
RateApp* RatePrompt(eng::Node* layer, float startDelaySec, float laterDelaySec);
// A notice that grows from nothing; its one button can be pressed only while it stands still.
PopupDelayedButtons* NoticeWindow(eng::Node* layer, const std::string& name, const std::string& titleKey,
                                  const std::string& messageKey);
// The settings window (music, sounds, the camera backdrop) and its manager, hidden.
SettingsManager* SettingsWindow(eng::Node* layer);
// A list whose rows grow in group after group once a fill has swept the window; the rows of
// `emptyGroup` (an index, or -1) are left inactive.
PopupScroll* ListWindow(eng::Node* layer, const std::string& name, const std::string& titleKey,
                        const std::vector<std::vector<std::string>>& rowKeys, int emptyGroup);
// The daily-reward window: one tile per day with its reward's picture, the day and a check mark,
// a collect and a close button (the back key closes).
PopupDailyReward* DailyRewardWindow(eng::Node* layer);
// A round button with an icon, as the screens' corner buttons are.
eng::Button* RoundButton(eng::Node* parent, const std::string& name, const char* art, const char* icon,
                         float size);
// The coin counter of the start and play screens under `root`: a panel that slides in, the coin
// with a glint crossing it (masked to the coin), the balance and the add-money button.
struct CoinCounter {
    eng::RectTransform* panel = nullptr;
    eng::Image* coin = nullptr;
    eng::RectTransform* glintStart = nullptr;
    eng::RectTransform* glintEnd = nullptr;
    eng::RectTransform* glint = nullptr;
    eng::Text* balance = nullptr;
    eng::Button* addMoney = nullptr;
};
CoinCounter CoinPanel(eng::Node* root);
// Hands a counter to the tweens of its screen, which slide the panel in and sweep the glint.
template <class Tweens>
void GiveCounterTo(Tweens& tweens, const CoinCounter& c) {
    tweens.currencyImage = c.panel;
    tweens.coinImage = c.coin;
    tweens.coinBlickStart = c.glintStart;
    tweens.coinBlickEnd = c.glintEnd;
    tweens.coinBlickImage = c.glint;
    tweens.addMoneyButton = c.addMoney;
}
// A wide button with a localized label.
eng::Button* WideButton(eng::Node* parent, const std::string& name, const char* art, eng::Vec2 anchor,
                        eng::Vec2 size, eng::Vec2 pos, const std::string& key);
// The quest panel with one row per quest slot, and its QuestView (on a node of its own under
// `layer`, which stays active while the panel is closed). The badge is wired by QuestBadge.
QuestView* QuestWindow(eng::Node* layer, int slots);
// One quest row under `under`, empty; the panel's rows and their switch snapshots are made by it.
QuestView::SingleQuestView QuestRow(eng::Node* under);
// The badge at the top right of a button, counting what the quest view reports; hidden at 0.
void QuestBadge(QuestView* view, eng::Node* button);
// The toast near the bottom of the screen.
CustomToast* Toast(eng::Node* canvas);
// The error view, hidden, over the whole screen.
ErrorView* ErrorPanel(eng::Node* canvas);
// A label on `n`; with a key, its text is localized.
eng::Text* Label(eng::Node* n, float size, eng::Color color, eng::TextAnchor align, bool bold,
                 const std::string& key = {});
// A window's message label, centred at `y` (its text comes from the view when no key is given).
eng::Text* Message(eng::Node* window, eng::Vec2 size, float y, const std::string& key = {});
// A framed, dimmed window that rises into place, with its sounds and a plain PopupView (inactive);
// the caller fills it and wires its buttons.
PopupView* FramedWindow(eng::Node* layer, const std::string& name, eng::Vec2 size,
                        const std::string& titleKey);
// A sound component under `parent`.
AudioComponent* Sound(eng::Node* parent, const char* name, const char* clip, float volume);

}  // namespace WindowKit
