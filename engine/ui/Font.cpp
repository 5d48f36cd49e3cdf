/*
 * Opens font files and turns their glyphs into atlas textures. FontLibrary builds one Font per
 * language code from shared faces, and a Font picks the face for each codepoint. GlyphAtlas
 * renders a glyph with FreeType on first request and packs it into a page held in CPU memory;
 * PageTexture later uploads the changed rows. Glyph therefore has to run before PageTexture, or
 * the new pixels are not in the texture it returns. Failed faces and glyphs are cached too, so
 * they are not tried again until a reset.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include <hb-ot.h>
#include <hb.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/resources/Resources.h"

namespace eng {
namespace {
// Empty texels between neighbouring glyphs, so filtering at one glyph's edge does not pick up the
// next.
constexpr int kPad = 1;
// Copies of one page: two frames in flight, the one being drawn and one to write into; more
// only when several canvases of one frame draw new glyphs onto the same page.
constexpr size_t kMaxCopies = 8;

// One FreeType library shared by every face; the last face to go takes it along.
std::shared_ptr<FT_LibraryRec_> Library() {
    // Only a weak reference stays here; the faces own the library. A failed start is not
    // remembered, so the next call tries again.
    static std::weak_ptr<FT_LibraryRec_> weak;
    if (auto lib = weak.lock()) return lib;
    FT_Library raw = nullptr;
    if (FT_Init_FreeType(&raw) != 0) return nullptr;
    std::shared_ptr<FT_LibraryRec_> lib(raw, [](FT_Library l) { FT_Done_FreeType(l); });
    weak = lib;
    return lib;
}

// Page rows count from the top, uv from the bottom, so y is flipped: in a page of 1024, a glyph at
// y 1 with height 20 starts at 1003/1024.
Rect NormalisedUv(int x, int y, int w, int h, int size) {
    float s = float(size);
    return {float(x) / s, (s - float(y) - float(h)) / s, float(w) / s, float(h) / s};
}

// Ids are not reused, so a new face cannot match atlas entries left by a closed one.
int g_nextFaceId = 1;
}  // namespace

Result<std::shared_ptr<FontFace>> FontFace::Open(const std::string& file, int index, std::string name) {
    using R = Result<std::shared_ptr<FontFace>>;
    auto lib = Library();
    if (!lib) return R::Fail("FreeType could not start");
    hb_blob_t* blob = nullptr;
    // A leading slash means a real file that HarfBuzz opens itself; other names are read into
    // memory through Resources.
    if (file.starts_with('/')) {
        blob = hb_blob_create_from_file_or_fail(file.c_str());
    } else if (auto bytes = Resources::LoadBytes(file)) {
        // The bytes move to the heap and belong to the blob, whose callback deletes them, because
        // both libraries read them for as long as the face lives.
        auto* held = new Bytes(std::move(bytes).Value());
        blob = hb_blob_create_or_fail(reinterpret_cast<const char*>(held->data()), unsigned(held->size()),
                                      HB_MEMORY_MODE_READONLY, held,
                                      [](void* p) { delete static_cast<Bytes*>(p); });
        if (!blob) delete held;
    }
    if (!blob) return R::Fail("cannot read font file " + file);
    if (index < 0 || unsigned(index) >= hb_face_count(blob)) {
        hb_blob_destroy(blob);
        return R::Fail("font file " + file + " has no face " + std::to_string(index));
    }
    // From here the face owns the blob, so the early return below frees everything through the
    // destructor.
    std::shared_ptr<FontFace> f(new FontFace());
    f->name_ = std::move(name);
    f->blob_ = blob;
    f->hbFace_ = hb_face_create(blob, unsigned(index));
    f->hbFont_ = hb_font_create(f->hbFace_);
    f->upem_ = int(hb_face_get_upem(f->hbFace_));
    // With the scale set to the em size, HarfBuzz reports positions in font units, the same units
    // as the ascender and descender below.
    hb_font_set_scale(f->hbFont_, f->upem_, f->upem_);
    unsigned len = 0;
    const char* data = hb_blob_get_data(blob, &len);
    FT_Face ft = nullptr;
    // FreeType does not copy the data, so the blob must outlive this face.
    if (FT_New_Memory_Face(lib.get(), reinterpret_cast<const FT_Byte*>(data), FT_Long(len), index, &ft) !=
        0) {
        return R::Fail("FreeType cannot open face " + std::to_string(index) + " of " + file);
    }
    f->ftFace_ = ft;
    f->library_ = lib;
    f->ascender_ = ft->ascender;
    f->descender_ = ft->descender;
    // FreeType's descender is negative: height 1200, ascender 900 and descender -200 leave a gap
    // of 100. Fonts whose height is smaller than that span get 0.
    f->lineGap_ = std::max(0, int(ft->height) - (ft->ascender - ft->descender));
    f->id_ = g_nextFaceId++;
    return f;
}

FontFace::~FontFace() {
    // The FreeType face goes first, while the blob it reads and the library it came from still
    // exist.
    if (ftFace_) FT_Done_Face(ftFace_);
    if (hbFont_) hb_font_destroy(hbFont_);
    if (hbFace_) hb_face_destroy(hbFace_);
    if (blob_) hb_blob_destroy(blob_);
}

uint32_t FontFace::GlyphIndex(uint32_t codepoint) const {
    hb_codepoint_t g = 0;
    // Glyph 0 is the font's missing glyph, so FaceFor can use the result as a yes or no.
    return hb_font_get_nominal_glyph(hbFont_, codepoint, &g) ? g : 0;
}

FontFace* Font::FaceFor(uint32_t codepoint, bool bold, bool* synthetic) const {
    if (synthetic) *synthetic = false;
    // A real bold face with the glyph wins; next comes a regular face, flagged synthetic so that
    // the caller can ask for emboldening. If no face has the codepoint, the first one is returned
    // and draws its missing glyph.
    if (bold && !bold_.empty()) {
        for (auto& f : bold_)
            if (f->GlyphIndex(codepoint)) return f.get();
    }
    for (auto& f : faces_)
        if (f->GlyphIndex(codepoint)) {
            if (synthetic) *synthetic = bold;
            return f.get();
        }
    if (bold && !bold_.empty()) return bold_.front().get();
    return faces_.empty() ? nullptr : faces_.front().get();
}

// ---------------------------------------------------------------------------------------------
GlyphAtlas& GlyphAtlas::Get() {
    static GlyphAtlas atlas;
    return atlas;
}

GlyphAtlas::GlyphAtlas() = default;

void GlyphAtlas::Reset() {
    // References from Glyph and page numbers handed out earlier are void after this; the new
    // generation marks the change.
    glyphs_.clear();
    pages_.clear();
    ++generation_;
}

int GlyphAtlas::TextureCount() const {
    int n = 0;
    for (const Page& p : pages_) n += int(p.copies.size());
    return n;
}

GlyphAtlas::Page& GlyphAtlas::NewPage() {
    Page& p = pages_.emplace_back();
    p.pixels.assign(size_t(kPageSize) * size_t(kPageSize), 0);
    return p;
}

bool GlyphAtlas::Place(int w, int h, int& page, int& x, int& y) {
    // Refuses what would not fit even on an empty page; otherwise the copy in Glyph would run past
    // the pixels.
    if (w + 2 * kPad > kPageSize || h + 2 * kPad > kPageSize) return false;
    if (pages_.empty()) NewPage();
    Page* p = &pages_.back();
    // Only the last page is filled, in shelves as tall as their tallest glyph. In a page of 1024,
    // penX 1000 and width 30 reach 1031, so the pen returns to x 1 below the current shelf.
    if (p->penX + w + kPad > kPageSize) {  // next shelf
        p->penX = 1;
        p->penY += p->rowH + kPad;
        p->rowH = 0;
    }
    // Checked after the shelf step, since moving down may be what runs out of room.
    if (p->penY + h + kPad > kPageSize) p = &NewPage();
    page = int(pages_.size()) - 1;
    x = p->penX;
    y = p->penY;
    p->penX += w + kPad;
    p->rowH = std::max(p->rowH, h);
    return true;
}

const GlyphInfo& GlyphAtlas::Glyph(FontFace& face, uint32_t glyph, int pixelSize, bool bold) {
    // Size and boldness are part of the key because each gives a different bitmap.
    Key key{face.id_, glyph, pixelSize, bold};
    auto it = glyphs_.find(key);
    if (it != glyphs_.end()) return it->second;
    GlyphInfo info;
    FT_Face ft = face.ftFace_;
    // A FreeType face has one current size, shared by all requests, so it must match before
    // loading.
    if (face.currentPixelSize_ != pixelSize) {
        FT_Set_Pixel_Sizes(ft, 0, FT_UInt(pixelSize));
        face.currentPixelSize_ = pixelSize;
    }
    if (FT_Load_Glyph(ft, glyph, FT_LOAD_TARGET_LIGHT) == 0) {
        // Thickening changes the bitmap's size and offsets, so these are read only after
        // rendering.
        if (bold) FT_GlyphSlot_Embolden(ft->glyph);
        if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL) == 0) {
            const FT_Bitmap& bm = ft->glyph->bitmap;
            int w = int(bm.width), h = int(bm.rows);
            info.left = ft->glyph->bitmap_left;
            info.top = ft->glyph->bitmap_top;
            info.width = w;
            info.height = h;
            info.valid = true;
            int page = 0, x = 0, y = 0;
            if (w > 0 && h > 0 && Place(w, h, page, x, y)) {
                Page& p = pages_[size_t(page)];
                for (int row = 0; row < h; ++row)
                    std::memcpy(&p.pixels[size_t(y + row) * size_t(kPageSize) + size_t(x)],
                                bm.buffer + ptrdiff_t(row) * bm.pitch, size_t(w));
                // Each copy keeps its own range of rows to upload, as copies are refreshed at
                // different times. Rows 10 to 30 and then 50 to 60 become 10 to 60.
                for (Copy& c : p.copies) {
                    c.dirtyMin = std::min(c.dirtyMin, y);
                    c.dirtyMax = std::max(c.dirtyMax, y + h);
                }
                info.page = page;
                info.atlasX = x;
                info.atlasY = y;
                info.uv = NormalisedUv(x, y, w, h, kPageSize);
            } else {
                // Blank glyphs such as a space, and those too large for a page, stay valid but
                // have no area to draw.
                info.width = info.height = 0;
            }
        }
    }
    // Stored even when loading or rendering failed; valid then keeps its default.
    return glyphs_.emplace(key, info).first->second;
}

Texture* GlyphAtlas::PageTexture(int index) {
    if (index < 0 || size_t(index) >= pages_.size()) return nullptr;
    auto device = CurrentDevice();
    if (device_.lock() != device) {
        // Textures of another device (tests, the program installing GL) are of no use here.
        for (Page& p : pages_) {
            p.copies.clear();
            p.current = -1;
        }
        device_ = device;
    }
    Page& page = pages_[size_t(index)];
    std::erase_if(page.copies, [](const Copy& c) { return !c.texture || c.texture->IsReleased(); });
    // Erasing shifts the indices, so current may now name another copy. That is harmless, as each
    // copy carries its own dirty range and last frame.
    if (page.current >= int(page.copies.size())) page.current = -1;
    const uint64_t frame = device->CurrentFrame();
    if (page.current >= 0 && page.copies[size_t(page.current)].Clean()) {
        Copy& c = page.copies[size_t(page.current)];
        // Recorded on every use, since it decides when this copy may be written again.
        c.lastDrawn = frame;
        return c.texture.get();
    }
    // New glyphs since the copy in use was made: bring up to date one that no frame in flight
    // reads, the one in use first (fewest rows behind), else make another.
    const uint64_t finished = device->FinishedFrame();
    int pick = -1;
    if (page.current >= 0 && page.copies[size_t(page.current)].lastDrawn <= finished) pick = page.current;
    for (size_t i = 0; pick < 0 && i < page.copies.size(); ++i)
        if (page.copies[i].lastDrawn <= finished) pick = int(i);
    if (pick < 0 && page.copies.size() >= kMaxCopies) {
        // Every copy was drawn with in frames still in flight, many times over in this frame: a
        // pathological case; the oldest is updated and the driver may wait for it.
        pick = 0;
        for (size_t i = 1; i < page.copies.size(); ++i)
            if (page.copies[i].lastDrawn < page.copies[size_t(pick)].lastDrawn) pick = int(i);
    }
    if (pick < 0) {
        // Created from the whole page, so it has no rows left to catch up.
        Copy& c = page.copies.emplace_back();
        c.texture = Texture::Create(kPageSize, kPageSize, TextureFormat::Alpha8, page.pixels.data(),
                                    "GlyphAtlas page " + std::to_string(index));
        pick = int(page.copies.size()) - 1;
    } else {
        Copy& c = page.copies[size_t(pick)];
        // A clean copy has its minimum above its maximum, which skips the upload; otherwise whole
        // rows between the two are sent.
        int y0 = std::max(c.dirtyMin, 0), y1 = std::min(c.dirtyMax, kPageSize);
        if (y1 > y0)
            c.texture->Update(0, y0, kPageSize, y1 - y0, &page.pixels[size_t(y0) * size_t(kPageSize)]);
    }
    Copy& c = page.copies[size_t(pick)];
    // An empty range: the next glyph's min and max replace both ends.
    c.dirtyMin = 1 << 30;
    c.dirtyMax = -1;
    c.lastDrawn = frame;
    page.current = pick;
    return c.texture.get();
}

// ---------------------------------------------------------------------------------------------
FontLibrary& FontLibrary::Get() {
    static FontLibrary lib;
    return lib;
}

void FontLibrary::Configure(std::string latinFile, std::string latinBoldFile, std::string cjkFile,
                            std::string cjkBoldFile, int jpIndex, int scIndex) {
    // Fonts are rebuilt with the new files, but opened faces stay cached, as their keys name the
    // file and index.
    fonts_.clear();
    latin_ = std::move(latinFile);
    latinBold_ = std::move(latinBoldFile);
    cjk_ = std::move(cjkFile);
    cjkBold_ = std::move(cjkBoldFile);
    jpIndex_ = jpIndex;
    scIndex_ = scIndex;
    configured_ = true;
}

bool FontLibrary::LoadDefaults() {
    // A folder's fonts are mapped from their files; a packed tree's are read into memory.
    auto find = [](std::string_view path) {
        return Resources::IsOnDisk() ? Resources::Resolve(path) : Resources::Locate(path);
    };
    auto latin = find("fonts/NotoSans-Regular.ttf");
    if (!latin) {
        Log::Error("UI: the interface fonts are missing from the asset tree (fonts/NotoSans-Regular.ttf)");
        return false;
    }
    // The CJK collections are large; a tree may leave them out (the web game fetches them only for
    // a player who reads Japanese or Chinese), and the Latin texts still draw.
    auto cjk = Resources::Exists("fonts/NotoSansCJK-Regular.ttc") ? find("fonts/NotoSansCJK-Regular.ttc")
                                                                  : Result<std::string>::Fail("missing");
    if (!cjk)
        Log::Warning("UI: fonts/NotoSansCJK-Regular.ttc is missing; Japanese and Chinese texts draw nothing");
    auto latinBold = find("fonts/NotoSans-Bold.ttf");
    auto cjkBold = cjk ? find("fonts/NotoSansCJK-Bold.ttc") : Result<std::string>::Fail("missing");
    // Missing optional files become empty names, which OpenFace passes over silently. 0 and 2 are
    // the Japanese and Simplified Chinese faces in the CJK collections.
    Configure(latin.Value(), latinBold ? latinBold.Value() : std::string(), cjk ? cjk.Value() : std::string(),
              cjk && cjkBold ? cjkBold.Value() : std::string(), 0, 2);
    return true;
}

void FontLibrary::Reset() {
    fonts_.clear();
    faces_.clear();
    // Makes the next ForLanguage load the default files again. Fonts still held elsewhere keep
    // their faces alive.
    configured_ = false;
    latin_.clear();
    latinBold_.clear();
    cjk_.clear();
    cjkBold_.clear();
}

std::shared_ptr<FontFace> FontLibrary::OpenFace(const std::string& file, int index, const std::string& name) {
    if (file.empty()) return nullptr;
    // One collection file holds several faces, so the index is part of the key, as in "a.ttc#2".
    std::string key = file + "#" + std::to_string(index);
    auto it = faces_.find(key);
    if (it != faces_.end()) return it->second;
    auto f = FontFace::Open(file, index, name);
    if (!f) {
        Log::Error("UI: font face {} could not be opened: {}", name, f.ErrorMessage());
        // Remembers the failure, so the error is logged once and later calls return null from the
        // cache.
        faces_[key] = nullptr;
        return nullptr;
    }
    faces_[key] = f.Value();
    return f.Value();
}

std::shared_ptr<Font> FontLibrary::ForLanguage(std::string_view codeIn) {
    std::string code(codeIn.empty() ? std::string_view(defaultLanguage_) : codeIn);
    // Upper case makes "ja" and "JA" share one cached font.
    for (auto& ch : code) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    auto it = fonts_.find(code);
    if (it != fonts_.end()) return it->second;
    if (!configured_) {
        static bool warned = false;
        // A failed load leaves configured_ false, so later calls try again; only the message below
        // is limited to once.
        if (!LoadDefaults()) {
            if (!warned) Log::Error("UI: no fonts; texts draw nothing");
            warned = true;
            return nullptr;
        }
    }
    bool chinese = code == "CN" || code == "ZH";
    // Chinese and Japanese share many codepoints but draw them differently, so the language picks
    // the face. Every other language gets the Japanese one.
    int cjkIndex = chinese ? scIndex_ : jpIndex_;
    const char* tag = code == "JP" || code == "JA" ? "ja" : chinese ? "zh-Hans" : code == "RU" ? "ru" : "en";
    std::vector<std::shared_ptr<FontFace>> regular, bold;
    // FaceFor takes the first face that has a glyph, so putting Latin first keeps letters and
    // digits out of the CJK font.
    if (auto f = OpenFace(latin_, 0, "Noto Sans")) regular.push_back(f);
    if (auto f = OpenFace(cjk_, cjkIndex, chinese ? "Noto Sans CJK SC" : "Noto Sans CJK JP"))
        regular.push_back(f);
    if (auto f = OpenFace(latinBold_, 0, "Noto Sans Bold")) bold.push_back(f);
    if (auto f = OpenFace(cjkBold_, cjkIndex, chinese ? "Noto Sans CJK SC Bold" : "Noto Sans CJK JP Bold"))
        bold.push_back(f);
    // Bold faces alone do not make a font. The null is cached until Configure or Reset clears it.
    if (regular.empty()) {
        fonts_[code] = nullptr;
        return nullptr;
    }
    auto font = std::make_shared<Font>(std::move(regular), std::move(bold), tag);
    fonts_[code] = font;
    return font;
}

}  // namespace eng
