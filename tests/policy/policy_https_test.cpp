// The loader against a real HTTPS server on 127.0.0.1, started by the test with a certificate the
// test makes and trusts through the loader's setting (verification stays on): a good document, a
// redirect to plain http, a redirect loop, an oversized body, a server the loader does not trust,
// and an answer held until the test lets it go, which arrives after the window's 10 s.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/Core.h"
#include "engine/render/Render.h"
#include "engine/resources/Resources.h"
#include "engine/store/Store.h"
#include "game/policy/DocLoader.h"
#include "game/policy/PolicyManager.h"
#include "game/scenes/ConsentScene.h"
#include "tests/platform/TempDir.h"

namespace {

using PolicyPopup::DocLoader;
// Game time per frame. It is separate from real time: PumpUntil sleeps 5 ms per frame, so the game
// clock can run ahead of the network.
constexpr float kDt = 0.02f;

// The test's server: a Python process with its stdin and stdout on pipes.
class PolicyServer {
public:
    // Makes the certificate, starts the server and waits for its port. If a step fails, port stays
    // 0, which each test checks before it goes on.
    explicit PolicyServer(const std::string& dir) {
        const std::string cert = dir + "/cert.pem", key = dir + "/key.pem";
        // The address is listed as a subjectAltName because a client checks an IP address against
        // that entry. The key has no passphrase, so the server can read it without a prompt, and
        // the quotes allow for blanks in the paths.
        const std::string make =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
            key + "' -out '" + cert + "' >/dev/null 2>&1";
        if (std::system(make.c_str()) != 0) return;
        // The certificate signs itself, so the same file also serves as the authority that the
        // loader is told to trust.
        caFile = cert;
        int in[2], out[2];
        // The first pipe carries the test's commands to the server, the second carries the port
        // number back.
        if (pipe(in) != 0 || pipe(out) != 0) return;
        const std::string script = std::string(BAR_SOURCE_ROOT) + "/tests/policy/fixtures/policy_server.py";
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            // The child must drop its copy of the write end; while it held one, its own stdin
            // would never report an end.
            close(in[1]);
            close(out[0]);
            execlp("python3", "python3", script.c_str(), "--cert", cert.c_str(), "--key", key.c_str(),
                   nullptr);
            // Reached only when python3 could not be started. _exit leaves without running the
            // exit handlers or flushing the buffers copied from the test process.
            _exit(127);
        }
        close(in[0]);
        // Without this the test would hold a write end itself, and fgets would wait for ever if
        // the server died before printing its port.
        close(out[1]);
        stdin_ = in[1];
        FILE* f = fdopen(out[0], "r");
        char line[64] = {};
        // Blocks until the server has written its first line, so the port is known when the
        // constructor returns.
        if (f && std::fgets(line, sizeof line, f)) std::sscanf(line, "PORT %d", &port);
        // Also closes the pipe's read end, which the stream took over from fdopen.
        if (f) std::fclose(f);
    }
    ~PolicyServer() {
        if (stdin_ >= 0) close(stdin_);  // the server ends when its stdin does
        // The check matters because fork returns -1 on failure, and kill with -1 would signal
        // every process the user may signal.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // Collects the child, so no zombie is left and the server is gone before its
            // certificate folder is removed.
            waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would close the same pipe and signal the same process a second time.
    PolicyServer(const PolicyServer&) = delete;
    PolicyServer& operator=(const PolicyServer&) = delete;

    std::string Url(const std::string& path) const {
        return "https://127.0.0.1:" + std::to_string(port) + path;
    }
    // Lets the server send the answer it is holding. The size leaves out the string's closing
    // zero, so exactly 8 bytes are written.
    void Release() const {
        const char msg[] = "release\n";
        ASSERT_EQ(write(stdin_, msg, sizeof msg - 1), ssize_t(sizeof msg - 1));
    }

    // Stays 0 until the server has reported a port, and so doubles as the sign that it did not
    // start.
    int port = 0;
    std::string caFile;

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
};

class PolicyHttpsTest : public ::testing::Test {
protected:
    PolicyHttpsTest() {
        eng::Resources::SetRoot(BAR_TEST_ASSET_ROOT);
        auto& r = engine.GetSystem<eng::Renderer>();
        r.SetDevice(std::make_shared<eng::NullDevice>());
        r.SetDrawableSize(540, 960);
    }
    ~PolicyHttpsTest() override { eng::Resources::SetRoot(""); }

    // Adds a loader on a node of its own. Without the certificate file it has no reason to trust
    // the server, which is how the refusal is tested.
    DocLoader* Loader(bool trusted = true) {
        auto* loader = engine.CreateNode("Loader")->AddComponent<DocLoader>();
        if (trusted) loader->transferSettings.caFile = server.caFile;
        return loader;
    }
    // Runs frames while the network works, until `done` holds (at most about 20 s of real time).
    bool PumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            // Checked before the frame, so a condition that already holds costs neither a frame
            // nor a wait.
            if (done()) return true;
            engine.Frame(kDt);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // One last look, since the final frame may have been the one that met the condition.
        return done();
    }
    // True for a failed load as well as a good one; it only says that the loader has finished, and
    // Result tells which it was.
    bool Settled(DocLoader* l) {
        return PumpUntil([l] { return l->Result().has_value(); });
    }

    // The folder comes before the server that writes its certificate there. As members are
    // destroyed in reverse, the engine and its loaders go first, then the server, then the folder.
    testutil::TempDir dir;
    PolicyServer server{dir.Path()};
    std::unique_ptr<eng::Store> store = eng::Store::OpenMemory();
    eng::Store::ScopedCurrent current{*store};
    eng::Engine engine;
};

TEST_F(PolicyHttpsTest, AGoodDocumentLoadsAndARedirectOverHttpsIsFollowed) {
    ASSERT_GT(server.port, 0) << "the test server did not start";
    for (const char* path : {"/docs/good", "/to-good"}) {
        DocLoader* l = Loader();
        // A fresh container for each path, so links left by the first load can't satisfy the check
        // for the second.
        PolicyPopup::HypertextContainer* links =
            engine.CreateNode("Links")->AddComponent<PolicyPopup::HypertextContainer>();
        l->Init(server.Url(path), eng::Color::Hex(0x2a6fdb), links);
        ASSERT_TRUE(Settled(l)) << path;
        ASSERT_EQ(l->Result(), std::optional<bool>(true)) << path << ": " << l->Failure();
        EXPECT_EQ(l->LoadedHeader(), "Test Policy");
        // Cyrillic and Japanese letters in one sentence show that the bytes pass through transfer
        // and decoding unharmed.
        EXPECT_NE(l->LoadedText().find("\u0401\u043B\u043A\u0430, \u65E5\u672C."), std::string::npos);
        EXPECT_EQ(links->Links(), std::vector<std::string>{server.Url("/docs/more")})
            << "a link resolves against where the document was found";
    }
}

TEST_F(PolicyHttpsTest, UnsafeOrBrokenAnswersFail) {
    ASSERT_GT(server.port, 0) << "the test server did not start";
    struct Case {
        const char* path;
        bool trusted;
        const char* why;
    };
    const Case cases[] = {
        {"/to-http", true, "a redirect to plain http is refused"},
        {"/loop", true, "redirects stop after three"},
        {"/big", true, "a body over 512 KiB is cut off"},
        {"/docs/good", false, "a server signed by no authority we trust is refused"},
        {"/missing", true, "a 404 is a failure"},
    };
    for (const Case& c : cases) {
        DocLoader* l = Loader(c.trusted);
        // No link container is passed, as these loads are expected to fail before there are links
        // to hand over.
        l->Init(server.Url(c.path), eng::Color::White(), nullptr);
        ASSERT_TRUE(Settled(l)) << c.why;
        EXPECT_EQ(l->Result(), std::optional<bool>(false)) << c.why;
        // Besides the false result there must be a reason in words, so a failure can be explained
        // in a log.
        EXPECT_FALSE(l->Failure().empty()) << c.why;
    }
    DocLoader* plain = Loader();
    plain->Init("http://127.0.0.1:" + std::to_string(server.port) + "/docs/good", eng::Color::White(),
                nullptr);
    ASSERT_TRUE(Settled(plain));
    EXPECT_EQ(plain->Result(), std::optional<bool>(false)) << "a plain http address is never read";
}

TEST_F(PolicyHttpsTest, AHeldAnswerArrivingAfterTheWindowsTenSecondsIsShownOnRetry) {
    ASSERT_GT(server.port, 0) << "the test server did not start";
    PolicyPopup::PolicySettings s;
    s.accountDatas = {
        {.policyLanguages = {"EN"}, .neededLanguages = {true}, .localUrls = {server.Url("/slow")}}};
    // The scene builds its own loader, so the certificate has to reach it through the policy
    // settings.
    s.transfer.caFile = server.caFile;
    engine.Scenes().Register(0, ConsentScene::Definition(s));
    engine.Scenes().LoadScene(0);
    auto* view = engine.FindObjectOfType<PolicyPopup::PolicyView>();
    auto* loader = engine.FindObjectOfType<DocLoader>();
    ASSERT_TRUE(view && loader);
    // Ten seconds of game time go by while the server holds its answer.
    for (int i = 0; i < int(10.2f / kDt); ++i) engine.Frame(kDt);
    EXPECT_EQ(view->CurrentState(), PolicyPopup::PolicyView::State::Error);
    EXPECT_FALSE(loader->Result().has_value()) << "the transfer is still waiting";
    // Sent only after the error window is up, so the answer is certain to come too late for the
    // first attempt.
    server.Release();
    // Runs frames in real time now, as the answer really has to travel over the connection.
    ASSERT_TRUE(Settled(loader));
    EXPECT_EQ(loader->Result(), std::optional<bool>(true)) << loader->Failure();
    EXPECT_EQ(view->CurrentState(), PolicyPopup::PolicyView::State::Error) << "until the player retries";
    view->errorWindow->okButton->OnClick.Emit();
    // Gives the view two frames after the press to pick up the finished result and show it.
    engine.Frame(kDt);
    engine.Frame(kDt);
    EXPECT_EQ(view->CurrentState(), PolicyPopup::PolicyView::State::Loaded);
    // The tag is still that of the first load; a second load would have been given a different
    // one.
    EXPECT_EQ(loader->LoadTag(), 1u) << "shown without loading again";
    EXPECT_EQ(view->window->headerText->GetText(), "Test Policy");
}

}  // namespace
