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
    // Opens face `index` of a font file (a .ttc holds several).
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
    Rect uv;  // in the atlas, v from the bottom
    int width = 0, height = 0;
    int left = 0, top = 0;       // bitmap left and top relative to the pen on the baseline
    int atlasX = 0, atlasY = 0;  // top-left pixel in the atlas
    bool valid = false;
};

// The shared glyph atlas. When it is full it is cleared and its generation grows; texts compare
// the generation and rebuild their geometry.
class GlyphAtlas {
public:
    static GlyphAtlas& Get();
    // The glyph of a face at a pixel size (bold: synthetic emboldening), rasterized on first use.
    const GlyphInfo& Glyph(FontFace& face, uint32_t glyph, int pixelSize, bool bold);
    const std::shared_ptr<Texture>& GetTexture();
    uint64_t Generation() const { return generation_; }
    int Size() const { return size_; }
    size_t GlyphCount() const { return glyphs_.size(); }
    // Drops every glyph (tests; a device change).
    void Reset();

private:
    GlyphAtlas();
    void Grow();
    void Upload();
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
    int size_ = 1024;
    std::vector<uint8_t> pixels_;  // Alpha8, top row first
    std::shared_ptr<Texture> texture_;
    std::unordered_map<Key, GlyphInfo, KeyHash> glyphs_;
    int penX_ = 1, penY_ = 1, rowH_ = 0;
    int dirtyMinY_ = 1 << 30, dirtyMaxY_ = -1;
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

    // Sets the font files (absolute paths): the Latin and Cyrillic faces, regular and bold, and
    // the CJK collections with the face indices of Japanese and simplified Chinese. Faces open
    // lazily, on first use of a language that needs them; an empty bold file means none.
    void Configure(std::string latinFile, std::string latinBoldFile, std::string cjkFile,
                   std::string cjkBoldFile, int jpIndex, int scIndex);
    // The standard set under the asset root (fonts/NotoSans-*.ttf, fonts/NotoSansCJK-*.ttc with
    // JP at index 0 and SC at index 2), found through eng::Resources; false with a log line when
    // the regular files are missing.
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
