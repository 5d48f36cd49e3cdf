// The input stream, the accelerometer's conversion and the device services.
#include "engine/platform/Input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Core.h"
#include "engine/platform/Accelerometer.h"
#include "engine/platform/Device.h"

using namespace eng;

namespace {

// Calls Input, Accelerometer and Device directly, with no SDL events in between. The pure
// conversions are checked with tables of cases. Accelerometer and Input are singletons with state,
// so those tests reset them first and then feed them by hand: samples and generator activity are
// ordered by a clock the test controls, and input pushed between frames is seen by a probe
// component when the engine runs its next frame. The link tests put their own opener in place, so
// nothing is really launched.
constexpr float g = Accelerometer::kStandardGravity;

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Accelerometer, SensorReadingsBecomeGInTheAxesOfTheScreenAsDisplayed) {
    using O = DisplayOrientation;
    // The sensor measures the push that holds the device up, while the game wants the pull of
    // gravity in g, so the sign flips: upright (0, g, 0) becomes (0, -1, 0). In Landscape the axes
    // also swap: x is the sensor's y and y is minus the sensor's x, so (0.866 g, 0.5 g, 0) gives
    // (0.5, -0.866, 0).
    struct Case {
        const char* what;
        Vec3 sdl;  // m/s^2 in the natural orientation, as SDL reports it
        O display;
        Vec3 game;
    } cases[] = {
        {"upright", {0, g, 0}, O::Portrait, {0, -1, 0}},
        {"flat on its back", {0, 0, g}, O::Portrait, {0, 0, -1}},
        {"turned 30 degrees clockwise", {-0.5f * g, 0.8660254f * g, 0}, O::Portrait, {0.5f, -0.8660254f, 0}},
        {"held upside down, picture flipped", {0, -g, 0}, O::PortraitFlipped, {0, -1, 0}},
        {"on its left edge, landscape", {g, 0, 0}, O::Landscape, {0, -1, 0}},
        {"on its right edge, landscape flipped", {-g, 0, 0}, O::LandscapeFlipped, {0, -1, 0}},
        {"landscape, tilted towards the picture's right",
         {g * 0.8660254f, 0.5f * g, 0},
         O::Landscape,
         {0.5f, -0.8660254f, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const float data[3] = {c.sdl.x, c.sdl.y, c.sdl.z};
        ExpectNear(Accelerometer::FromSensor(data, c.display), c.game);
    }
    // One bad component spoils the whole reading; the result is the upright pose rather than a
    // mixture with the two good values.
    const float broken[3] = {std::nanf(""), 0, 0};
    ExpectNear(Accelerometer::FromSensor(broken, O::Portrait), Accelerometer::kUpright);
}

TEST(Accelerometer, TheLastSamplesAreKeptForReadersThatAverageSamples) {
    auto& acc = Accelerometer::Get();
    acc.Reset();
    // Later counts are compared with this one, so the test does not depend on where counting
    // starts after a reset.
    const uint64_t start = acc.SampleCount();
    acc.Feed({1, 0, 0});
    acc.Feed({std::nanf(""), 0, 0});  // dropped: not a sample
    acc.Feed({2, 0, 0});
    ASSERT_EQ(acc.SampleCount(), start + 2);
    // A reader remembers the count it saw last and passes it back to get what came since, oldest
    // first; passing the current count gives nothing.
    std::vector<Vec3> two = acc.SamplesSince(start);
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].x, 1);
    EXPECT_EQ(two[1].x, 2);
    EXPECT_TRUE(acc.SamplesSince(acc.SampleCount()).empty());
    // A reader that fell far behind gets the newest ones, oldest first.
    for (int i = 0; i < 100; ++i) acc.Feed({float(i) / 10, 0, 0});
    std::vector<Vec3> kept = acc.SamplesSince(start);
    ASSERT_EQ(kept.size(), Accelerometer::kKeptSamples);
    // The last sample fed has i = 99, so with K samples kept the oldest has i = 100 - K.
    EXPECT_EQ(kept.front().x, float(100 - Accelerometer::kKeptSamples) / 10);
    EXPECT_EQ(kept.back().x, 9.9f);
    acc.Reset();
}

TEST(Accelerometer, TheNewestSourceWins) {
    // Adds a fixed offset to the rest pose it is given, so the result shows which pose the
    // accelerometer passed in.
    struct FixedTilt : Accelerometer::Generator {
        // Far in the past, so a sample fed at any time in this test counts as newer until active
        // is raised.
        double active = -1e9;
        Vec3 Sample(double, Vec3 rest) override { return rest + Vec3{0.25f, 0, 0}; }
        double LastActivity() const override { return active; }
    } gen;
    double now = 0;
    auto& acc = Accelerometer::Get();
    acc.Reset();
    // Captures now by reference: the assignments below move the accelerometer's time, and a sample
    // counts from the moment it is fed.
    acc.SetClock([&] { return now; });
    ExpectNear(acc.Acceleration(), Accelerometer::kUpright);
    now = 1;
    acc.Feed({0, 0, -1});
    acc.SetGenerator(&gen);
    ExpectNear(acc.Acceleration(), {0, 0, -1});  // the sample is newer than the generator's last move
    gen.active = 2;
    // The sample came at 1 and the generator moved at 2, so the generator wins and adds 0.25 to
    // the sample's (0, 0, -1).
    ExpectNear(acc.Acceleration(), {0.25f, 0, -1});  // the generator moves from the sample's pose
    now = 3;
    acc.Feed({1, 1, 1});
    acc.Feed({std::nanf(""), 0, 0});  // refused
    // Fed at 3, after the generator's move at 2, so the sample is returned without the offset; the
    // refused one changes nothing.
    ExpectNear(acc.Acceleration(), {1, 1, 1});
    // The accelerometer outlives gen and now, which it was given by pointer and by reference, so
    // it must not use them once this test returns.
    acc.Reset();
}

// Records what one frame's components see of the input.
class InputProbe : public Component {
public:
    // One inner list for each frame, empty when nothing arrived, so the index is the frame number.
    std::vector<std::vector<PointerEvent>> pointers;
    std::vector<bool> backReleased;

protected:
    void Update() override {
        pointers.push_back(Input::Get().PointerEventsThisFrame());
        backReleased.push_back(Input::Get().BackReleasedThisFrame());
    }
};

TEST(Input, WhatArrivesBetweenFramesIsTheNextFramesInputOnly) {
    Engine engine;
    Input& in = Input::Get();
    in.Reset();
    auto* probe = engine.CreateNode("probe")->AddComponent<InputProbe>();
    int heard = 0;
    auto c = in.OnPointer.Connect([&](const PointerEvent&) { ++heard; });

    in.PushPointer({PointerEvent::Phase::Down, 0, {10, 20}, {0.1f, 0.2f}, 0});
    in.PushPointer({PointerEvent::Phase::Move, 0, {12, 20}, {0.12f, 0.2f}, 0});
    // Only a press, so the first frame must not report a release.
    in.PushBack(true);
    engine.Frame(0.016f);
    EXPECT_TRUE(in.PrimaryHeld());
    in.PushPointer({PointerEvent::Phase::Up, 0, {12, 20}, {0.12f, 0.2f}, 0});
    in.PushBack(false);
    in.PushBack(false);  // a second release without a press is not another release
    engine.Frame(0.016f);
    // Nothing was pushed before this frame: it shows that the previous frame's events are not
    // delivered twice.
    engine.Frame(0.016f);

    ASSERT_EQ(probe->pointers.size(), 3u);
    EXPECT_EQ(probe->pointers[0].size(), 2u);
    ASSERT_EQ(probe->pointers[1].size(), 1u);
    EXPECT_EQ(probe->pointers[1][0].phase, PointerEvent::Phase::Up);
    EXPECT_TRUE(probe->pointers[2].empty());
    EXPECT_EQ(probe->backReleased, (std::vector<bool>{false, true, false}));
    // The signal fires once for each pushed event, apart from the per-frame lists the probe reads.
    EXPECT_EQ(heard, 3);
    EXPECT_FALSE(in.PrimaryHeld());
    // The position of the last event remains readable after the pointer is up.
    EXPECT_EQ(in.PrimaryPosition(), (Vec2{12, 20}));
}

TEST(Device, LocalesAndTheLanguagesTheyName) {
    using L = SystemLanguage;
    // Either "-" or "_" separates the parts, an encoding suffix is dropped and the script's case
    // is put right. For Chinese, script or region picks the variant, and a bare "zh" stays
    // general. A well-formed tag can still name a language the game does not know, as "sw" does,
    // while unreadable text gives an empty locale.
    struct Case {
        const char* tag;
        Locale locale;
        L language;
    } cases[] = {
        {"ru", {"ru", "", ""}, L::Russian},
        {"ru_RU.UTF-8", {"ru", "", "RU"}, L::Russian},
        {"de-DE", {"de", "", "DE"}, L::German},
        {"en-US", {"en", "", "US"}, L::English},
        {"ja_JP", {"ja", "", "JP"}, L::Japanese},
        {"zh-CN", {"zh", "", "CN"}, L::ChineseSimplified},
        {"zh_TW", {"zh", "", "TW"}, L::ChineseTraditional},
        {"zh-Hant-HK", {"zh", "Hant", "HK"}, L::ChineseTraditional},
        {"zh-hans", {"zh", "Hans", ""}, L::ChineseSimplified},
        {"zh", {"zh", "", ""}, L::Chinese},
        {"pt-BR", {"pt", "", "BR"}, L::Portuguese},
        {"es-419", {"es", "", "419"}, L::Spanish},
        {"sw", {"sw", "", ""}, L::Unknown},
        // The game's own language codes work with --lang too.
        {"JP", {"ja", "", ""}, L::Japanese},
        {"CN", {"zh", "Hans", "CN"}, L::ChineseSimplified},
        {"EN", {"en", "", ""}, L::English},
        {"", {}, L::Unknown},
        {"1234", {}, L::Unknown},
        {"-x", {}, L::Unknown},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        Locale l = Device::ParseLocale(c.tag);
        EXPECT_EQ(l, c.locale);
        EXPECT_EQ(Device::LanguageOf(l), c.language);
    }
}

TEST(Device, TheLanguageOverrideWinsAndAnUnreadableOneIsLoggedAndIgnored) {
    Device::SetLanguageOverride("zh-TW");
    EXPECT_EQ(Device::Language(), SystemLanguage::ChineseTraditional);
    LogCapture log;
    Device::SetLanguageOverride("??");
    // The bad override must not leave the language empty, since callers rely on getting some
    // locale.
    EXPECT_FALSE(Device::PreferredLocale().language.empty());  // the device's (or English)
    EXPECT_TRUE(log.Contains("DEVICE: the language"));
    Device::SetLanguageOverride("");
}

TEST(Device, OnlyHttpAndHttpsLinksToAHostOpen) {
    // Beyond the scheme, the host decides: it must be present, without spaces, quotes or a user
    // part before "@", and a port must have digits and stay within 65535. Case does not matter,
    // and bracketed IPv6 hosts pass.
    struct Case {
        const char* url;
        bool ok;
    } cases[] = {
        {"https://example.com", true},
        {"http://example.com/path?q=1&r=2#top", true},
        {"HTTPS://Example.COM:8443/a%20b", true},
        {"https://[2001:db8::1]/", true},
        {"market://details?id=com.example", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n", false},
        {"https://example.com\"; rm -rf ~", false},
        {"https://good.example@evil.example/", false},
        {"https://-bad-.example", false},
        {"https://example.com:99999", false},
        {"https://example.com:", false},
        {"-https://example.com", false},
        {"", false},
    };
    std::vector<std::string> opened;
    // Records the link instead of launching it and reports success, so OpenURL's result depends on
    // the check alone.
    Device::SetUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    LogCapture log;
    int expectedOpened = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(Device::IsOpenableUrl(c.url), c.ok);
        EXPECT_EQ(Device::OpenURL(c.url), c.ok);
        expectedOpened += c.ok;
    }
    // The opener must have been called for the accepted links only, not merely have had its result
    // ignored for the others.
    EXPECT_EQ(int(opened.size()), expectedOpened);
    // Four of the eighteen links open, which leaves fourteen log lines. Each link is checked twice
    // above, so this also shows that only OpenURL logs, not IsOpenableUrl.
    EXPECT_EQ(log.Count("DEVICE: refused to open"), int(std::size(cases)) - expectedOpened);
    EXPECT_FALSE(log.Contains("\n")) << "a refused URL is logged escaped";

    Device::SetUrlOpener([](const std::string&) { return false; });
    EXPECT_FALSE(Device::OpenURL("https://example.com")) << "a failure to open is reported";
    // The opener is kept for the whole process, so the test's own one is taken out before the next
    // test.
    Device::SetUrlOpener(nullptr);
}

}  // namespace
