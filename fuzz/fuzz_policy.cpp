// Fuzz target for the downloaded policy document: any bytes, with any declared charset and base
// address, convert without crashing, hanging or leaking, and what comes out keeps the
// converter's promises: the labels see only our markup, every link id names a link, every link
// is an http or https address, and the caps hold.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/ui/TextLayout.h"
#include "game/policy/PolicyDocument.h"

namespace {
void Fail(int line) {
    std::fprintf(stderr, "fuzz_policy.cpp:%d: a promise was broken\n", line);
    std::abort();
}
}  // namespace
#define Check(ok) ((ok) ? void() : Fail(__LINE__))

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte picks the transport's charset and the document's address.
    static const char* const kCharsets[] = {"",        "utf-8",  "windows-1251", "shift_jis",
                                            "gb18030", "utf-16", "koi8-r"};
    static const char* const kBases[] = {"https://policy.test/a/b.html", "asset:Policy/privacy_en.html", ""};
    uint8_t pick = size > 0 ? data[0] : 0;
    PolicyPopup::ConvertOptions o;
    o.declaredCharset = kCharsets[pick % std::size(kCharsets)];
    o.baseUrl = kBases[(pick / 8) % std::size(kBases)];
    o.maxLinks = 8;
    o.maxBodyCharacters = 4000;
    PolicyPopup::ConvertedDocument doc = PolicyPopup::ConvertHtml(bytes.substr(size > 0 ? 1 : 0), o);

    Check(doc.links.size() <= o.maxLinks);
    for (const std::string& link : doc.links)
        Check(link.starts_with("http://") || link.starts_with("https://"));
    eng::StyledText body = eng::ParseRichText(doc.body, true);
    Check(body.links.size() == doc.links.size());
    for (size_t i = 0; i < body.links.size(); ++i) Check(body.links[i] == std::to_string(i));
    size_t visible = 0;
    for (char32_t c : body.text) visible += c != U' ' && c != U'\n';
    Check(visible <= o.maxBodyCharacters + 1);  // and the ellipsis
    eng::StyledText header = eng::ParseRichText(doc.header, true);
    Check(header.links.empty() && header.runs.size() <= 1);
    Check(header.text.size() <= o.maxTitleCharacters + 1);
    // Markup of ours is never left open; the document's own text cannot open any (its '<' is <lt>).
    auto count = [&](std::string_view what) {
        size_t n = 0;
        for (size_t at = doc.body.find(what); at != std::string::npos; at = doc.body.find(what, at + 1)) ++n;
        return n;
    };
    Check(count("<link=") == count("</link>"));
    Check(count("<b>") == count("</b>"));
    return 0;
}
