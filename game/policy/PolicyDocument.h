#pragma once
// Turns a downloaded policy document into the rich text the consent window shows. The document
// comes from outside and is never trusted: only a small part of HTML is read (the title, or else
// the first <h1>; paragraphs, line breaks, headings, lists and links), scripts, styles and
// comments are dropped, nothing is run or fetched, our own text markup in it is escaped, and the
// body and its links are capped. Pure: no engine, no logging; the fuzz target calls it directly.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace PolicyPopup {

struct ConvertOptions {
    // Links are shown in this colour.
    eng::Color hyperlinkColor = eng::Color::Hex(0x2a6fdb);
    // The address the document was read from (after redirects): relative links resolve against it.
    std::string baseUrl;
    // The charset the transport declared ("" when it said none); it wins over the document's own.
    std::string declaredCharset;
    // Visible characters of the body kept; the rest is cut off with an ellipsis.
    size_t maxBodyCharacters = 24000;
    size_t maxTitleCharacters = 160;
    // Links that become tappable; later ones are shown as plain text.
    size_t maxLinks = 64;
};

struct ConvertedDocument {
    std::string header;              // rich text, empty when the document has no title
    std::string body;                // rich text, empty when the document has no text
    std::vector<std::string> links;  // the address of link id i ("<link=\"i\">")
    std::string charset;             // the charset the bytes were read in
    bool truncated = false;          // the body was cut at maxBodyCharacters
    int refusedLinks = 0;            // links shown as plain text (not http or https, or over the cap)
};

ConvertedDocument ConvertHtml(std::string_view bytes, const ConvertOptions& options);

// The charset a Content-Type value names ("text/html; charset=UTF-8" -> "utf-8"), lower case;
// "" when it names none or an unusable one.
std::string CharsetFromContentType(std::string_view contentType);

// The bytes decoded from `charset` into UTF-8: a byte sequence that is not valid in it becomes
// U+FFFD. An unknown charset reads as UTF-8.
std::string DecodeToUtf8(std::string_view bytes, std::string_view charset);

// A link's address resolved against the document's: only http and https addresses that the
// device would open come back; in-page anchors, other schemes and junk give nothing.
std::optional<std::string> ResolveLink(std::string_view baseUrl, std::string_view href);

}  // namespace PolicyPopup
