#pragma once
// Fonts: faces loaded with FreeType and shaped with HarfBuzz, glyphs rasterized on demand into
// one shared atlas texture.
//
// A Font is a chain of faces tried in order for each character (Latin and Cyrillic first, then
// the CJK face), so mixed text finds a glyph for every character it can. The CJK face depends on
// the language: Japanese and Chinese share code points but not glyph shapes, so "JP" text takes
// the Japanese face and "CN" the simplified Chinese one. FontLibrary holds the faces and gives
// the chain for a language code ("EN", "RU", "JP", "CN").
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Result.h"
#include "engine/render/Texture.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct hb_font_t;
struct hb_face_t;
struct hb_blob_t;

namespace eng {

class FontFace {
public:
    // Opens face `index` of a font file (a .ttc holds several): an absolute file name is mapped
    // from disk, a relative one is an asset read through Resources (a packed tree has no files).
    static Result<std::shared_ptr<FontFace>> Open(const std::string& file, int index, std::string name);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& Name() const { return name_; }
    // The glyph of a code point (0 when the face has none).
    uint32_t GlyphIndex(uint32_t codepoint) const;
    // Units per em (shaping results are in these units).
    int UnitsPerEm() const { return upem_; }
    // Line metrics in units per em.
    int Ascender() const { return ascender_; }
    int Descender() const { return descender_; }  // negative
    int LineGap() const { return lineGap_; }
    hb_font_t* Shaper() const { return hbFont_; }
    FT_FaceRec_* Raster() const { return ftFace_; }
    int Id() const { return id_; }

private:
    FontFace() = default;
    std::string name_;
    hb_blob_t* blob_ = nullptr;
    hb_face_t* hbFace_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    FT_FaceRec_* ftFace_ = nullptr;
    int upem_ = 1000, ascender_ = 800, descender_ = -200, lineGap_ = 0;
    int id_ = 0;
    int currentPixelSize_ = 0;
    std::shared_ptr<FT_LibraryRec_> library_;  // kept alive by every face opened with it
    friend class GlyphAtlas;
};

// A rasterized glyph in the atlas (pixels; the bitmap's offset from the pen position).
struct GlyphInfo {
    Rect uv;  // in its page, v from the bottom
    int width = 0, height = 0;
    int left = 0, top = 0;       // bitmap left and top relative to the pen on the baseline
    int atlasX = 0, atlasY = 0;  // top-left pixel in its page
    int page = 0;
    bool valid = false;
};

// The shared glyph atlas: pages of kPageSize squared pixels, filled one after the other; a glyph
// that does not fit on the last page opens a new one, so a glyph once placed stays where it is
// and the atlas holds texts of thousands of distinct characters.
//
// A frame never waits for the GPU because of a new glyph: writing into a texture that frames
// still queued by the driver read makes it finish them first. So each page is kept as a few
// textures: a page's texture is brought up to date only when no frame in flight (the one being
// drawn included) has drawn with it, and when every one of them is busy a new one is made. Texts
// ask for a page's texture when they are drawn (PageTexture) and get one with every glyph
// rasterized so far.
class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;

    static GlyphAtlas& Get();
    // The glyph of a face at a pixel size (bold: synthetic emboldening), rasterized on first use.
    const GlyphInfo& Glyph(FontFace& face, uint32_t glyph, int pixelSize, bool bold);
    // The texture to draw a page's glyphs with in the frame being drawn (see above).
    Texture* PageTexture(int page);
    // Grows only when the atlas starts over (Reset); texts compare it and rebuild their geometry.
    uint64_t Generation() const { return generation_; }
    int PageCount() const { return int(pages_.size()); }
    size_t GlyphCount() const { return glyphs_.size(); }
    // Device textures the pages have now (a few per page at most).
    int TextureCount() const;
    // A page's pixels, Alpha8, top row first.
    const std::vector<uint8_t>& PagePixels(int page) const { return pages_.at(size_t(page)).pixels; }
    // Drops every glyph (tests; a device change).
    void Reset();

private:
    GlyphAtlas();
    struct Copy {
        std::shared_ptr<Texture> texture;
        uint64_t lastDrawn = 0;                 // the device frame that last drew with it
        int dirtyMin = 1 << 30, dirtyMax = -1;  // rows written since it was last brought up to date
        bool Clean() const { return dirtyMax <= dirtyMin; }
    };
    struct Page {
        std::vector<uint8_t> pixels;
        int penX = 1, penY = 1, rowH = 0;
        std::vector<Copy> copies;
        int current = -1;  // the copy handed out last
    };
    Page& NewPage();
    // Space for a w x h bitmap on the last page (or a new one); false if it can never fit.
    bool Place(int w, int h, int& page, int& x, int& y);
    struct Key {
        int face;
        uint32_t glyph;
        int size;
        bool bold;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return (size_t(k.face) * 1000003u) ^ (size_t(k.glyph) * 7919u) ^ (size_t(k.size) << 1) ^
                   size_t(k.bold);
        }
    };
    std::vector<Page> pages_;
    std::unordered_map<Key, GlyphInfo, KeyHash> glyphs_;
    std::weak_ptr<GfxDevice> device_;  // the textures' device
    uint64_t generation_ = 1;
};

// A chain of faces for one language, with the bold chain beside it.
class Font {
public:
    Font(std::vector<std::shared_ptr<FontFace>> faces, std::vector<std::shared_ptr<FontFace>> boldFaces,
         std::string language = {})
        : faces_(std::move(faces)), bold_(std::move(boldFaces)), language_(std::move(language)) {}
    const std::vector<std::shared_ptr<FontFace>>& Faces() const { return faces_; }
    const std::vector<std::shared_ptr<FontFace>>& BoldFaces() const { return bold_; }
    // The BCP 47 tag HarfBuzz is given ("ja", "zh-Hans", ...).
    const std::string& Language() const { return language_; }
    // The face that has this character, from the bold chain when asked and there is one (the
    // first face when none has it). `synthetic` is set when bold was asked but only a regular
    // face is there, so the rasterizer emboldens it.
    FontFace* FaceFor(uint32_t codepoint, bool bold, bool* synthetic = nullptr) const;
    // Line metrics come from the first face.
    FontFace* Primary() const { return faces_.empty() ? nullptr : faces_.front().get(); }

private:
    std::vector<std::shared_ptr<FontFace>> faces_, bold_;
    std::string language_;
};

class FontLibrary {
public:
    static FontLibrary& Get();

    // Sets the font files (absolute paths, or asset paths when the tree is packed; see
    // FontFace::Open): the Latin and Cyrillic faces, regular and bold, and
    // the CJK collections with the face indices of Japanese and simplified Chinese. Faces open
    // lazily, on first use of a language that needs them; an empty bold file means none.
    void Configure(std::string latinFile, std::string latinBoldFile, std::string cjkFile,
                   std::string cjkBoldFile, int jpIndex, int scIndex);
    // The standard set under the asset root (fonts/NotoSans-*.ttf, fonts/NotoSansCJK-*.ttc with
    // JP at index 0 and SC at index 2), found through eng::Resources; false with a log line when
    // the regular Latin file is missing (without the CJK files a warning, and CJK draws nothing).
    bool LoadDefaults();
    bool Configured() const { return configured_; }

    // The chain for a language code; the default language when empty. Null when no face opens.
    // The CJK face is the Japanese one for "JP", the simplified Chinese one for "CN" and (for
    // stray CJK characters in other languages) the Japanese one otherwise.
    std::shared_ptr<Font> ForLanguage(std::string_view code);
    // The language texts use unless they name one ("EN" at first).
    void SetDefaultLanguage(std::string code) { defaultLanguage_ = std::move(code); }
    const std::string& DefaultLanguage() const { return defaultLanguage_; }
    // Forgets every face (tests).
    void Reset();

private:
    std::shared_ptr<FontFace> OpenFace(const std::string& file, int index, const std::string& name);
    std::string latin_, latinBold_, cjk_, cjkBold_;
    int jpIndex_ = 0, scIndex_ = 2;
    bool configured_ = false;
    std::string defaultLanguage_ = "EN";
    std::unordered_map<std::string, std::shared_ptr<FontFace>> faces_;
    std::unordered_map<std::string, std::shared_ptr<Font>> fonts_;
};

}  // namespace eng
