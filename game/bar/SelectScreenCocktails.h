#pragma once
// The cocktail carousel on the start screen's selection page: one cocktail at a time between its
// neighbours, a position/count counter, the cocktail's label laid on, and one main button by the
// cocktail's class: drink it (free), unlock it for coins, or unlock it with a rewarded video.
// Choosing a cocktail stores it at "LastSelectedCocktail" and filters the bar's ingredients and
// stickers for it; the switch to the play screen is the start screen's.
//
// The three main buttons share one resting place, recorded when the page is prepared: the new
// button slides in from 100 to the right of it while it fades in. A step that comes inside the
// 0.1 s pause of the previous one replaces it, so the buttons always come to rest there.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widgets.h"
#include "game/content/CocktailData.h"

class AudioComponent;
class LabelFill;

class SelectScreenCocktails : public eng::Component {
public:
    static constexpr int CounterMin = 0;
    // Cocktails offered, and offered once the daily extra cocktail is in force.
    static constexpr int COUNTER_MAX_DEFAULT = 24;
    static constexpr int COUNTER_MAX_EXTRA = 25;
    // The pause between the old main button fading out and the new one coming in.
    static constexpr float MAIN_BUTTON_DELAY = 0.1f;

    // The rewarded-video offers the carousel asks for.
    enum class VideoOffer { NotEnoughCoins, UnlockVideo };
    // Shows a rewarded-video offer; `onSuccess` runs once the video was watched. Set by the scene
    // (the advertising's offers); while unset, the offer is only named in a toast.
    std::function<void(VideoOffer offer, const std::vector<std::string>& values,
                       std::function<void()> onSuccess)>
        offerRewardedVideo;

    eng::Ref<eng::Text> counterText;
    eng::Ref<eng::Button> prevButton, nextButton;
    eng::Ref<eng::Button> mainButtonDrink, mainButtonUnlockForCoins, mainButtonUnlockForADS;
    eng::Ref<eng::Text> coinsPriceText;
    // Holds the three pictures and slides.
    eng::Ref<eng::RectTransform> root;
    eng::Ref<eng::Image> previousCocktail, currentCocktail, nextCocktail;
    // Label templates (inactive), by a cocktail's labelIndex; they sit where a label goes over
    // the current picture.
    std::vector<eng::Ref<LabelFill>> labelPresets;
    // Builds a copy of a template under the given parent (the engine copies no nodes).
    std::function<LabelFill*(eng::Node* parent, LabelFill* preset)> makeLabel;
    eng::Ref<AudioComponent> unlockCocktailSound;

    float cocktailSwitchTime = 0.3f;
    float labelFillTime = 0.25f;
    // How far the carousel slides for one step (worked out when the page is prepared).
    float rootStepX = 0;
    eng::Ref<eng::Button> currentMainButton;

    // The index in the cocktail catalog of the cocktail shown.
    int Counter() const { return m_counter; }
    // Shows the cocktail at `value` (kept within the offered range): its pictures are made ready,
    // its unlock is watched, and the counter reads value + 1 "/" CounterMax.
    void SetCounter(int value);
    int CounterMax() const { return counterMax_; }
    // Never more than the catalog holds.
    void SetCounterMax(int value);
    CocktailData::Unit* CurrentCocktailData() const { return currentUnit_; }

    // Button actions.
    void PreviousCocktail();
    void NextCocktail();
    // Chooses the shown cocktail; false (nothing stored) for a locked one.
    bool Select();
    void UnlockByCoins();
    void UnlockByAds();

    // The selection page's animation steps.
    void AnimationPrepare();
    void AnimationGo();
    void AnimationVanish();

    // Swaps the main button for the shown cocktail's class.
    void ChangeMainButton();
    void MainButtonReset(eng::Button* button, bool needOffset);
    // Lays the shown cocktail's label on (none for a negative or unknown label index).
    void AddLabel();

    // The button for a cocktail class.
    eng::Button* MainButtonFor(CocktailData::Class c) const;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void Step(int direction);
    void UpdateArrows();
    void UpdateCounterText();
    void RegisterExtraDrink();
    void RecordButtonRests();
    eng::Vec2 RestOf(eng::Button* button);
    static void SetTouchable(eng::Button* button, bool on);
    static std::vector<eng::Graphic*> GraphicsOf(eng::Button* button);
    void AfterSlide(int direction);
    void Unlock(int index, const char* how);

    int m_counter = 0;
    int counterMax_ = COUNTER_MAX_DEFAULT;
    CocktailData::Unit* currentUnit_ = nullptr;
    eng::ScopedConnection onSetFree_;
    eng::Tween slide_;
    int slideDirection_ = 0;
    eng::Tween pendingButton_;
    std::map<const eng::Button*, eng::Vec2> buttonRests_;
    bool extraDrinkRegistered_ = false;
    bool destroyed_ = false;
};
