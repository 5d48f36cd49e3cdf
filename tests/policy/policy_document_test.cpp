// The downloaded policy as the window shows it: a table of hostile and odd documents through the
// converter, links resolved against the document's address, and charsets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/TextLayout.h"
#include "game/policy/PolicyDocument.h"

namespace {

using PolicyPopup::ConvertHtml;
using PolicyPopup::ConvertOptions;
using PolicyPopup::ResolveLink;

ConvertOptions Options() {
    ConvertOptions o;
    o.baseUrl = "https://policy.test/docs/en.html";
    o.hyperlinkColor = eng::Color::Hex(0x112233);
    return o;
}

// What a label would show: the rich text decoded, and the link ids it carries.
std::string Shown(const std::string& rich) {
    // Decoding the markup first lets the tables compare what a reader sees, so an escaped "<b>"
    // counts as three visible characters and not as a tag.
    return eng::EncodeUtf8(eng::ParseRichText(rich, true).text);
}

// Each case checks the visible text, the accepted addresses and the markup itself, because a
// document could look right and still smuggle in a tag of its own.
TEST(PolicyDocument, HostileDocumentsBecomeSafePlainRichText) {
    struct Case {
        const char* name;
        const char* html;
        const char* header;  // as shown
        const char* body;    // as shown
        // Only the accepted addresses, in document order; a refused link leaves its words in the
        // body and takes no place here.
        std::vector<std::string> links;
    };
    // Some rules behind the results: runs of blanks become one, and paragraphs are set apart by
    // one blank line. Three breaks in a row still give one blank line, so "y<br><br><br>z" becomes
    // "y\n\nz". Character numbers that are zero, surrogates or above 0x10FFFF turn into U+FFFD,
    // while unknown names such as "&unknown;" stay as typed. A heading used as the title leaves
    // the body, unless it holds a link, which would otherwise be lost.
    const Case cases[] = {
        {"title and paragraphs",
         "<title> Our  Policy </title><p>One\n  two.</p><p>Three</p>",
         "Our Policy",
         "One two.\n\nThree",
         {}},
        {"first h1 is the title when there is none",
         "<body><h1>Heading</h1><p>Text</p><h1>Second</h1></body>",
         "Heading",
         "Text\n\nSecond",
         {}},
        {"scripts, styles and comments are dropped",
         "<title>T</title><script>alert('x')</script><style>p{}</style><!-- hidden --><p>kept</p>"
         "<SCRIPT type=x>document.write(1)</SCRIPT >",
         "T",
         "kept",
         {}},
        {"our markup in the text is escaped",
         "<title>&lt;b&gt;T</title><p>&lt;color=#ff0000&gt;red&lt;/color&gt; <b>bold</b> "
         "&lt;link=\"0\"&gt;</p>",
         "<b>T",
         "<color=#ff0000>red</color> bold <link=\"0\">",
         {}},
        {"entities: NUL, surrogates and out-of-range refused",
         "<title>x</title><p>&#0;|&#xD800;|&#x110000;|&#99999999999;|&#65;&#x42;&amp;&copy;&unknown;&#;</p>",
         "x",
         "\uFFFD|\uFFFD|\uFFFD|\uFFFD|AB&\u00A9&unknown;&#;",
         {}},
        {"links: https kept, others plain text",
         "<title>L</title><p><a href=\"https://a.test/x\">a</a> <a href=\"javascript:alert(1)\">j</a> "
         "<a href=\"mailto:x@y.z\">m</a> <a href=\"data:text/html,hi\">d</a> <a href=\"../p?q=1#f\">rel</a> "
         "<a href=\"#top\">top</a> <a href=\"//cdn.test/c\">c</a> <a href=\"http://old.test/\">h</a></p>",
         "L",
         "a j m d rel top c h",
         {"https://a.test/x", "https://policy.test/p?q=1#f", "https://cdn.test/c", "http://old.test/"}},
        {"lists and line breaks",
         "<title>T</title><ul><li>one<li>two</ul><ol><li>a</li><li>b</li></ol>x<br>y<br><br><br>z",
         "T",
         "\u2022 one\n\u2022 two\n\n1. a\n2. b\n\nx\ny\n\nz",
         {}},
        {"a tag cut off at the end", "<title>T</title><p>text</p><a href=\"https://x.test", "T", "text", {}},
        {"an unclosed script swallows the rest",
         "<title>T</title><p>before</p><script>var a = '<p>after</p>'",
         "T",
         "before",
         {}},
        {"a lone < is text", "<title>a < b</title><p>1 < 2 <3 </p>", "a < b", "1 < 2 <3", {}},
        {"head text other than the title is ignored",
         "<head><title>T</title><meta name=x>junk</head><p>body</p>",
         "T",
         "body",
         {}},
        {"no title at all", "<p>just text</p>", "", "just text", {}},
        {"a title heading with a link keeps it in the body",
         "<h1><a href=\"https://x.test\">T</a></h1><p>b</p>",
         "T",
         "T\n\nb",
         {"https://x.test"}},
        {"only markup", "<title>T</title><p> <b></b> <a href=\"https://x.test\"></a></p>", "T", "", {}},
    };
    for (const Case& c : cases) {
        auto doc = ConvertHtml(c.html, Options());
        EXPECT_EQ(Shown(doc.header), c.header) << c.name;
        EXPECT_EQ(Shown(doc.body), c.body) << c.name;
        EXPECT_EQ(doc.links, c.links) << c.name;
        // Whatever the document held, the markup the labels see is only ours.
        auto styled = eng::ParseRichText(doc.body, true);
        // A forged link tag that slipped through unescaped would make the label see more links
        // than the converter listed.
        EXPECT_EQ(styled.links.size(), doc.links.size()) << c.name;
        // The ids must count 0, 1, 2 without gaps, since a pressed link's id is used as an index
        // into the address list.
        for (size_t i = 0; i < styled.links.size(); ++i)
            EXPECT_EQ(styled.links[i], std::to_string(i)) << c.name;
        // The header has no address list behind it, so it must not carry links at all.
        EXPECT_TRUE(eng::ParseRichText(doc.header, true).links.empty()) << c.name;
    }
}

// Five links against a limit of two leave three refused, which stay as plain words. The five words
// "link" make up exactly the 20 allowed characters, so the run of x is cut off and an ellipsis
// takes its place.
TEST(PolicyDocument, LinksAreColouredAndCappedAndTheBodyIsCutOff) {
    ConvertOptions o = Options();
    o.maxLinks = 2;
    o.maxBodyCharacters = 20;
    std::string html = "<title>T</title>";
    for (int i = 0; i < 5; ++i) html += "<a href=\"/l" + std::to_string(i) + "\">link</a> ";
    html += std::string(1000, 'x');
    auto doc = ConvertHtml(html, o);
    EXPECT_EQ(doc.links, (std::vector<std::string>{"https://policy.test/l0", "https://policy.test/l1"}));
    EXPECT_EQ(doc.refusedLinks, 3);
    EXPECT_TRUE(doc.truncated);
    EXPECT_EQ(Shown(doc.body), "link link link link link\u2026") << "blanks are not counted";
    // The colour tag encloses the link tag, and both close before the plain blank that follows.
    EXPECT_TRUE(doc.body.starts_with("<color=#112233><link=\"0\">link</link></color>")) << doc.body;
    auto styled = eng::ParseRichText(doc.body, true);
    // The runs are "link", a blank, "link", and then all the remaining text, since refused links
    // have no style of their own. The count is asserted first because the next line reads run 0.
    ASSERT_EQ(styled.runs.size(), 4u) << "two links, each with plain text after it";
    EXPECT_EQ(*styled.runs[0].color, eng::Color::Hex(0x112233));
}

// The charset given by the transport comes first, then the one in a meta tag, and UTF-8 is the
// fallback, also for a name that is not known.
TEST(PolicyDocument, TheDeclaredCharsetIsHonouredAndBadBytesBecomeReplacementCharacters) {
    struct Case {
        const char* name;
        // Raw bytes as they would arrive, not yet decoded, unlike the expected body, which is
        // readable text.
        std::string bytes;
        const char* declared;
        const char* body;
    };
    // In the broken UTF-8 case 0xFF is never valid and 0xC3 lacks its second byte, so each becomes
    // one U+FFFD. In the broken Shift_JIS case 0x93 opens a pair, but the "<" after it can't
    // complete one. It must not be swallowed, or the closing tag would show up as text.
    const Case cases[] = {
        {"utf-8 with broken bytes", "<title>T</title><p>caf\xC3\xA9 \xFF\xC3 end</p>", "",
         "caf\u00E9 \uFFFD\uFFFD end"},
        {"windows-1251 from the transport", "<title>T</title><p>\xCF\xF0\xE8\xE2\xE5\xF2</p>", "windows-1251",
         "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"windows-1251 from a meta tag", "<meta charset=\"windows-1251\"><title>T</title><p>\xEC\xE8\xF0</p>",
         "", "\u043C\u0438\u0440"},
        {"the transport wins over the meta tag",
         "<meta charset=\"windows-1251\"><title>T</title><p>caf\xC3\xA9</p>", "utf-8", "caf\u00E9"},
        {"shift_jis", "<title>T</title><p>\x93\xFA\x96\x7B</p>", "shift_jis", "\u65E5\u672C"},
        {"shift_jis with a broken pair", "<title>T</title><p>\x93</p>", "shift_jis", "\uFFFD"},
        {"an unknown charset reads as utf-8", "<title>T</title><p>caf\xC3\xA9</p>", "x-made-up", "caf\u00E9"},
    };
    for (const Case& c : cases) {
        ConvertOptions o = Options();
        o.declaredCharset = c.declared;
        EXPECT_EQ(Shown(ConvertHtml(c.bytes, o).body), c.body) << c.name;
    }
    // The quotes are removed and the name is put into lower case, so it can be compared directly.
    EXPECT_EQ(PolicyPopup::CharsetFromContentType("text/html; charset=\"Windows-1251\""), "windows-1251");
    EXPECT_EQ(PolicyPopup::CharsetFromContentType("text/html"), "");
    // The value ends at the semicolon, and whatever follows never becomes part of the charset
    // name.
    EXPECT_EQ(PolicyPopup::CharsetFromContentType("text/html; charset=utf-8;$(rm -rf)"), "utf-8");
}

// A relative address is completed from the base, and only http and https results are returned;
// other schemes and bare "#" anchors give nothing.
TEST(PolicyDocument, LinksResolveAgainstTheDocumentAndOnlyWebPagesComeBack) {
    struct Case {
        const char* base;
        const char* href;
        const char* resolved;  // "" for none
    };
    const Case cases[] = {
        {"https://a.test/x/y.html", "z.html", "https://a.test/x/z.html"},
        {"https://a.test/x/y.html", "../../../z", "https://a.test/z"},
        {"https://a.test/x/y.html", "/root", "https://a.test/root"},
        {"https://a.test/x/y.html?q", "?r=1", "https://a.test/x/y.html?r=1"},
        {"https://a.test/x/", "//b.test/p", "https://b.test/p"},
        {"https://a.test/", " HTTPS://B.test/p ", "https://B.test/p"},
        {"https://a.test/", "java\nscript:alert(1)", ""},
        {"https://a.test/", "JavaScript:alert(1)", ""},
        {"https://a.test/", "file:///etc/passwd", ""},
        {"https://a.test/", "intent://x#Intent;end", ""},
        {"https://a.test/", "#section", ""},
        {"https://a.test/", "", ""},
        {"asset:Policy/en.html", "more.html", ""},  // a shipped copy has no web address to lean on
        {"asset:Policy/en.html", "https://a.test/p", "https://a.test/p"},
        {"https://a.test/", "https://a.test/<script>", ""},
    };
    // A missing result is compared as an empty string, which matches the table's way of writing
    // "none".
    for (const Case& c : cases)
        EXPECT_EQ(ResolveLink(c.base, c.href).value_or(""), c.resolved) << c.base << " + " << c.href;
}

}  // namespace
