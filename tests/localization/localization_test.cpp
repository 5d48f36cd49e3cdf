// Keyed texts: the device's language, the XML resource's rules, broken resources, the shared
// manager and the labels it fills.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Core.h"
#include "engine/platform/Device.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Text.h"
#include "game/localization/LoomLocalizationManager.h"
#include "game/localization/LoomLocalizeMe.h"
#include "game/localization/LoomTextSource.h"

using LoomTools::LoomLocalizationManager;
using LoomTools::LoomLocalizeMe;
using LoomTools::LoomTextSource;
namespace fs = std::filesystem;

namespace {

// Runs keyed lookups against small XML resources written to a temporary directory, and compares
// the texts returned with the lines logged. A test writes its resource, overrides the device
// language, puts a text source on a node and asks for keys; the last test goes through labels and
// the shared manager instead. The resource is loaded lazily, so the file, the language and the
// source's fields must be set before the first lookup, `Init` or engine frame. Resource root and
// language override are set through static calls and so are shared by the tests, while each test
// gets its own engine.
const char* kFourLanguages = R"(<Texts>
  <hello EN="Hello" RU="Привет" JP="こんにちは" CN="你好"/>
  <only_en EN="Shop" RU="" JP="" CN=""/>
</Texts>)";

class LocalizationTest : public ::testing::Test {
protected:
    LocalizationTest() {
        // The process id keeps test processes running side by side out of each other's files.
        // Tests within one process reuse the path, which works because the destructor empties it.
        root = fs::temp_directory_path() / ("bar-loc-" + std::to_string(::getpid()));
        fs::create_directories(root);
        eng::Resources::SetRoot(root.string());
    }
    ~LocalizationTest() override {
        // The override was set through a static call and would otherwise carry over into the next
        // test.
        eng::Device::SetLanguageOverride("");
        std::error_code ec;
        // The overload taking an error code does not throw, so a directory that cannot be deleted
        // does not end the run from inside a destructor.
        fs::remove_all(root, ec);
    }

    // The temporary stream closes at the end of the statement, so the file is complete before a
    // source reads it. Writing the same name again replaces the content. `name` includes the
    // extension here, whereas `Source` takes it without.
    void Write(const std::string& name, const std::string& text) { std::ofstream(root / name) << text; }

    // A text source on a fresh node for resource `name` with the device set to `deviceLanguage`.
    LoomTextSource* Source(const std::string& name, const std::string& deviceLanguage = "en") {
        eng::Device::SetLanguageOverride(deviceLanguage);
        auto* s = engine.CreateNode("texts")->AddComponent<LoomTextSource>();
        // Set only after the component exists, so nothing may load before this line; the first
        // lookup does.
        s->resource = name;
        return s;
    }

    eng::Engine engine;
    fs::path root;
};

TEST_F(LocalizationTest, TheDeviceLanguagePicksTheTextsAndUnknownOnesReadEnglish) {
    Write("Texts.xml", kFourLanguages);
    // Same key with fewer columns: a Japanese device gets JP from the first resource but must fall
    // back to EN here, so the choice depends on the resource as well as on the device.
    Write("TwoLanguages.xml", R"(<Texts><hello EN="Hello" RU="Привет"/></Texts>)");
    struct Case {
        const char* device;
        const char* resource;
        const char* code;
        const char* text;
    } cases[] = {
        {"ru-RU", "Texts", "RU", "Привет"},
        {"de-DE", "Texts", "EN", "Hello"},
        {"zh-CN", "Texts", "CN", "你好"},   // mainland: simplified characters
        {"zh-TW", "Texts", "EN", "Hello"},  // Taiwan: traditional characters, which we have not
        {"zh-Hant-HK", "Texts", "EN", "Hello"},
        {"zh", "Texts", "EN", "Hello"},  // Chinese of no particular script
        {"ja-JP", "Texts", "JP", "こんにちは"},
        {"en-GB", "Texts", "EN", "Hello"},
        {"ja-JP", "TwoLanguages", "EN", "Hello"},  // the resource offers no Japanese
        {"ru", "TwoLanguages", "RU", "Привет"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " / " + c.resource);
        eng::LogCapture log;
        LoomTextSource* s = Source(c.resource, c.device);
        // The lookup has to come before the check of `language`, because it is what loads the
        // resource and settles the code.
        EXPECT_EQ(s->GetLocalText("hello"), c.text);
        EXPECT_EQ(s->language, c.code);
        // The message is evaluated only when the expectation fails, so `Lines()[0]` is not reached
        // on an empty log.
        EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0];
    }
}

// The columns exist here but hold empty strings, so the language itself is still accepted and the
// fallback happens for the single text. An absent attribute is another matter: such an entry is
// skipped.
TEST_F(LocalizationTest, AnEmptyTextTakesTheEnglishOne) {
    Write("Texts.xml", kFourLanguages);
    for (const char* device : {"ru", "ja", "zh-CN"}) {
        SCOPED_TRACE(device);
        EXPECT_EQ(Source("Texts", device)->GetLocalText("only_en"), "Shop");
    }
}

TEST_F(LocalizationTest, TextsAreTheDecodedValuesAndKeepTheirLineBreakMarks) {
    Write("Texts.xml", R"(<Texts><t EN="Fish &amp; chips &lt;3 &quot;hot&quot;\nfor &#x20AC;2"/></Texts>)");
    // In the raw string `\n` is a backslash and a letter, and it must come back as those two
    // characters. `&#x20AC;` becomes the UTF-8 bytes E2 82 AC. The literal is split before the 2
    // because a hex escape would otherwise swallow that digit.
    EXPECT_EQ(Source("Texts")->GetLocalText("t"),
              "Fish & chips <3 \"hot\"\\nfor \xE2\x82\xAC"
              "2");
}

TEST_F(LocalizationTest, TheFirstOfTwoEqualKeysWinsAndTheDuplicateIsLoggedOnce) {
    Write("Texts.xml", R"(<Texts><a EN="first"/><b EN="b"/><a EN="second"/></Texts>)");
    eng::LogCapture log;
    LoomTextSource* s = Source("Texts");
    EXPECT_EQ(s->GetLocalText("a"), "first");
    EXPECT_EQ(s->GetLocalText("b"), "b");
    // Two lookups, one line: the duplicate is reported when the resource is parsed, not when a key
    // is asked for.
    EXPECT_EQ(log.Count("В словаре локализации есть дубликаты! Они будут пропущены."), 1);
}

TEST_F(LocalizationTest, AMissingKeyIsAnErrorLineAndAnEmptyText) {
    Write("Texts.xml", kFourLanguages);
    eng::LogCapture log;
    EXPECT_EQ(Source("Texts")->GetLocalText("nope", {"x"}), "");
    // The extra argument is part of the key, so the line prints it after the bracketed first part.
    EXPECT_TRUE(log.Contains("Не найден ключ локализации: [nope], x"));
}

TEST_F(LocalizationTest, ABrokenResourceIsLoggedOnceAndEveryTextIsEmptyWithoutReadingItAgain) {
    struct Case {
        const char* what;
        const char* content;  // null: no file at all
        const char* logged;
    } cases[] = {
        {"missing", nullptr, "cannot be read"},
        {"empty", "", "is empty"},
        {"blank", "  \n\t ", "is empty"},
        {"not XML", "<Texts><a EN=\"x\"></Texts", "is not valid XML"},
        {"not XML at all", "hello, world", "is not valid XML"},
        {"no entries", "<Texts>  </Texts>", "has no entries"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh name per case, since each case leaves a good file behind under its own name.
        std::string name = "Broken" + std::to_string(n++);
        if (c.content) Write(name + ".xml", c.content);
        eng::LogCapture log;
        LoomTextSource* s = Source(name, "de");
        EXPECT_EQ(s->GetLocalText("a"), "");
        // A good file now changes nothing: the resource is not read for every lookup.
        Write(name + ".xml", R"(<Texts><a EN="now good"/></Texts>)");
        EXPECT_EQ(s->GetLocalText("a"), "");
        EXPECT_EQ(s->GetLocalText("b"), "");
        EXPECT_TRUE(s->ResourceBroken());
        // One line after three lookups: the failure is remembered. The missing-key line must stay
        // away too, as an unreadable resource says nothing about single keys.
        EXPECT_EQ(log.Count("LOCALIZATION: "), 1);
        EXPECT_EQ(log.Count(c.logged), 1);
        EXPECT_EQ(log.Count("Не найден ключ"), 0);
    }
}

// The first entry only names the languages: one without English (a line added at the top in a
// hurry) is skipped with a line, and the entries after it are read as usual.
TEST_F(LocalizationTest, AFirstEntryWithoutEnglishLosesOnlyItself) {
    Write("Texts.xml", R"(<Texts>
      <greeting RU="Привет"/>
      <shop EN="Shop" RU="Магазин"/>
      <play EN="Play" RU=""/>
    </Texts>)");
    struct Row {
        const char* device;
        const char* greeting;
        const char* shop;
        const char* play;
    } rows[] = {
        {"de", "", "Shop", "Play"},
        {"ja", "", "Shop", "Play"},
        {"ru", "Привет", "Магазин", "Play"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.device);
        eng::LogCapture log;
        LoomTextSource* s = Source("Texts", r.device);
        EXPECT_EQ(s->GetLocalText("shop"), r.shop);
        EXPECT_EQ(s->GetLocalText("play"), r.play);
        EXPECT_EQ(s->GetLocalText("greeting"), r.greeting);
        EXPECT_FALSE(s->ResourceBroken());
        // Only the Russian run has a text for `greeting`, so the entry is kept there without a
        // line. German and Japanese both resolve to EN, which the entry lacks, so it is dropped
        // and its lookup gives an empty text.
        EXPECT_EQ(log.Count("\"greeting\" has no EN text; it is skipped"),
                  std::string(r.device) == "ru" ? 0 : 1);
    }
}

TEST_F(LocalizationTest, ExtraKeyPartsComeFromTheFirstEntryAndBadEntriesAreSkippedWithALine) {
    // `screen` in the first entry is not a language, so it becomes a second key part: the first
    // two entries are stored as tip/play and tip/start and do not collide. The third has no
    // `screen` and the last has no RU, so those two are skipped.
    Write("Texts.xml", R"(<Texts>
      <tip EN="Tap the glass" RU="Нажми на бокал" screen="play"/>
      <tip EN="Pick a drink" RU="Выбери коктейль" screen="start"/>
      <tip EN="lost" RU="потерян"/>
      <quiet EN="" RU="" screen="play"/>
      <mute screen="play" EN="Sound"/>
    </Texts>)");
    eng::LogCapture log;
    LoomTextSource* s = Source("Texts", "ru");
    // Loads without a lookup, so the fields read from the first entry can be checked on their own.
    s->Init();
    EXPECT_EQ(s->extraKeys, std::vector<std::string>{"screen"});
    EXPECT_EQ(s->languageCodes, (std::vector<std::string>{"EN", "RU"}));
    EXPECT_EQ(s->GetLocalText("tip", {"start"}), "Выбери коктейль");
    EXPECT_EQ(s->GetLocalText(LoomTextSource::Key(std::vector<std::string>{"tip", "play"})),
              "Нажми на бокал");
    EXPECT_EQ(s->GetLocalText("quiet", {"play"}), "") << "empty in both languages is a text too";
    // One line each for the third `tip` and for `mute`; `quiet`, whose texts are present but
    // empty, adds none.
    EXPECT_EQ(log.Count("LOCALIZATION: "), 2);
    EXPECT_TRUE(log.Contains("\"tip\" lacks the key attribute \"screen\""));
    EXPECT_TRUE(log.Contains("\"mute\" has no RU text"));
    log.Clear();
    // Also shows that the `tip` entry without `screen` was not stored under the shorter key.
    EXPECT_EQ(s->GetLocalText("tip"), "") << "a single-part key never matches an entry with extra parts";
    EXPECT_TRUE(log.Contains("Не найден ключ локализации: [tip]"));
}

TEST(LocalizationKey, PrintsAndComparesPartByPart) {
    using Key = LoomTextSource::Key;
    EXPECT_EQ(Key(std::vector<std::string>{"a", "b", "c"}).ToString(), "[a], b, c");
    EXPECT_EQ(Key("a").ToString(), "[a]");
    EXPECT_EQ(Key().ToString(), "");
    Key::EqualityComparer cmp;
    EXPECT_TRUE(cmp(Key("a"), Key(std::vector<std::string>{"a"})));
    // An empty part still counts, so keys of different length differ.
    EXPECT_FALSE(cmp(Key("a"), Key(std::vector<std::string>{"a", ""})));
    // Both keys join to "abc"; comparing the joined text would wrongly make them equal.
    EXPECT_FALSE(cmp(Key(std::vector<std::string>{"ab", "c"}), Key(std::vector<std::string>{"a", "bc"})));
    // With one argument the comparer returns the hash, and equal keys must hash alike for hashed
    // lookup to find them.
    EXPECT_EQ(cmp(Key(std::vector<std::string>{"x", "y"})), cmp(Key(std::vector<std::string>{"x", "y"})));
    EXPECT_EQ(Key::EqualityComparer::GetHashCode(Key()), 19);
}

TEST_F(LocalizationTest, ChangingLanguageLoadsItsTextsAndAnUnknownCodeReadsEnglish) {
    Write("Texts.xml", kFourLanguages);
    LoomTextSource* s = Source("Texts", "en");
    // Turned off so that the `language` set by hand is used; otherwise the device's "en" would
    // decide.
    s->runtimeLanguageDefinition = false;
    s->language = "RU";
    EXPECT_EQ(s->GetLocalText("hello"), "Привет");
    s->ChangeLanguage("JP");
    EXPECT_EQ(s->GetLocalText("hello"), "こんにちは");
    eng::LogCapture log;
    s->ChangeLanguage("FR");
    EXPECT_TRUE(log.Contains("Язык сменён на неизвестый, будет использован язык по умолчанию."));
    // The field itself is rewritten to the fallback and does not keep the unknown code.
    EXPECT_EQ(s->language, "EN");
    EXPECT_EQ(s->GetLocalText("hello"), "Hello");
}

TEST_F(LocalizationTest, TheSharedManagerIsMadeOnceAndKeptAndLabelsTakeTheirTexts) {
    Write("Localization.xml", kFourLanguages);
    eng::Device::SetLanguageOverride("ru");
    auto* label = engine.CreateNode("title")->AddComponent<eng::Text>();
    auto* me = label->node().AddComponent<LoomLocalizeMe>();
    me->code = "hello";
    // Searched through the engine and not through `Instance()`, so the check does not itself ask
    // for the manager.
    EXPECT_EQ(engine.FindObjectOfType<LoomLocalizationManager>(), nullptr);
    engine.Frame(0.016f);
    auto* manager = LoomLocalizationManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->node().Name(), "Auto_LoomLocalizationManager");
    EXPECT_EQ(manager->resource, "Localization");
    // The manager's node sits in the kept scene, not in the one holding the labels.
    EXPECT_EQ(manager->node().GetScene(), engine.Scenes().KeptScene());
    EXPECT_EQ(LoomLocalizationManager::Instance(), manager);
    EXPECT_EQ(label->GetText(), "Привет");
    EXPECT_EQ(label->Language(), "RU");

    // A label with a text source of its own reads that one.
    Write("Other.xml", R"(<Texts><hello EN="Hi there" RU="Здравствуйте"/></Texts>)");
    auto* own = engine.CreateNode("own")->AddComponent<LoomTextSource>();
    own->resource = "Other";
    auto* label2 = engine.CreateNode("subtitle")->AddComponent<eng::Text>();
    auto* me2 = label2->node().AddComponent<LoomLocalizeMe>();
    me2->code = "hello";
    // Assigned before the next frame, which is when the label takes its text. Both resources have
    // `hello` with different Russian texts, so the result shows which source was read.
    me2->textSource = own;
    engine.Frame(0.016f);
    EXPECT_EQ(label2->GetText(), "Здравствуйте");
}

}  // namespace
