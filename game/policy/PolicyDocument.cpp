/*
 * Converts a policy page from raw HTML bytes into an escaped header, a rich-text body and a list
 * of link addresses. ConvertHtml settles the charset, has DecodeToUtf8 produce UTF-8, and then
 * walks the text once, with ReadTag reading the tags and DecodeEntities the runs between them.
 * BodyWriter gathers the output and holds back blanks and breaks until more text or markup
 * follows. ResolveLink decides which links are kept; a kept link's position in the list is the id
 * written into the body. The title, or failing that the first h1, becomes the header.
 */
#include "game/policy/PolicyDocument.h"

#include <fmt/format.h>
#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "engine/platform/Device.h"
#include "engine/ui/TextLayout.h"

namespace PolicyPopup {
namespace {

// Folds ASCII letters only, so the bytes of multi-byte characters pass unchanged and the locale
// plays no part.
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Lower(c);
    return out;
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
bool IsAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAlnum(char c) {
    return IsAlpha(c) || (c >= '0' && c <= '9');
}

// `what` has to be lower case already, because only the characters of `s` are folded.
bool StartsWithNoCase(std::string_view s, size_t at, std::string_view what) {
    if (at + what.size() > s.size()) return false;
    for (size_t i = 0; i < what.size(); ++i)
        if (Lower(s[at + i]) != what[i]) return false;
    return true;
}

size_t FindNoCase(std::string_view s, size_t from, std::string_view what) {
    // The bound is an addition because `s.size() - what.size()` would wrap around for a text
    // shorter than `what`.
    for (size_t i = from; i + what.size() <= s.size(); ++i)
        if (StartsWithNoCase(s, i, what)) return i;
    return std::string_view::npos;
}

// A charset name as documents write it, checked: letters, digits and a few marks, short.
std::string CleanCharset(std::string_view name) {
    while (!name.empty() && (IsSpace(name.front()) || name.front() == '"' || name.front() == '\''))
        name.remove_prefix(1);
    size_t end = 0;
    while (end < name.size() && (IsAlnum(name[end]) || name[end] == '-' || name[end] == '_' ||
                                 name[end] == '.' || name[end] == ':'))
        ++end;
    // Reading stops at the first character a name cannot have, so a quoted "UTF8" followed by more
    // parameters gives utf8, which becomes utf-8 below. Names over 40 characters count as none.
    if (end == 0 || end > 40) return {};
    std::string out = LowerAscii(name.substr(0, end));
    if (out == "utf8") out = "utf-8";
    return out;
}

void AppendUtf8(std::string& out, char32_t c) {
    out += eng::EncodeUtf8(std::u32string_view(&c, 1));
}

// The charset a <meta> near the top of the document declares ("" for none).
std::string SniffMetaCharset(std::string_view bytes) {
    // Works on the raw bytes, as the charset is not known yet. A meta tag that the 2048-byte limit
    // cuts in two is ignored.
    std::string_view head = bytes.substr(0, std::min<size_t>(bytes.size(), 2048));
    size_t at = 0;
    while ((at = FindNoCase(head, at, "<meta")) != std::string_view::npos) {
        size_t close = head.find('>', at);
        if (close == std::string_view::npos) break;
        std::string_view tag = head.substr(at, close - at);
        // Looking for the bare word covers both forms: a charset attribute, and a content
        // attribute with "text/html; charset=..." in it.
        size_t c = FindNoCase(tag, 0, "charset");
        if (c != std::string_view::npos) {
            size_t v = c + 7;
            while (v < tag.size() && IsSpace(tag[v])) ++v;
            if (v < tag.size() && tag[v] == '=') {
                std::string name = CleanCharset(tag.substr(v + 1));
                if (!name.empty()) return name;
            }
        }
        at = close;
    }
    return {};
}

constexpr char32_t kReplacement = 0xFFFD;

struct NamedEntity {
    const char* name;
    char32_t cp;
};
// The named references a policy text plausibly uses; an unknown one stays as it is written.
constexpr NamedEntity kEntities[] = {
    {"amp", U'&'},     {"lt", U'<'},       {"gt", U'>'},      {"quot", U'"'},    {"apos", U'\''},
    {"nbsp", 0xA0},    {"copy", 0xA9},     {"reg", 0xAE},     {"trade", 0x2122}, {"mdash", 0x2014},
    {"ndash", 0x2013}, {"hellip", 0x2026}, {"laquo", 0xAB},   {"raquo", 0xBB},   {"lsquo", 0x2018},
    {"rsquo", 0x2019}, {"ldquo", 0x201C},  {"rdquo", 0x201D}, {"bdquo", 0x201E}, {"bull", 0x2022},
    {"middot", 0xB7},  {"euro", 0x20AC},   {"sect", 0xA7},    {"deg", 0xB0},     {"times", 0xD7},
    {"shy", 0xAD},     {"para", 0xB6},     {"iexcl", 0xA1},   {"iquest", 0xBF},  {"eacute", 0xE9},
    {"egrave", 0xE8},  {"agrave", 0xE0},   {"uuml", 0xFC},    {"ouml", 0xF6},    {"auml", 0xE4},
    {"szlig", 0xDF},   {"ccedil", 0xE7},   {"ntilde", 0xF1},
};

// Decodes the character references in a run of text. NUL, surrogates, code points past
// U+10FFFF and other controls a reference may name become U+FFFD.
std::string DecodeEntities(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    // One pass, and decoded characters are not looked at again: "&amp;lt;" gives the text "&lt;",
    // not a less-than sign.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t j = i + 1;
        if (j < s.size() && s[j] == '#') {
            ++j;
            bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
            if (hex) ++j;
            size_t digitsAt = j;
            uint32_t value = 0;
            bool tooBig = false;
            while (j < s.size()) {
                char c = s[j];
                int d = c >= '0' && c <= '9'          ? c - '0'
                        : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                        : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                      : -1;
                if (d < 0) break;
                // Once the value is past the last code point it stops growing, so a long run of
                // digits cannot wrap round to a valid character. The digits are still consumed.
                // For "&#x41;" the value goes 4, then 4 * 16 + 1 = 65, which is "A".
                if (!tooBig) {
                    value = value * (hex ? 16u : 10u) + uint32_t(d);
                    if (value > 0x10FFFF) tooBig = true;
                }
                ++j;
            }
            if (j == digitsAt) {  // "&#" with no digits is text
                out += s[i];
                continue;
            }
            // The semicolon is optional after a number, whereas a named reference needs one.
            if (j < s.size() && s[j] == ';') ++j;
            char32_t cp = char32_t(value);
            bool refused = tooBig || cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) ||
                           (cp < 0x20 && cp != U'\t' && cp != U'\n') || (cp >= 0x7F && cp < 0xA0);
            AppendUtf8(out, refused ? kReplacement : cp);
            // The loop's own increment then lands on the first character after the reference.
            i = j - 1;
            continue;
        }
        while (j < s.size() && IsAlnum(s[j]) && j - i < 12) ++j;
        // At most 11 letters and digits were read as the name. An unknown name falls through, so
        // just the "&" is written here and the rest follows as ordinary text.
        if (j < s.size() && s[j] == ';' && j > i + 1) {
            std::string name(s.substr(i + 1, j - i - 1));
            const NamedEntity* found = nullptr;
            for (const NamedEntity& e : kEntities)
                if (name == e.name) found = &e;
            if (found) {
                AppendUtf8(out, found->cp);
                i = j;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

// Elements whose content is never text for the reader.
bool IsDroppedContainer(std::string_view name) {
    return name == "script" || name == "style" || name == "template" || name == "iframe" ||
           name == "object" || name == "svg" || name == "math" || name == "noscript" || name == "select" ||
           name == "button";
}

bool IsBlock(std::string_view name) {
    static constexpr std::string_view kBlocks[] = {"p",       "div",    "section", "article",    "header",
                                                   "footer",  "main",   "nav",     "aside",      "table",
                                                   "address", "pre",    "ul",      "ol",         "dl",
                                                   "form",    "figure", "hr",      "blockquote", "fieldset"};
    return std::find(std::begin(kBlocks), std::end(kBlocks), name) != std::end(kBlocks);
}

bool IsHeading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
}

struct Tag {
    std::string name;  // lower case
    bool closing = false;
    std::vector<std::pair<std::string, std::string>> attributes;  // names lower case, values raw
    // The first match wins, so a repeated attribute keeps its first value.
    const std::string* Attribute(std::string_view n) const {
        for (const auto& [k, v] : attributes)
            if (k == n) return &v;
        return nullptr;
    }
};

// Reads a tag starting at s[i] == '<'; returns the position after its '>' (npos when the
// document ends inside it).
size_t ReadTag(std::string_view s, size_t i, Tag& tag) {
    size_t j = i + 1;
    if (j < s.size() && s[j] == '/') {
        tag.closing = true;
        ++j;
    }
    size_t nameAt = j;
    while (j < s.size() && (IsAlnum(s[j]) || s[j] == '-' || s[j] == ':')) ++j;
    tag.name = LowerAscii(s.substr(nameAt, j - nameAt));
    while (j < s.size()) {
        while (j < s.size() && (IsSpace(s[j]) || s[j] == '/')) ++j;
        if (j >= s.size()) return std::string_view::npos;
        if (s[j] == '>') return j + 1;
        size_t keyAt = j;
        while (j < s.size() && !IsSpace(s[j]) && s[j] != '=' && s[j] != '>' && s[j] != '/') ++j;
        std::string key = LowerAscii(s.substr(keyAt, j - keyAt));
        while (j < s.size() && IsSpace(s[j])) ++j;
        std::string value;
        if (j < s.size() && s[j] == '=') {
            ++j;
            while (j < s.size() && IsSpace(s[j])) ++j;
            // Inside quotes a ">" or a blank belongs to the value and does not end the tag. An
            // unclosed quote makes the whole tag unreadable, and the caller stops there.
            if (j < s.size() && (s[j] == '"' || s[j] == '\'')) {
                char quote = s[j++];
                size_t end = s.find(quote, j);
                if (end == std::string_view::npos) return std::string_view::npos;
                value = std::string(s.substr(j, end - j));
                j = end + 1;
            } else {
                size_t v = j;
                while (j < s.size() && !IsSpace(s[j]) && s[j] != '>') ++j;
                value = std::string(s.substr(v, j - v));
            }
        }
        // Attributes beyond the 32nd are still read past, so the end of the tag is found, but they
        // are not kept.
        if (tag.attributes.size() < 32 && !key.empty())
            tag.attributes.emplace_back(std::move(key), std::move(value));
    }
    return std::string_view::npos;
}

// The visible text of the document, built as rich text with whitespace collapsed as a browser
// would and breaks between blocks.
class BodyWriter {
public:
    explicit BodyWriter(const ConvertOptions& o) : options_(o) {}

    // Plain text (already decoded); false once the body is full.
    bool Text(std::string_view utf8) {
        for (char32_t c : eng::DecodeUtf8(utf8)) {
            if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f') {
                // Blanks are just remembered. A run of them becomes one space when the next
                // character is written, and none at a line start or at the end of the body.
                pendingSpace_ = true;
                continue;
            }
            if (full_) return false;
            // The limit counts visible characters: markup and collapsed blanks are free, and an
            // escaped "<" counts as one. The ellipsis is added once, when the first character too
            // many arrives, so a body of exactly the limit is not marked as cut.
            if (count_ >= options_.maxBodyCharacters) {
                full_ = true;
                out_ += "\u2026";
                return false;
            }
            Flush();
            if (c == U'<')
                out_ += "<lt>";
            else
                AppendUtf8(out_, c);
            ++count_;
        }
        return !full_;
    }
    // A line break (1) or a paragraph break (2) before the next text.
    void Break(int kind) {
        // Breaks before any text are dropped, so the body cannot start with blank lines. Otherwise
        // the larger kind wins: a list item's 1 after a paragraph's 2 stays 2, and adjoining
        // blocks do not pile up empty lines.
        if (out_.empty() || atLineStart_) {
            if (!out_.empty()) pendingBreak_ = std::max(pendingBreak_, kind);
            pendingSpace_ = false;
            return;
        }
        pendingBreak_ = std::max(pendingBreak_, kind);
        pendingSpace_ = false;
    }
    // A <br>: each one counts, up to a blank line.
    void LineBreak() {
        if (out_.empty()) return;
        // Two or more in a row reach 2, which is one blank line; a paragraph break already waiting
        // stays at 2.
        pendingBreak_ = std::min(pendingBreak_ + 1, 2);
        pendingSpace_ = false;
    }
    // Markup of our own, written at the next text's place.
    void Markup(std::string_view m) {
        // Uses FlushBreak and not Flush, so the line still counts as unstarted after the markup
        // and a blank right behind an opening tag is dropped there.
        FlushBreak();
        // A blank before the markup stays outside it (a link does not begin with a blank).
        if (pendingSpace_ && !atLineStart_ && !out_.empty()) out_ += ' ';
        pendingSpace_ = false;
        out_ += m;
    }
    // Writes without flushing, so a closing tag sits directly behind its text and a waiting blank
    // or break comes after it.
    void MarkupAtEnd(std::string_view m) { out_ += m; }
    bool Full() const { return full_; }
    std::string& Out() { return out_; }
    size_t Size() const { return out_.size(); }

private:
    void FlushBreak() {
        if (pendingBreak_ > 0 && !out_.empty()) {
            out_ += pendingBreak_ >= 2 ? "\n\n" : "\n";
            atLineStart_ = true;
            pendingSpace_ = false;
        }
        pendingBreak_ = 0;
    }
    void Flush() {
        FlushBreak();
        if (pendingSpace_ && !atLineStart_ && !out_.empty()) out_ += ' ';
        pendingSpace_ = false;
        atLineStart_ = false;
    }
    // Held by reference, so the options must outlive the writer.
    const ConvertOptions& options_;
    std::string out_;
    size_t count_ = 0;
    bool pendingSpace_ = false;
    int pendingBreak_ = 0;
    bool atLineStart_ = true;
    bool full_ = false;
};

// Makes a one-line title: blanks at the ends go, runs inside become one space, and control
// characters vanish. Unlike the body, it treats a no-break space as a blank.
std::string CollapsedPlain(std::string_view utf8, size_t maxCharacters) {
    std::string out;
    bool space = false;
    size_t n = 0;
    for (char32_t c : eng::DecodeUtf8(utf8)) {
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r' || c == U'\f' || c == 0xA0) {
            space = true;
            continue;
        }
        if (c < 0x20) continue;
        // A waiting space is counted together with the character after it, so the cut never leaves
        // a space before the ellipsis. With a limit of 9, "Privacy Policy" has 7 after the first
        // word, takes " P" to reach 9 and ends as "Privacy P" plus the ellipsis.
        size_t need = space && !out.empty() ? 2 : 1;
        if (n + need > maxCharacters) {
            out += "\u2026";
            break;
        }
        if (need == 2) out += ' ';
        space = false;
        AppendUtf8(out, c);
        n += need;
    }
    return out;
}

std::string ColorHex(eng::Color c) {
    // Each channel is clamped to 0..1 and rounded: 0.5 gives 127.5, so 128, written "80". Alpha is
    // not written.
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return fmt::format("#{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b));
}

// The parts of an absolute http(s) address: "https://host:port" and the path with its query.
struct UrlParts {
    std::string scheme;  // "http" or "https"
    std::string origin;  // scheme://authority
    std::string path;    // from the first '/' after the authority, without the fragment
};

std::optional<UrlParts> SplitUrl(std::string_view url) {
    size_t colon = url.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string scheme = LowerAscii(url.substr(0, colon));
    if (scheme != "http" && scheme != "https") return std::nullopt;
    if (url.substr(colon, 3) != "://") return std::nullopt;
    size_t authorityAt = colon + 3;
    size_t pathAt = url.find_first_of("/?#", authorityAt);
    if (pathAt == std::string_view::npos) pathAt = url.size();
    // An address without a host is refused, as nothing could be resolved against it.
    if (pathAt == authorityAt) return std::nullopt;
    UrlParts p;
    p.scheme = scheme;
    p.origin = scheme + "://" + std::string(url.substr(authorityAt, pathAt - authorityAt));
    std::string_view rest = url.substr(pathAt);
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
    // The path always starts with "/", which RemoveDotSegments and the directory lookup in
    // ResolveLink rely on. A host followed directly by "?q=1" gets the path "/?q=1".
    p.path = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
    return p;
}

// Removes "." and ".." segments from a path (the query is left alone).
std::string RemoveDotSegments(const std::string& pathAndQuery) {
    // The path must begin with "/", as the scan starts behind it. "/a/b/../c?x" collects a and b,
    // drops b, adds c and gives "/a/c?x". A ".." at the root has nothing to drop and is ignored.
    size_t q = pathAndQuery.find('?');
    std::string path = pathAndQuery.substr(0, q);
    std::string query = q == std::string::npos ? "" : pathAndQuery.substr(q);
    std::vector<std::string> parts;
    size_t at = 1;
    bool trailing = false;
    // The bound includes the end of the path, so "/a/" yields a last empty segment and keeps its
    // closing slash.
    while (at <= path.size()) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        std::string seg = path.substr(at, end - at);
        // A path ending in a dot segment names a directory: "/a/b/.." becomes "/a/", not "/a".
        trailing = end < path.size() ? false : (seg == "." || seg == "..");
        if (seg == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (seg != ".") {
            parts.push_back(seg);
        }
        at = end + 1;
    }
    std::string out;
    for (const auto& p : parts) out += "/" + p;
    if (out.empty() || trailing) out += "/";
    return out + query;
}

}  // namespace

std::string CharsetFromContentType(std::string_view contentType) {
    // "text/html; charset=UTF-8" gives "utf-8". A header without a charset gives "", which lets
    // ConvertHtml look at the document itself.
    size_t c = FindNoCase(contentType, 0, "charset");
    if (c == std::string_view::npos) return {};
    size_t v = c + 7;
    while (v < contentType.size() && IsSpace(contentType[v])) ++v;
    if (v >= contentType.size() || contentType[v] != '=') return {};
    return CleanCharset(contentType.substr(v + 1));
}

std::string DecodeToUtf8(std::string_view bytes, std::string_view charset) {
    std::string name = CleanCharset(charset);
    // ASCII is a subset of UTF-8, so these names share the path that needs no iconv.
    if (name.empty() || name == "utf-8" || name == "us-ascii" || name == "ascii") {
        if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
        // Re-encoding through the decoder turns every broken sequence into U+FFFD.
        return eng::EncodeUtf8(eng::DecodeUtf8(bytes));
    }
    // A charset iconv does not know is read as UTF-8, so the reader gets replacement characters in
    // places and not a failed load.
    iconv_t cd = iconv_open("UTF-8", name.c_str());
    // NOLINTNEXTLINE(performance-no-int-to-ptr): iconv_open's documented failure value
    if (cd == reinterpret_cast<iconv_t>(-1)) return eng::EncodeUtf8(eng::DecodeUtf8(bytes));
    std::string out;
    out.reserve(bytes.size() * 2);
    std::array<char, 4096> buffer{};
    std::string in(bytes);
    char* inPtr = in.data();
    size_t inLeft = in.size();
    while (inLeft > 0) {
        char* outPtr = buffer.data();
        size_t outLeft = buffer.size();
        size_t r = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), buffer.size() - outLeft);
        if (r == size_t(-1)) {
            // The output buffer was merely full. What it held is already appended, and the next
            // round goes on from where the input stopped.
            if (errno == E2BIG) continue;
            // A byte that is not valid in the charset (or a sequence cut off at the end).
            out += "\uFFFD";
            // iconv stops in front of the bad sequence. Skipping one byte guarantees progress, so
            // the loop ends even when all of the input is bad.
            ++inPtr;
            --inLeft;
            // Puts the converter back into its initial state, so the bad sequence does not affect
            // what follows.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    iconv_close(cd);
    // What iconv wrote is UTF-8, but a charset such as UTF-16 may carry lone surrogates through.
    return eng::EncodeUtf8(eng::DecodeUtf8(out));
}

std::optional<std::string> ResolveLink(std::string_view baseUrl, std::string_view href) {
    std::string h;
    for (char c : href)
        if (static_cast<unsigned char>(c) > 0x20 || c == ' ') h += c;  // browsers drop tabs and newlines
    while (!h.empty() && h.front() == ' ') h.erase(h.begin());
    while (!h.empty() && h.back() == ' ') h.pop_back();
    // A link to a place within the same page has no page to open, so it stays plain text.
    if (h.empty() || h.front() == '#') return std::nullopt;
    std::string resolved;
    size_t schemeEnd = 0;
    while (schemeEnd < h.size() &&
           (IsAlnum(h[schemeEnd]) ||
            (schemeEnd > 0 && (h[schemeEnd] == '+' || h[schemeEnd] == '-' || h[schemeEnd] == '.'))))
        ++schemeEnd;
    // A colon makes a scheme only if nothing but scheme characters precede it: "mailto:x" has one
    // and is refused below, while "a/b:c" stops at the slash and counts as relative.
    if (schemeEnd > 0 && schemeEnd < h.size() && h[schemeEnd] == ':' && IsAlpha(h[0])) {
        std::string scheme = LowerAscii(std::string_view(h).substr(0, schemeEnd));
        if (scheme != "http" && scheme != "https") return std::nullopt;
        resolved = scheme + h.substr(schemeEnd);
    } else {
        // A shipped copy has an "asset:" base, which SplitUrl refuses, so relative links in it
        // stay plain text and absolute ones still work.
        std::optional<UrlParts> base = SplitUrl(baseUrl);
        if (!base) return std::nullopt;
        if (h.starts_with("//")) {
            resolved = base->scheme + ":" + h;
        } else if (h.front() == '/') {
            resolved = base->origin + RemoveDotSegments(h);
        } else if (h.front() == '?') {
            // A bare query replaces the base's query and keeps its path.
            resolved = base->origin + base->path.substr(0, base->path.find('?')) + h;
        } else {
            std::string dir = base->path.substr(0, base->path.find('?'));
            // Everything after the last slash is the page's own name and goes. From
            // "/docs/en/index?v=2", "../faq" is joined as "/docs/en/../faq" and ends as
            // "/docs/faq".
            dir = dir.substr(0, dir.rfind('/') + 1);
            resolved = base->origin + RemoveDotSegments(dir + h);
        }
    }
    // Catches what the branches let through, such as "https:page", which has an accepted scheme
    // but no host. The device has the last word, so a kept link is one it agrees to open.
    if (!SplitUrl(resolved) || !eng::Device::IsOpenableUrl(resolved)) return std::nullopt;
    return resolved;
}

ConvertedDocument ConvertHtml(std::string_view bytes, const ConvertOptions& options) {
    ConvertedDocument doc;
    // The order of trust is the server's header, then a byte order mark, then a meta tag, then
    // UTF-8.
    std::string charset = CleanCharset(options.declaredCharset);
    if (charset.empty() && bytes.starts_with("\xEF\xBB\xBF")) charset = "utf-8";
    if (charset.empty()) charset = SniffMetaCharset(bytes);
    if (charset.empty()) charset = "utf-8";
    doc.charset = charset;
    // The view below points into this string, so it has to live until the walk is over.
    const std::string text = DecodeToUtf8(bytes, charset);
    const std::string_view s = text;

    BodyWriter body(options);
    const std::string linkColor = ColorHex(options.hyperlinkColor);
    std::string title, firstH1;
    bool inTitle = false, inHead = false;
    bool titleSeen = false;
    int h1State = 0;  // 0 none yet, 1 inside the first, 2 done
    size_t h1Begin = 0, h1End = 0;
    int boldDepth = 0;
    bool inLink = false;
    std::vector<int> listCounters;  // -1 for a bulleted list, else the next number

    auto closeLink = [&] {
        if (inLink) body.MarkupAtEnd("</link></color>");
        inLink = false;
    };

    size_t i = 0;
    while (i < s.size() && !body.Full()) {
        if (s[i] != '<') {
            size_t end = s.find('<', i);
            if (end == std::string_view::npos) end = s.size();
            std::string decoded = DecodeEntities(s.substr(i, end - i));
            if (inTitle) {
                if (title.size() < 4096) title += decoded;
            } else if (!inHead) {
                // The first h1's text is collected apart as well as written to the body, because
                // it is not known yet whether a title will make it the header.
                if (h1State == 1 && firstH1.size() < 4096) firstH1 += decoded;
                body.Text(decoded);
            }
            i = end;
            continue;
        }
        if (s.substr(i, 4) == "<!--") {
            size_t end = s.find("-->", i + 4);
            // A comment that is never closed swallows the rest of the document.
            i = end == std::string_view::npos ? s.size() : end + 3;
            continue;
        }
        if (i + 1 < s.size() && (s[i + 1] == '!' || s[i + 1] == '?')) {
            size_t end = s.find('>', i);
            i = end == std::string_view::npos ? s.size() : end + 1;
            continue;
        }
        // A "<" counts as a tag only before a letter, or before a slash and a letter. In "a < b"
        // it is written as text.
        bool looksLikeTag = i + 1 < s.size() &&
                            (IsAlpha(s[i + 1]) || (s[i + 1] == '/' && i + 2 < s.size() && IsAlpha(s[i + 2])));
        if (!looksLikeTag) {
            if (inTitle)
                title += '<';
            else if (!inHead)
                body.Text("<");
            ++i;
            continue;
        }
        Tag tag;
        size_t after = ReadTag(s, i, tag);
        if (after == std::string_view::npos) break;  // the document ends inside a tag
        i = after;
        const std::string& n = tag.name;
        // Skips straight to the closing tag, since a script may contain "<" that is not markup.
        // Without a closing tag nothing after it can be told apart from the content, so the walk
        // ends.
        if (!tag.closing && IsDroppedContainer(n)) {
            size_t end = FindNoCase(s, i, "</" + n);
            if (end == std::string_view::npos) break;
            size_t close = s.find('>', end);
            i = close == std::string_view::npos ? s.size() : close + 1;
            continue;
        }
        if (n == "title") {
            inTitle = !tag.closing;
            if (tag.closing) titleSeen = true;
            continue;
        }
        if (inTitle) continue;  // a tag inside the title is not text
        if (n == "head") {
            inHead = !tag.closing;
            continue;
        }
        // Ends the head even where its closing tag was left out; otherwise the whole body would be
        // skipped as head content.
        if (n == "body") {
            inHead = false;
            continue;
        }
        if (inHead) continue;
        if (n == "br") {
            body.LineBreak();
        } else if (IsHeading(n)) {
            if (!tag.closing) {
                closeLink();
                body.Break(2);
                if (n == "h1" && h1State == 0) {
                    h1State = 1;
                    // Taken before Markup writes the waiting break, so the marked range includes
                    // the blank line in front of the heading.
                    h1Begin = body.Size();
                }
                body.Markup("<b>");
                ++boldDepth;
            } else {
                // The link opened inside the heading's bold, so it has to close first to keep the
                // markup nested.
                closeLink();
                if (boldDepth > 0) {
                    body.MarkupAtEnd("</b>");
                    --boldDepth;
                }
                if (n == "h1" && h1State == 1) {
                    // Taken after the closing bold tag and before the next break, so the range
                    // holds the heading's complete markup.
                    h1State = 2;
                    h1End = body.Size();
                }
                body.Break(2);
            }
        } else if (n == "b" || n == "strong") {
            if (!tag.closing) {
                body.Markup("<b>");
                // The depth counts the bold tags still open. A closing tag without an opening one
                // is ignored, and those left open are closed after the walk.
                ++boldDepth;
            } else if (boldDepth > 0) {
                body.MarkupAtEnd("</b>");
                --boldDepth;
            }
        } else if (n == "ul" || n == "ol") {
            if (!tag.closing) {
                if (listCounters.size() < 16) listCounters.push_back(n == "ol" ? 1 : -1);
            } else if (!listCounters.empty()) {
                listCounters.pop_back();
            }
            body.Break(2);
        } else if (n == "li" && !tag.closing) {
            body.Break(1);
            std::string marker = "\u2022 ";
            // The counter moves on after use, so items read "1. ", "2. " and so on. The innermost
            // list decides, and an item outside a list gets a bullet. The marker's blank waits in
            // the writer until the item has text.
            if (!listCounters.empty() && listCounters.back() > 0)
                marker = fmt::format("{}. ", listCounters.back()++);
            body.Text(marker);
        } else if (n == "tr" || n == "dt" || n == "dd") {
            body.Break(1);
        } else if (n == "td" || n == "th") {
            // Cells on a row are kept apart by one blank, which disappears in front of the first
            // cell.
            body.Text(" ");
        } else if (IsBlock(n)) {
            body.Break(2);
        } else if (n == "a") {
            closeLink();  // links do not nest
            if (tag.closing) continue;
            const std::string* href = tag.Attribute("href");
            if (!href) continue;
            std::optional<std::string> url = ResolveLink(options.baseUrl, DecodeEntities(*href));
            // The link's text is still written by the following rounds, only without colour or id.
            if (!url || doc.links.size() >= options.maxLinks) {
                ++doc.refusedLinks;
                continue;
            }
            // Added before the id is made, so the first link gets id 0, the same index OpenLink
            // looks up. Refused links take no id.
            doc.links.push_back(*url);
            body.Markup(fmt::format("<color={}><link=\"{}\">", linkColor, doc.links.size() - 1));
            inLink = true;
        }
    }
    // The walk can stop anywhere, at the size limit or at a broken tag, so whatever is still open
    // is closed here.
    closeLink();
    while (boldDepth-- > 0) body.MarkupAtEnd("</b>");
    if (h1State == 1) h1End = body.Size();  // an <h1> never closed runs to the end

    doc.truncated = body.Full();
    std::string header = titleSeen || !title.empty() ? CollapsedPlain(title, options.maxTitleCharacters) : "";
    std::string out = std::move(body.Out());
    // Also reached when the title is there but blank. With a real title the h1 stays in the body.
    if (header.empty() && h1State > 0) {
        header = CollapsedPlain(firstH1, options.maxTitleCharacters);
        // The heading became the title; the body does not say it again.
        // Only a plain heading is cut out: one with links (whose ids are taken) or with bold
        // markup crossing its edges stays, so the body's markup stays whole.
        if (!header.empty() && h1End >= h1Begin && h1End <= out.size()) {
            // For "Hi", the heading "Privacy" and then "Text", the range runs from 2 to 18: two
            // newlines, 3 characters of opening tag, 7 of text and 4 of closing tag. Cutting it
            // leaves "Hi", a blank line and "Text".
            std::string_view heading = std::string_view(out).substr(h1Begin, h1End - h1Begin);
            auto count = [heading](std::string_view what) {
                size_t n = 0;
                for (size_t at = heading.find(what); at != std::string_view::npos;
                     at = heading.find(what, at + 1))
                    ++n;
                return n;
            };
            // The view points into `out` and must not be used after the erase.
            if (count("<link=") == 0 && count("<b>") == count("</b>")) out.erase(h1Begin, h1End - h1Begin);
        }
    }
    while (!out.empty() && (out.front() == '\n' || out.front() == ' ')) out.erase(out.begin());
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
    // The title was gathered as plain text, so a "<" in it has to be escaped or the window would
    // read it as markup.
    doc.header = eng::EscapeRichText(header);
    // Nothing but markup (an empty heading, an empty link) is no text.
    doc.body = eng::StripRichText(out).find_first_not_of(" \n") == std::string::npos ? "" : out;
    // Without a body no text carries the ids, so the links go too. DocLoader treats the empty body
    // as a failed load.
    if (doc.body.empty()) doc.links.clear();
    return doc;
}

}  // namespace PolicyPopup
