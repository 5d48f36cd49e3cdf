// Fuzz target for font loading: any bytes as a font file (a .ttf, or a face of a .ttc) open as a
// face or fail with a reason; a face that opens shapes a line of mixed text and rasterizes its
// glyphs into the atlas without crashing, at a size a label may ask for.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/TextLayout.h"

namespace {
void Check(bool ok) {
    if (!ok) std::abort();
}
// Faces open from a file: one per process, rewritten for every input.
const std::string& FontFile() {
    static const std::string path = "/tmp/bar-fuzz-font-" + std::to_string(::getpid()) + ".ttf";
    return path;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet =
        (eng::Log::SetConsoleEnabled(false), std::atexit([] { std::remove(FontFile().c_str()); }), true);
    (void)quiet;
    std::FILE* f = std::fopen(FontFile().c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    for (int index : {0, 1}) {
        auto face = eng::FontFace::Open(FontFile(), index, "fuzz");
        if (!face) {
            Check(!face.ErrorMessage().empty());
            continue;
        }
        eng::Font font({face.Value()}, {}, "en");
        eng::TextSettings settings;
        settings.pixelSize = 24;
        settings.width = 200;
        auto styled = eng::ParseRichText("Hello, <b>Привет</b> 你好 fi\xef\xac\x81", true);
        eng::TextLines lines = eng::LayoutText(styled, font, settings);
        (void)lines;
        for (uint32_t cp : {uint32_t('A'), uint32_t(0x43f), uint32_t(0x4f60), uint32_t(0)}) {
            uint32_t glyph = face.Value()->GlyphIndex(cp);
            (void)eng::GlyphAtlas::Get().Glyph(*face.Value(), glyph, 24, cp == 'A');
        }
    }
    eng::GlyphAtlas::Get().Reset();  // a fresh atlas: faces of earlier inputs are gone
    return 0;
}
