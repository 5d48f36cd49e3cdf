// The rate prompt's gate, the toast and the unlock confirmations, on a hand-advanced clock.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Device.h"
#include "engine/platform/Input.h"
#include "engine/render/Render.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/foundation/StoredPrefsUtility.h"
#include "game/screens/CustomToast.h"
#include "game/screens/ErrorView.h"
#include "game/screens/MiscPopup.h"
#include "game/screens/RateApp.h"

namespace {

// Drives a rate prompt, a toast, purchase confirmations and an error panel through their public
// calls and button presses, then reads back node activity, alpha, texts and the log. The fixture
// owns one in-memory store for the whole test but can replace the engine, which is how a restart
// on saved data is played out. Helpers build hidden yes/no windows and a rate prompt wired to one.
// Showing and hiding take time, so most checks come after a short advance, while checks placed
// right after a call prove that the effect was immediate.
class WindowsTest : public ::testing::Test {
protected:
    WindowsTest() { Fresh(); }
    // The opener is global and may hold a lambda over a test's local variables, which are gone by
    // now. Clearing it keeps a later test from calling into them.
    ~WindowsTest() override { eng::Device::SetUrlOpener(nullptr); }

    // A new run on the same saved state (a restart).
    void Fresh() {
        // The old engine is torn down before the new one is made; assigning alone would have both
        // alive for a moment. On the first call the pointer is null and this does nothing. Node
        // and component pointers from before are dangling afterwards, but the store is untouched.
        engine.reset();
        eng::Input::Get().Reset();
        engine = std::make_unique<eng::Engine>();
        auto& r = engine->GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(1080, 1920);
        canvas = engine->CreateNode("Canvas");
        canvas->AddComponent<eng::Canvas>();
        canvas->AddComponent<eng::CanvasScaler>();
    }
    // The small margin absorbs rounding in the running sum. For 0.1 s at 0.05 the frames start at
    // 0 and 0.05, and the sum 0.1 then ends the loop instead of adding a third frame.
    void Advance(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-5f; t += dt) engine->Frame(dt);
    }

    eng::Node* Rect(eng::Node* parent, const char* name) {
        eng::Node* n = parent->CreateChild(name);
        n->AddComponent<eng::RectTransform>()->SetSizeDelta({300, 120});
        return n;
    }

    // A yes/no window as the scenes build it, hidden.
    PopupYesNo* Question(const char* name) {
        eng::Node* n = Rect(canvas, name);
        auto* anim = n->AddComponent<PopupWow>();
        auto* view = n->AddComponent<PopupYesNo>();
        view->animation = anim;
        view->btnYes = Rect(n, "Yes")->AddComponent<eng::Button>();
        view->btnNo = Rect(n, "No")->AddComponent<eng::Button>();
        // Hidden only after the animation and both buttons are wired, so the window is complete
        // when it is first shown.
        n->SetActive(false);
        return view;
    }

    // Both delays are in seconds. The {id} in the page address is replaced by applicationId when
    // the player says yes.
    RateApp* Rate(float startDelay, float laterDelay) {
        auto* rate = engine->CreateNode("Rate")->AddComponent<RateApp>();
        rate->popup = Question("Rate Window");
        rate->startDelaySec = startDelay;
        rate->laterDelaySec = laterDelay;
        rate->applicationId = "com.example.bar";
        rate->storePages = {{"default", "https://store.example/app?id={id}"}};
        return rate;
    }

    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    std::unique_ptr<eng::Engine> engine;
    eng::Node* canvas = nullptr;
    eng::LogCapture log;
};

TEST_F(WindowsTest, TheRateQuestionWaitsItsTurnAndEndsOnlyWhenTheStoreReallyOpened) {
    std::vector<std::string> opened;
    bool openerWorks = false;
    eng::Device::SetUrlOpener([&](const std::string& url) {
        opened.push_back(url);
        return openerWorks;
    });
    RateApp* rate = Rate(30, 60);
    eng::Ref<RateApp> ref(rate);
    Advance(0.1f);
    // Looks the window up through rate on each call instead of keeping a node pointer.
    auto window = [&] { return &rate->popup.Get()->node(); };

    rate->ShowPopup();
    Advance(0.5f);
    EXPECT_FALSE(window()->ActiveSelf()) << "not before the start delay";
    Advance(30);
    rate->ShowPopup();
    Advance(0.5f);
    ASSERT_TRUE(rate->IsAsking());
    EXPECT_TRUE(rate->popup.Get()->IsActive());

    // A second request while the question shows changes nothing.
    rate->ShowPopup();
    Advance(0.5f);
    EXPECT_TRUE(rate->popup.Get()->IsActive());

    // Later: the question goes, and comes back no sooner than the later delay.
    rate->popup.Get()->btnNo.Get()->Press();
    Advance(0.5f);
    EXPECT_FALSE(window()->ActiveSelf());
    rate->ShowPopup();
    EXPECT_FALSE(rate->IsAsking());
    Advance(60);
    rate->ShowPopup();
    Advance(0.5f);
    ASSERT_TRUE(rate->IsAsking());

    // Yes, but the store page did not open: that is a "later", not a "never again".
    rate->popup.Get()->btnYes.Get()->Press();
    // No frame runs between the press and this check, so the opener is called within the press
    // itself.
    ASSERT_EQ(opened, (std::vector<std::string>{"https://store.example/app?id=com.example.bar"}));
    EXPECT_TRUE(rate->IsActive());
    // The fallback is true, so a key that was never written also counts as still willing to ask.
    EXPECT_TRUE(StoredPrefsUtility::Get<bool>(RateApp::PREFS_KEY, true));
    EXPECT_TRUE(log.Contains("did not open"));
    Advance(60.5f);

    // The back key answers no.
    rate->ShowPopup();
    Advance(0.5f);
    ASSERT_TRUE(rate->IsAsking());
    // Press and release are both pushed before the next frame runs, and the window must still take
    // them as one answer.
    eng::Input::Get().PushBack(true);
    eng::Input::Get().PushBack(false);
    Advance(0.5f);
    EXPECT_FALSE(rate->IsAsking());
    EXPECT_FALSE(window()->ActiveSelf());
    Advance(60.5f);

    // Yes, and the page opened: never again, also after a restart.
    openerWorks = true;
    // The opener captured openerWorks by reference, so this time it reports success, and that
    // alone turns the same press into a final answer.
    rate->ShowPopup();
    Advance(0.5f);
    rate->popup.Get()->btnYes.Get()->Press();
    EXPECT_FALSE(rate->IsActive());
    EXPECT_FALSE(rate->Enabled());
    Fresh();
    // The old prompt died with its engine. With both delays at zero, only the saved answer can
    // keep the question away.
    rate = Rate(0, 0);
    Advance(1);
    rate->ShowPopup();
    Advance(0.5f);
    EXPECT_FALSE(rate->IsAsking());
    EXPECT_FALSE(rate->popup.Get()->node().ActiveSelf());
}

TEST_F(WindowsTest, AToastCutsTheOneShowingOffAndStartsFromTransparent) {
    eng::Node* n = Rect(canvas, "Toast");
    auto* toast = n->AddComponent<CustomToast>();
    toast->canvasGroup = n->AddComponent<eng::CanvasGroup>();
    toast->text = Rect(n, "Text")->AddComponent<eng::Text>();
    Advance(0.05f);
    auto alpha = [&] { return toast->canvasGroup.Get()->Alpha(); };
    EXPECT_EQ(alpha(), 0.0f);

    ToastMessage::ShowCustom("first");
    Advance(0.5f);
    EXPECT_NEAR(alpha(), 1, 1e-4);
    ToastMessage::ShowCustom("second");
    // Checked with no frame in between: the first toast was fully visible, so a leftover alpha
    // would show here as 1.
    EXPECT_EQ(alpha(), 0.0f) << "the new one starts from transparent at once";
    EXPECT_EQ(toast->text.Get()->GetText(), "second");
    // Timeline of the second one: 0.2 s in, 0.8 s shown, 0.2 s out (the default out-quad ease).
    struct Row {
        float advance, alpha;
    };
    // Halfway through the fade the out-quad ease gives 1 - 0.5 * 0.5 = 0.75, and halfway out 1 -
    // 0.75 = 0.25. The 0.8 s row ends exactly where the fade-out starts; one frame too early would
    // read about 0.56 and fail. The last row runs past the end at 1.2 s.
    for (Row r : {Row{0.1f, 0.75f}, Row{0.1f, 1}, Row{0.8f, 1}, Row{0.1f, 0.25f}, Row{0.15f, 0}}) {
        Advance(r.advance);
        EXPECT_NEAR(alpha(), r.alpha, 0.03f);
    }
}

TEST_F(WindowsTest, AConfirmationHidesBeforeThePurchaseAndAMissingCaseShowsNothing) {
    auto* misc = engine->CreateNode("Misc")->AddComponent<MiscPopup>();
    PopupYesNo* glass = Question("Glass Window");
    misc->caseSettings = {{MiscPopup::Case::UnlockGlass, glass}};
    Advance(0.1f);
    int bought = 0;
    bool hiddenFirst = false;
    misc->ShowPopup(MiscPopup::Case::UnlockGlass,
                    [&] {
                        ++bought;
                        // Sampled inside the callback, because after the purchase it would be too
                        // late to tell which came first.
                        hiddenFirst = !glass->IsActive();
                    },
                    {"120"});
    Advance(0.5f);
    ASSERT_TRUE(glass->IsActive());
    glass->btnYes.Get()->Press();
    // The second press lands in the same frame, while the window is still on its way out, and must
    // not buy again.
    glass->btnYes.Get()->Press();
    EXPECT_EQ(bought, 1);
    EXPECT_TRUE(hiddenFirst);
    Advance(0.5f);
    EXPECT_FALSE(glass->node().ActiveSelf());

    // Only UnlockGlass has settings, so this case finds no window and leaves an error in the log.
    misc->ShowPopup(MiscPopup::Case::UnlockSticker, [&] { ++bought; }, {"75"});
    EXPECT_TRUE(log.Contains("MISC POPUP: Settings for case \"UnlockSticker\" NOT FOUND!"));
}

TEST_F(WindowsTest, TheErrorViewShowsWhatAGuardedActionThrew) {
    eng::Node* panel = Rect(canvas, "Error View");
    auto* view = panel->AddComponent<ErrorView>();
    view->viewParent = panel;
    view->errorType = Rect(panel, "Type")->AddComponent<eng::Text>();
    view->errorMessage = Rect(panel, "Message")->AddComponent<eng::Text>();
    view->errorStackTrace = Rect(panel, "Trace")->AddComponent<eng::Text>();
    panel->SetActive(false);
    view->TryCatch([] {});
    // An empty action is passed over quietly; it must not open the panel as if something had been
    // thrown.
    view->TryCatch({});
    EXPECT_FALSE(panel->ActiveSelf());
    view->TryCatch([] { throw std::out_of_range("index 7"); });
    EXPECT_TRUE(panel->ActiveSelf());
    // The panel names the concrete exception type, not the base class through which it may have
    // been caught.
    EXPECT_EQ(view->errorType.Get()->GetText(), "std::out_of_range");
    EXPECT_EQ(view->errorMessage.Get()->GetText(), "index 7");
    EXPECT_EQ(view->errorStackTrace.Get()->GetText(), "");
    view->Hide();
    EXPECT_FALSE(panel->ActiveSelf());
}

}  // namespace
