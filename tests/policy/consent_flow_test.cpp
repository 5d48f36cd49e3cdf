// The consent screen as the game builds it, with a scripted transfer and the clock advanced by
// hand: a player who accepted before passes at once; the document shows, the tick box shows and
// hides OK, OK accepts once; a load that takes longer than 10 s shows the error window, and what
// the player sees after "try again" depends on whether the old transfer answered meanwhile.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "engine/ui/UI.h"
#include "game/analytics/AnalyticsManager.h"
#include "game/policy/PolicyManager.h"
#include "game/scenes/ConsentScene.h"
#include "game/screens/ScreenManager.h"
#include "tests/analytics/FakeAnalyticsClient.h"

namespace {

using PolicyPopup::DocLoader;
using PolicyPopup::DocTransfer;
using PolicyPopup::PolicyManager;
using PolicyPopup::PolicyView;
using PolicyPopup::TransferAnswer;
using State = PolicyView::State;

// One frame is 0.02 s of game time, so the 10 s limit is about 500 frames, run without real
// waiting.
constexpr float kDt = 0.02f;
// Has both a title and text, which a document needs to be shown, and a relative link that must be
// resolved against the transfer's final address.
constexpr const char* kGoodDocument =
    "<html><head><title>Privacy</title></head><body><p>We keep <a "
    "href=\"/more\">little</a>.</p></body></html>";

// What the test knows of one transfer: it answers when the test says, and says whether the
// loader dropped (cancelled) it.
struct Line {
    std::string url;
    // The number the loader gave this load; Poll copies it into the answer so the answer can be
    // matched to its load.
    uint64_t tag = 0;
    // Empty while the server is still silent; a test fills it in to let the answer arrive.
    std::optional<TransferAnswer> answer;
    bool cancelled = false;
    // Set once the answer has been handed over, so that destroying the transfer afterwards does
    // not count as a cancel.
    bool answered = false;
};

// The transfer belongs to the loader, while its Line is shared with the test. The test can
// therefore set the answer from outside and still read the cancelled flag after the loader has
// destroyed the transfer.
class ScriptedTransfer : public DocTransfer {
public:
    explicit ScriptedTransfer(std::shared_ptr<Line> line) : line_(std::move(line)) {}
    ~ScriptedTransfer() override {
        if (!line_->answered) line_->cancelled = true;
    }
    // A copy would share the Line, and its destructor could mark a transfer as cancelled that is
    // still running.
    ScriptedTransfer(const ScriptedTransfer&) = delete;
    ScriptedTransfer& operator=(const ScriptedTransfer&) = delete;
    std::optional<TransferAnswer> Poll() override {
        // Hands the answer out once; before that and afterwards the caller sees a transfer with
        // nothing to report.
        if (!line_->answer || line_->answered) return std::nullopt;
        line_->answered = true;
        TransferAnswer a = *line_->answer;
        a.tag = line_->tag;
        return a;
    }

private:
    std::shared_ptr<Line> line_;
};

TransferAnswer Good(const char* body = kGoodDocument) {
    return TransferAnswer{
        .ok = true, .body = body, .contentType = "text/html", .finalUrl = "https://policy.test/en"};
}

class ConsentFlowTest : public ::testing::Test {
protected:
    ConsentFlowTest() {
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        auto& r = engine.GetSystem<eng::Renderer>();
        // The null device lets the screen be built and run without a graphics context.
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(540, 960);
        eng::Node* services = engine.CreateNode("Services");
        // The analytics manager must outlive the change from scene 0 to scene 1, because
        // acceptance is reported around that switch.
        engine.KeepAcrossLoads(services);
        client->answerAtOnce = true;
        services->AddComponent<AnalyticsManager>()->client = client;
    }
    ~ConsentFlowTest() override { eng::Resources::SetRoot(""); }

    // Builds the consent screen (scene 0) and a screen after it (scene 1), and runs the first frame.
    void Open(PolicyPopup::PolicySettings settings = Settings()) {
        engine.Scenes().Register(0, ConsentScene::Definition(settings));
        engine.Scenes().Register(1, {"Next", [](eng::Scene& s) { s.CreateNode("Next Screen"); }});
        engine.Scenes().LoadScene(0);
        // These raw pointers belong to the loaded scene, so they hold only until it is left. Each
        // Open looks them up again.
        loader = engine.FindObjectOfType<DocLoader>();
        manager = engine.FindObjectOfType<PolicyManager>();
        view = engine.FindObjectOfType<PolicyView>();
        ASSERT_TRUE(loader && manager && view);
        // Has to be replaced before the first frame, since that frame already starts the load:
        // after Open there is one entry in lines, or none when nothing needs loading.
        loader->startTransfer = [this](const std::string& url, uint64_t tag) {
            auto line = std::make_shared<Line>();
            line->url = url;
            line->tag = tag;
            lines.push_back(line);
            return std::make_unique<ScriptedTransfer>(line);
        };
        engine.Frame(kDt);
    }
    // Two languages with an address each; the tests expect the English one to be chosen.
    static PolicyPopup::PolicySettings Settings() {
        PolicyPopup::PolicySettings s;
        s.accountDatas = {{.viewStyleIndex = 0,
                           .policyLanguages = {"EN", "RU"},
                           .neededLanguages = {true, true},
                           .localUrls = {"https://policy.test/en", "https://policy.test/ru"}}};
        return s;
    }
    void Advance(float seconds) {
        // Adding 0.5 rounds to the nearest frame count, so a quotient such as 24.9999 for 0.5 s
        // still gives 25 frames and not 24.
        for (int i = 0, n = int(seconds / kDt + 0.5f); i < n; ++i) engine.Frame(kDt);
    }
    PolicyPopup::PolicyWindow& Window() { return *view->window.Get(); }
    bool OkShown() { return Window().okButton->node().ActiveInHierarchy(); }
    bool TickShown() { return Window().checkmarkImage->node().ActiveInHierarchy(); }
    // Emits the click signal directly, without a hit test. The same goes for PressOk and Retry, so
    // a press arrives even when the button is hidden or covered.
    void Tick() { Window().agreeButton->OnClick.Emit(); }
    void PressOk() { Window().okButton->OnClick.Emit(); }
    void Retry() { view->errorWindow->okButton->OnClick.Emit(); }
    int Sent(const std::string& name) const {
        int n = 0;
        for (const auto& e : client->sent) n += e.name == name;
        return n;
    }
    int ActiveIndex() { return engine.Scenes().ActiveScene()->BuildIndex(); }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // engine goes while the store is still there and current.
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::Engine engine;
    std::shared_ptr<fakeanalytics::FakeAnalyticsClient> client =
        std::make_shared<fakeanalytics::FakeAnalyticsClient>();
    std::vector<std::shared_ptr<Line>> lines;
    DocLoader* loader = nullptr;
    PolicyManager* manager = nullptr;
    PolicyView* view = nullptr;
};

TEST_F(ConsentFlowTest, APlayerWhoAcceptedBeforeMovesOnInTheFirstFrameWithoutLoading) {
    // Written before Open, because the screen reads the flag in its first frame.
    ASSERT_TRUE(store->SetInt("PrivacyPolicyAccepted", 1));
    Open();
    EXPECT_TRUE(ScreenManager::IsSwitching()) << "the switch began in the first frame";
    EXPECT_TRUE(lines.empty()) << "no document was asked for";
    EXPECT_EQ(view->CurrentState(), State::None);
    // Gives the switch at most 60 frames, 1.2 s of game time, and stops as soon as scene 1 is
    // active.
    for (int i = 0; i < 60 && ActiveIndex() != 1; ++i) engine.Frame(kDt);
    EXPECT_EQ(ActiveIndex(), 1);
    EXPECT_EQ(Sent("Accept_Policy"), 0) << "passing through is no new acceptance";
}

TEST_F(ConsentFlowTest, TheTickBoxShowsOkAndOkAcceptsOnceAfterTheFade) {
    Open();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->url, "https://policy.test/en");
    engine.Frame(kDt);
    EXPECT_EQ(view->CurrentState(), State::Loading);
    lines[0]->answer = Good();
    Advance(0.5f);  // loaded, and the screen has faded in
    ASSERT_EQ(view->CurrentState(), State::Loaded);
    EXPECT_EQ(view->overlayImage->GetColor().a, 0.0f);
    EXPECT_EQ(Window().headerText->GetText(), "Privacy");
    // The id in the markup is the link's index in the container's list, here 0 for the only link.
    EXPECT_NE(Window().mainText->GetText().find("<link=\"0\">little</link>"), std::string::npos);
    EXPECT_EQ(Window().hrefContainer->Links(), std::vector<std::string>{"https://policy.test/more"});

    struct Row {
        const char* action;
        bool tick, ok;
    };
    // The second tick, after an untick, shows that the box really flips and does not just switch
    // on once.
    const Row rows[] = {
        {"shown", false, false}, {"tick", true, true}, {"untick", false, false}, {"tick", true, true}};
    for (const Row& row : rows) {
        if (std::string(row.action) != "shown") Tick();
        EXPECT_EQ(view->IsChecked(), row.tick) << row.action;
        EXPECT_EQ(TickShown(), row.tick) << row.action;
        EXPECT_EQ(OkShown(), row.ok) << row.action;
    }

    // Both presses come before any frame has run, so the second one must be ignored by the view's
    // state and not by the passing of time.
    PressOk();
    PressOk();
    engine.Frame(kDt);
    EXPECT_EQ(view->CurrentState(), State::Done);
    EXPECT_TRUE(view->overlayImage->RaycastTarget()) << "the cover catches touches while it fades out";
    EXPECT_EQ(store->GetInt("PrivacyPolicyAccepted", 0), 0) << "not before the fade is over";
    Advance(0.2f);
    PressOk();      // mid-fade
    Advance(0.4f);  // the fade is over: the acceptance ran and the screen goes
    EXPECT_EQ(store->GetInt("PrivacyPolicyAccepted", 0), 1);
    EXPECT_EQ(Sent("Accept_Policy"), 1) << "OK pressed three times accepts once";
    for (int i = 0; i < 60 && ActiveIndex() != 1; ++i) engine.Frame(kDt);
    EXPECT_EQ(ActiveIndex(), 1);
}

TEST_F(ConsentFlowTest, PressingALinkOpensItsAddressAndNothingElse) {
    Open();
    // The javascript link is dropped by the converter, so the container holds one address and only
    // id 0 is valid.
    lines[0]->answer =
        Good("<title>T</title><p><a href=\"/more\">more</a> <a href=\"javascript:alert(1)\">no</a></p>");
    Advance(0.5f);
    ASSERT_EQ(view->CurrentState(), State::Loaded);
    std::vector<std::string> opened;
    // Records the address instead of opening a browser, and returns true as if the opening had
    // worked.
    Window().hrefContainer->openUrl = [&opened](const std::string& url) {
        opened.push_back(url);
        return true;
    };
    // What the text reports for a pressed link, as its hit test finds it.
    for (const char* id : {"0", "1", "-1", "0x0", ""}) Window().mainText->OnLinkClicked.Emit(id);
    // Id 1 lies past the end of the list, and the remaining three are not plain indices. None of
    // them may open anything or fall back to link 0.
    EXPECT_EQ(opened, std::vector<std::string>{"https://policy.test/more"});
}

TEST_F(ConsentFlowTest, AnAnswerAfterTheTimeOutIsShownOnRetryWithoutLoadingAgain) {
    Open();
    // With the frame run by Open this comes to 9.92 s; the next step takes it to 10.12 s, just
    // past the limit.
    Advance(9.9f);
    EXPECT_EQ(view->CurrentState(), State::Loading) << "still waiting just before 10 s";
    Advance(0.2f);
    EXPECT_EQ(view->CurrentState(), State::Error);
    EXPECT_FALSE(lines[0]->cancelled) << "the transfer goes on behind the error window";
    Advance(0.9f);
    lines[0]->answer = Good();  // 11 s after the start
    Advance(0.5f);
    EXPECT_EQ(view->CurrentState(), State::Error) << "the window waits for the player";
    Retry();
    Advance(0.1f);
    // The retry finds the result that the loader took in behind the error window and shows it.
    EXPECT_EQ(view->CurrentState(), State::Loaded);
    EXPECT_EQ(lines.size(), 1u) << "the late answer was shown, nothing loaded again";
}

TEST_F(ConsentFlowTest, RetryCancelsTheOldTransferAndItsLateAnswerNeverBecomesTheNewResult) {
    Open();
    Advance(10.1f);
    ASSERT_EQ(view->CurrentState(), State::Error);
    Retry();
    Advance(0.1f);
    ASSERT_EQ(lines.size(), 2u);
    // Set by the transfer's destructor, so the loader has really let go of the old one and not
    // merely stopped looking at it.
    EXPECT_TRUE(lines[0]->cancelled);
    EXPECT_EQ(lines[1]->url, lines[0]->url) << "retrying reuses the address";
    // The address is the same for both loads, so the tag is what tells their answers apart.
    EXPECT_NE(lines[1]->tag, lines[0]->tag);
    EXPECT_EQ(view->CurrentState(), State::Loading);
    // The Line is still alive through the lines list although its transfer is gone, so setting the
    // answer is harmless and nobody polls it.
    lines[0]->answer = Good();  // the first server answers at last
    // One second is enough for a stray answer to show up and far below the second load's own 10 s
    // limit.
    Advance(1);
    EXPECT_FALSE(loader->Result().has_value());
    EXPECT_EQ(view->CurrentState(), State::Loading);
    lines[1]->answer = TransferAnswer{.ok = false, .error = "connection reset"};
    Advance(0.1f);
    EXPECT_EQ(view->CurrentState(), State::Error) << "a failure shows the error window at once";
}

// Each transfer succeeds, so the error comes from the content alone: text without a title, a title
// without text, and an empty body.
TEST_F(ConsentFlowTest, ADocumentWithoutTitleOrTextShowsTheErrorWindow) {
    for (const char* body :
         {"<html><body><p>No title here.</p></body></html>", "<title>Only a title</title>", ""}) {
        // Keeps lines[0] pointing at the transfer of this round.
        lines.clear();
        Open();
        lines[0]->answer = Good(body);
        Advance(0.1f);
        EXPECT_EQ(view->CurrentState(), State::Error) << body;
        // Leaves the consent screen so that the next Open builds a fresh one in place of the one
        // showing an error.
        engine.Scenes().LoadScene(1);
        engine.Frame(kDt);
    }
}

TEST_F(ConsentFlowTest, WithoutAnyAddressTheErrorWindowShowsAndNothingIsLoaded) {
    PolicyPopup::PolicySettings s;
    // A language is needed but has no address, so the view must reach its error state without
    // starting a transfer.
    s.accountDatas = {{.policyLanguages = {"EN"}, .neededLanguages = {true}, .localUrls = {}}};
    Open(s);
    Advance(0.1f);
    EXPECT_EQ(view->CurrentState(), State::Error);
    EXPECT_TRUE(lines.empty());
}

}  // namespace
