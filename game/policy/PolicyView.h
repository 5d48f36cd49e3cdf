#pragma once
// The consent screen's states: loading (a turning spinner over the empty window), the policy
// window (the document, a tick box, and an OK button shown only while the box is ticked), the
// error window (a try-again button), and done (the cover fades the screen out, then the
// acceptance runs, once). A requested state is shown on the next frame.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/ui/UI.h"
#include "game/localization/LoomTextSource.h"
#include "game/policy/PolicyWindow.h"

namespace PolicyPopup {

enum class PolicyViewOrientation { Landscape = 0, Portrait = 1 };

class PolicyView : public eng::Component {
public:
    enum class State { None = 0, Loading = 1, Error = 2, Loaded = 3, Done = 4 };

    eng::Ref<eng::Node> mainCanvas;
    // A full-screen cover that fades the screen in after Init and out after OK.
    eng::Ref<eng::Image> overlayImage;
    float transitionsDuration = 0.4f;
    eng::Ref<eng::Image> loadingImage;
    // The spinner's turn per frame, in degrees.
    float loadingDeltaRotation = -4.0f;
    eng::Ref<PolicyWindow> windowLandscape, errorLandscape, windowPortrait, errorPortrait;
    std::vector<PolicyViewStyle> styles;

    // The player pressed the try-again button.
    std::function<void()> OnUserRetriesLoading;
    // The fade after OK is over (runs once).
    std::function<void()> OnUserAcceptsPolicy;

    eng::Color overlayColorTransparent, overlayColorOpaque;
    // The pair chosen for the orientation.
    eng::Ref<PolicyWindow> window, errorWindow;

    void Init(PolicyViewOrientation orientation, const PolicyViewStyle& style,
              LoomTools::LoomTextSource* textSource);
    void StartLoading() { Request(State::Loading); }
    // The document's header and body; either empty shows the error window.
    void EndLoading(const std::string& header, const std::string& main);

    bool IsChecked() const { return checked_; }
    void SetIsChecked(bool on);
    State CurrentState() const { return current_; }
    HypertextContainer* HrefContainer();

protected:
    void Update() override;

private:
    void Request(State s);
    void Show(State s);
    State current_ = State::None;
    std::optional<State> next_;
    bool checked_ = false;
    bool acceptedRun_ = false;
    eng::ScopedConnection agreeClick_, okClick_, retryClick_;
};

}  // namespace PolicyPopup
