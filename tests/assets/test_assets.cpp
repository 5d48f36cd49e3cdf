// Checks the generated asset tree against assets/art_manifest.json: every sprite, sound and font the manifest
// names exists and decodes, sizes and lengths match, colliders hug their pictures, liquids tile, sounds are
// audible without clipping or clicks, and nothing in the tree is missing from the manifest.
#include <gtest/gtest.h>
#include <sndfile.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Paths in the manifest are relative to this root, while the manifest itself is read from the
// source tree, so the two macros may name different folders.
const fs::path kRoot = BAR_TEST_ASSET_ROOT;

// Parsed on the first call and shared by the tests after that. If the file cannot be read,
// json::parse throws inside the calling test; the static then stays uninitialised, so the next
// call tries again.
const json& Manifest() {
    static const json doc = [] {
        std::ifstream in(fs::path(BAR_SOURCE_ROOT) / "assets" / "art_manifest.json");
        return json::parse(in);
    }();
    return doc;
}

// Four bytes a pixel, rows from the top of the picture down. The unique_ptr frees the pixels with
// stb's own function, and makes an Image movable but not copyable. Neither accessor checks its
// arguments: px must be set and x, y must lie inside w by h.
struct Image {
    int w = 0, h = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> px{nullptr, stbi_image_free};
    unsigned char Alpha(int x, int y) const { return px.get()[(static_cast<size_t>(y) * w + x) * 4 + 3]; }
    const unsigned char* At(int x, int y) const { return px.get() + (static_cast<size_t>(y) * w + x) * 4; }
};

// Asks stb for four channels whatever the file holds, which the `* 4` in Image relies on; n
// receives the file's own channel count and is not used. A file that fails to decode leaves px
// null, so callers assert on it before reading a pixel.
Image Load(const std::string& rel) {
    Image img;
    int n = 0;
    img.px.reset(stbi_load((kRoot / rel).c_str(), &img.w, &img.h, &n, 4));
    return img;
}

// Point in convex polygon (counter-clockwise), normalized coordinates.
bool Inside(const json& poly, double x, double y) {
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto& a = poly[i];
        const auto& b = poly[(i + 1) % poly.size()];
        // Positive when the point lies left of the edge a to b. For the edge (0,0) to (1,0) and
        // the point (0.5,0.2) it is 1 * 0.2 - 0 * 0.5 = 0.2. One negative value puts the point
        // outside; a point exactly on an edge counts as inside.
        const double cross = (b[0].get<double>() - a[0].get<double>()) * (y - a[1].get<double>()) -
                             (b[1].get<double>() - a[1].get<double>()) * (x - a[0].get<double>());
        if (cross < 0) return false;
    }
    return true;
}

struct Sound {
    int rate = 0, channels = 0;
    std::vector<float> data;  // interleaved
    // The vector counts samples of all channels together, hence both divisions: 88200 floats in
    // stereo at 44100 Hz last one second. A Sound never filled has no channels and gives 0 instead
    // of dividing by zero.
    double Seconds() const { return channels ? static_cast<double>(data.size()) / channels / rate : 0; }
};

bool Decode(const fs::path& p, Sound& out) {
    SF_INFO info{};
    SNDFILE* f = sf_open(p.c_str(), SFM_READ, &info);
    if (f == nullptr) return false;
    out.rate = info.samplerate;
    out.channels = info.channels;
    out.data.resize(static_cast<size_t>(info.frames * info.channels));
    // The readf call counts frames, one sample for each channel, so sizes in floats are frames
    // times channels.
    const sf_count_t got = sf_readf_float(f, out.data.data(), info.frames);
    sf_close(f);
    // Trimmed to what was really decoded, so a file that ends early shows up as too short in
    // Seconds() rather than padded with silence.
    out.data.resize(static_cast<size_t>(got * info.channels));
    return got > 0;
}

}  // namespace

TEST(Assets, EverySpriteDecodesWithItsSizeAndShowsSomething) {
    const json& sprites = Manifest().at("sprites");
    // Without a minimum, an empty list would pass the loop below unchecked.
    ASSERT_GT(sprites.size(), 300u);
    for (const json& s : sprites) {
        const std::string path = s.at("path");
        SCOPED_TRACE(path);
        Image img = Load(path);
        ASSERT_NE(img.px, nullptr) << stbi_failure_reason();
        EXPECT_EQ(img.w, s.at("width").get<int>());
        EXPECT_EQ(img.h, s.at("height").get<int>());
        size_t opaque = 0;
        // Looks at every second pixel of every second row; an alpha of 16 or less counts as empty.
        for (int y = 0; y < img.h; y += 2)
            for (int x = 0; x < img.w; x += 2) opaque += img.Alpha(x, y) > 16;
        EXPECT_GT(opaque, 0u) << "the picture is empty";
    }
}

TEST(Assets, ContentListsNameDrawnSpritesAndMeetTheGamesNeeds) {
    const json& m = Manifest();
    std::set<std::string> paths;
    for (const json& s : m.at("sprites")) paths.insert(s.at("path"));
    // Drawn means listed among the sprites; that those files exist and decode is the sprite test's
    // job.
    auto drawn = [&](const json& p) { return paths.count(p.get<std::string>()) == 1; };
    EXPECT_GE(m.at("cocktails").size(), 25u);
    for (const json& c : m.at("cocktails")) {
        for (const char* k : {"picture", "label", "liquid", "liquid_shaken"})
            EXPECT_TRUE(drawn(c.at(k))) << c;
        EXPECT_FALSE(c.at("name").get<std::string>().empty());
    }
    EXPECT_GE(m.at("glasses").size(), 6u);
    std::set<std::string> ids, classes;
    for (const json& i : m.at("ingredients")) {
        ids.insert(i.at("id"));
        classes.insert(i.at("class"));
        EXPECT_TRUE(drawn(i.at("card")));
        ASSERT_FALSE(i.at("floaters").empty()) << i.at("id");
        for (const json& fl : i.at("floaters")) EXPECT_TRUE(drawn(fl.at("path")));
    }
    EXPECT_TRUE(ids.count("ice_normal") && ids.count("ice_rainbow"));
    // An exact match: a new class in the manifest fails here just as a missing one does.
    EXPECT_EQ(classes, (std::set<std::string>{"Regular", "Ice", "Straw", "Canape"}));
    int regular = 0, golden = 0;
    for (const json& s : m.at("stickers")) {
        EXPECT_TRUE(drawn(s.at("picture")));
        (s.at("class") == "Golden" ? golden : regular) += 1;
    }
    EXPECT_GE(regular, 25);
    EXPECT_GE(golden, 1);
}

TEST(Assets, FloaterCollidersAreConvexAndHugTheirPictures) {
    for (const json& ing : Manifest().at("ingredients")) {
        for (const json& fl : ing.at("floaters")) {
            const std::string path = fl.at("path");
            SCOPED_TRACE(path);
            const json& poly = fl.at("collider");
            ASSERT_GE(poly.size(), 3u);
            ASSERT_LE(poly.size(), 8u);  // Box2D's polygon limit
            EXPECT_GT(fl.at("pixels_per_unit").get<double>(), 0);
            for (size_t i = 0; i < poly.size(); ++i) {
                // Three neighbouring vertices, wrapping past the end. Each corner must turn left:
                // (0,0), (1,0), (1,1) gives 1 * 1 - 0 * 0 = 1. Clockwise order gives negative
                // values, and a repeated vertex or three in a line gives 0, which fails too.
                const auto &a = poly[i], &b = poly[(i + 1) % poly.size()], &c = poly[(i + 2) % poly.size()];
                for (int k = 0; k < 2; ++k) {
                    EXPECT_GE(a[k].get<double>(), 0.0);
                    EXPECT_LE(a[k].get<double>(), 1.0);
                }
                const double cross =
                    (b[0].get<double>() - a[0].get<double>()) * (c[1].get<double>() - b[1].get<double>()) -
                    (b[1].get<double>() - a[1].get<double>()) * (c[0].get<double>() - b[0].get<double>());
                EXPECT_GT(cross, 0) << "not convex and counter-clockwise at vertex " << i;
            }
            // Most of the collider must lie over the drawn item (a collider with y flipped would not).
            Image img = Load(path);
            ASSERT_NE(img.px, nullptr);
            int inside = 0, covered = 0;
            for (int gy = 0; gy < 40; ++gy) {
                for (int gx = 0; gx < 40; ++gx) {
                    // Centres of a 40 by 40 grid over the picture, from 0.0125 to 0.9875.
                    const double x = (gx + 0.5) / 40, y = (gy + 0.5) / 40;
                    if (!Inside(poly, x, y)) continue;
                    ++inside;
                    const int px = std::min(img.w - 1, static_cast<int>(x * img.w));
                    // The collider's y grows upward and image rows grow downward, hence 1 - y: in
                    // a picture 100 pixels high, y = 0.0125 reads row 98.
                    const int py = std::min(img.h - 1, static_cast<int>((1 - y) * img.h));
                    covered += img.Alpha(px, py) > 32;
                }
            }
            // Keeps the ratio below from dividing by zero when a collider is too thin to catch a
            // grid point.
            ASSERT_GT(inside, 0);
            EXPECT_GT(static_cast<double>(covered) / inside, 0.5);
        }
    }
}

TEST(Assets, GlassCavitiesLieInsideTheGlassAndTheirMasks) {
    for (const json& g : Manifest().at("glasses")) {
        SCOPED_TRACE(g.at("id").get<std::string>());
        const json& c = g.at("cavity");
        const double x0 = c.at("x0"), y0 = c.at("y0"), x1 = c.at("x1"), y1 = c.at("y1");
        EXPECT_TRUE(0 <= x0 && x0 < x1 && x1 <= 1 && 0 <= y0 && y0 < y1 && y1 <= 1);
        Image mask = Load(g.at("mask"));
        ASSERT_NE(mask.px, nullptr);
        // The cavity is in fractions of the picture with y upward, so the centre is flipped to
        // find its row: y0 = 0.2 and y1 = 0.6 land 0.6 of the way down the mask.
        const int cx = static_cast<int>((x0 + x1) / 2 * mask.w),
                  cy = static_cast<int>((1 - (y0 + y1) / 2) * mask.h);
        EXPECT_GT(mask.Alpha(cx, cy), 200) << "cavity centre is outside the mask";
        EXPECT_EQ(mask.Alpha(2, 2), 0) << "mask covers the corner";
        for (const json& p : g.at("cavity_polygon")) {
            EXPECT_GE(p[0].get<double>(), x0 - 1e-3);
            EXPECT_LE(p[0].get<double>(), x1 + 1e-3);
        }
    }
}

TEST(Assets, LiquidTexturesTileHorizontallyAndShakenIsLighter) {
    for (const json& c : Manifest().at("cocktails")) {
        SCOPED_TRACE(c.at("id").get<std::string>());
        // Index 0 is the plain liquid and 1 the shaken one, following the order of the keys in the
        // loop.
        double lum[2] = {0, 0};
        int k = 0;
        for (const char* key : {"liquid", "liquid_shaken"}) {
            Image img = Load(c.at(key));
            ASSERT_NE(img.px, nullptr);
            double edge = 0;
            for (int y = 0; y < img.h; ++y) {
                for (int ch = 0; ch < 3; ++ch) edge += std::abs(img.At(0, y)[ch] - img.At(img.w - 1, y)[ch]);
                // Brightness is summed down the middle column and not divided by height, so
                // comparing the two sums presumes pictures equally high.
                lum[k] += img.At(img.w / 2, y)[0] + img.At(img.w / 2, y)[1] + img.At(img.w / 2, y)[2];
            }
            // The mean difference per row and colour channel, on the 0 to 255 scale: at 100 rows a
            // sum of 1500 is 5 and passes, 3600 is 12 and fails.
            EXPECT_LT(edge / (img.h * 3.0), 12.0) << key << ": left and right edges differ";
            EXPECT_EQ(img.Alpha(img.w / 2, img.h / 2), 255) << key << " is not opaque";
            ++k;
        }
        EXPECT_GT(lum[1], lum[0]);
    }
}

TEST(Assets, SoundsDecodeAreAudibleAndNeitherClipNorClick) {
    for (const json& s : Manifest().at("sounds")) {
        const std::string path = s.at("path");
        SCOPED_TRACE(path);
        Sound snd;
        ASSERT_TRUE(Decode(kRoot / path, snd));
        EXPECT_EQ(snd.rate, 44100);
        EXPECT_NEAR(snd.Seconds(), s.at("seconds").get<double>(), 0.02);
        double sum = 0, peak = 0;
        for (float v : snd.data)
            sum += static_cast<double>(v) * v, peak = std::max(peak, std::fabs(static_cast<double>(v)));
        const double rms = std::sqrt(sum / snd.data.size());
        // -40 dB is an RMS of 0.01, where full scale is 1.
        EXPECT_GT(20 * std::log10(rms), -40.0) << "nearly silent";
        EXPECT_LT(peak, 0.98) << "clips";
        const size_t n = snd.data.size(), ch = static_cast<size_t>(snd.channels);
        for (size_t c = 0; c < ch; ++c) {
            // Samples are interleaved, so channel c starts at index c and ends at n - ch + c: with
            // 10 stereo samples, channel 1 runs from index 1 to 9.
            const double first = snd.data[c], last = snd.data[n - ch + c];
            if (s.at("loop").get<bool>()) {
                // A loop's end must flow into its start: the jump is no bigger than a normal step.
                double step = 0;
                for (size_t i = ch + c; i < n; i += ch)
                    step = std::max(step, static_cast<double>(std::fabs(snd.data[i] - snd.data[i - ch])));
                // The sound's own largest step between neighbouring samples sets the limit, with a
                // little slack: a step of 0.1 allows a seam of 0.106.
                EXPECT_LE(std::fabs(last - first), step * 1.05 + 1e-3) << "loop seam jumps";
            } else {
                EXPECT_LT(std::fabs(first), 0.02) << "starts with a click";
                EXPECT_LT(std::fabs(last), 0.02) << "ends with a click";
            }
        }
    }
}

TEST(Assets, FontsAreCopiedWithValidFaces) {
    for (const json& f : Manifest().at("fonts")) {
        const std::string path = f.at("path");
        SCOPED_TRACE(path);
        std::ifstream in(kRoot / path, std::ios::binary);
        ASSERT_TRUE(in.good());
        // Zeroed first, so a file shorter than the header leaves zeros that match no accepted tag.
        unsigned char head[12] = {};
        in.read(reinterpret_cast<char*>(head), sizeof(head));
        const std::string tag(reinterpret_cast<char*>(head), 4);
        const int face = f.at("face_index");
        if (tag == "ttcf") {
            // A font collection stores its number of faces big-endian in bytes 8 to 11: 0, 0, 0, 4
            // means four faces, indices 0 to 3. A negative face_index turns into a huge unsigned
            // number and fails the comparison.
            const uint32_t count = (head[8] << 24) | (head[9] << 16) | (head[10] << 8) | head[11];
            EXPECT_LT(static_cast<uint32_t>(face), count);
        } else {
            // The explicit length matters: the tag begins with a zero byte, so a plain C string
            // would come out empty.
            EXPECT_TRUE(tag == std::string("\0\1\0\0", 4) || tag == "OTTO") << "not a font file";
            EXPECT_EQ(face, 0);
        }
    }
}

TEST(Assets, TheTreeHoldsNothingTheManifestDoesNotName) {
    std::set<std::string> named;
    for (const char* section : {"sprites", "sounds", "fonts"})
        for (const json& e : Manifest().at(section)) named.insert(e.at("path"));
    for (const char* dir : {"Art", "Sounds", "Music"}) {
        ASSERT_TRUE(fs::is_directory(kRoot / dir)) << dir;
        for (const auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
            if (!e.is_regular_file()) continue;
            // Forward slashes on every platform, relative to the root, because the set is searched
            // by exact text.
            const std::string rel = fs::relative(e.path(), kRoot).generic_string();
            EXPECT_TRUE(named.count(rel)) << rel << " is not in the manifest";
        }
    }
}
