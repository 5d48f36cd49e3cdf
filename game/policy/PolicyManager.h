#pragma once
// The consent screen's manager. A player who accepted the privacy policy before passes on to the
// next screen in the first frame. Otherwise it loads the policy document for the player's
// language and shows it; after 10 s without an answer, or on a failure, the error window offers
// to try again (an answer that arrives meanwhile is shown on the retry without loading again).
// Ticking the box and pressing OK fades the screen out, stores the acceptance, tells analytics
// and moves on.
#include <vector>

#include "engine/core/Core.h"
#include "game/localization/LoomTextSource.h"
#include "game/policy/DocLoader.h"
#include "game/policy/PolicySettings.h"
#include "game/policy/PolicyView.h"
#include "game/screens/ScreenManager.h"

namespace PolicyPopup {

class PolicyManager : public ScreenManager {
public:
    static constexpr const char* PREFS_KEY = "PrivacyPolicyAccepted";
    static constexpr float LOADING_TIME_OUT = 10.0f;

    eng::Ref<DocLoader> docLoader;
    eng::Ref<LoomTools::LoomTextSource> textSource;
    eng::Ref<PolicyView> view;
    PolicyViewOrientation viewOrientation = PolicyViewOrientation::Portrait;
    int accountIndex = 0;
    std::vector<AccountData> accountDatas;
    // Seconds since the current download started.
    float docLoadingTimer = 0;

    // Read once from the store and kept; setting it stores it.
    bool IsPolicyAccepted();
    void SetIsPolicyAccepted(bool accepted);

    // Moves on when the policy was accepted; returns whether it was.
    bool TryLoadNextScene();
    // The player accepted: stored, told to analytics, and on to the next screen (once).
    void AcceptPolicy();
    // The document address for the current language (none: no address is set).
    std::optional<std::string> DocumentUrl();

protected:
    void Start() override;
    // Counts the download's time; the back key is not watched on this screen.
    void Update() override;
    void LateUpdate() override {}

private:
    eng::Routine Run();
    std::optional<bool> accepted_;
    bool acceptRan_ = false;
    bool retry_ = false;
};

}  // namespace PolicyPopup
