// The asset tree read through SDL_RWops: one zip archive as a phone's package holds it, and the
// files SDL opens by name. Archives are written here byte by byte, so each damage is exact.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AssetArchive.h"
#include "engine/resources/Resources.h"
#include "tests/platform/TempDir.h"

namespace {
using eng::Resources;

// Builds zip archives in memory, writes them to a fresh temporary folder and reads them back
// through the engine's resource layer. Tree lists the members, MakeZip turns them into archive
// bytes, and the fixture's Write puts those bytes on disk for OpenAssetArchive; what that returns
// becomes the source behind the static Resources calls. The damage tests change the bytes between
// MakeZip and Write, so everything except the chosen bytes stays valid. The source is shared by
// the whole process, which is why the fixture sets the root again after each test.
struct Member {
    std::string name, data;
    // True packs the data with method 8; false stores it unchanged, which lets a test find the
    // same bytes again inside the finished archive.
    bool deflate = false;
};

// Appends the low byte first whatever the host's byte order, as zip requires; bits above the
// sixteenth are dropped.
void Put16(std::string& s, unsigned v) {
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034b50 comes out as the bytes 50 4B 03 04, which read "PK" 3 4.
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

// Negative window bits make zlib write a bare deflate stream without its own header and trailer,
// which is the form a zip entry holds. Empty input still gives a short, non-empty stream.
std::string RawDeflate(const std::string& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the settings given to deflateInit2, so it is asked for afterwards; a
    // buffer of that size lets a single Z_FINISH call complete the stream.
    std::string out(deflateBound(&z, uLong(in.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// A zip archive of the members, in order, with the directory at the end.
std::string MakeZip(const std::vector<Member>& members) {
    std::string zip, dir;
    for (const Member& m : members) {
        std::string packed = m.deflate ? RawDeflate(m.data) : m.data;
        // The checksum covers the unpacked data even for a deflated member, so a reader can only
        // compare it after inflating.
        uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()), uInt(m.data.size())));
        // These 26 bytes have the same layout in the local header and in the directory entry, so
        // one lambda writes both and the two copies cannot disagree.
        auto common = [&](std::string& s) {
            Put16(s, 20);  // version needed
            Put16(s, 0);   // flags
            Put16(s, m.deflate ? 8 : 0);
            Put16(s, 0);     // time
            Put16(s, 0x21);  // 1980-01-01
            Put32(s, crc);
            Put32(s, uint32_t(packed.size()));
            Put32(s, uint32_t(m.data.size()));
            Put16(s, unsigned(m.name.size()));
            Put16(s, 0);  // extra
        };
        // Must be taken before anything of this member is appended: the directory entry points at
        // the start of the local header.
        uint32_t local = uint32_t(zip.size());
        Put32(zip, 0x04034b50);
        common(zip);
        // The extra field has length 0, so the data starts right after the name; the damage test
        // relies on this to find it.
        zip += m.name + packed;
        Put32(dir, 0x02014b50);
        Put16(dir, 20);  // made by
        common(dir);
        Put16(dir, 0);  // comment
        Put16(dir, 0);  // disk
        Put16(dir, 0);  // internal attributes
        Put32(dir, 0);  // external attributes
        Put32(dir, local);
        dir += m.name;
    }
    // Taken before the directory is appended, because the end record stores where the directory
    // begins.
    uint32_t dirAt = uint32_t(zip.size());
    zip += dir;
    // The end record is 22 bytes with no comment after it. Counted back from the end of the file,
    // the directory offset starts at 6 and this disk's number at 18, the positions the damage test
    // patches.
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, unsigned(members.size()));
    Put16(zip, unsigned(members.size()));
    Put32(zip, uint32_t(dir.size()));
    Put32(zip, dirAt);
    Put16(zip, 0);
    return zip;
}

const std::string kTable = R"([{"name":"Mojito"},{"name":"Negroni"},{"name":"Mojito"},{"name":"Mojito"}])";
// The explicit length of 16 is needed: without it the string would stop at the first NUL, after 8
// bytes.
const std::string kPicture("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);

// Covers a folder entry, deflated and stored members, a file at the top level and an empty file
// that is still deflated.
std::vector<Member> Tree() {
    return {{"Data/", ""},
            {"Data/CocktailData.json", kTable, true},
            {"Art/Glasses/Tall.png", kPicture},
            {"Localization.xml", "<texts/>", true},
            {"Data/Empty.txt", "", true}};
}

class AssetArchiveTest : public ::testing::Test {
protected:
    // Runs before dir is destroyed, while the archive file still exists.
    void TearDown() override { Resources::SetRoot(""); }
    // The file name is the same on each call and the old content is truncated, so a later call
    // replaces the earlier archive.
    std::string Write(const std::string& bytes) {
        std::string file = dir / "assets.zip";
        testutil::WriteAll(file, bytes);
        return file;
    }
    testutil::TempDir dir;
};

TEST_F(AssetArchiveTest, ResourcesReadThePackedTreeLikeAFolder) {
    auto archive = eng::OpenAssetArchive(Write(MakeZip(Tree())));
    ASSERT_TRUE(archive) << archive.ErrorMessage();
    Resources::SetSource(archive.Value());
    EXPECT_FALSE(Resources::IsOnDisk());
    EXPECT_EQ(Resources::Root(), dir / "assets.zip");

    EXPECT_EQ(Resources::LoadText("Data/CocktailData").ValueOr(""), kTable) << "deflated, found by extension";
    auto picture = Resources::LoadBytes("Art/Glasses/Tall");
    ASSERT_TRUE(picture);
    EXPECT_EQ(std::string(picture->begin(), picture->end()), kPicture) << "stored, with its NUL bytes";
    EXPECT_EQ(Resources::LoadText("./Localization").ValueOr("?"), "<texts/>");
    EXPECT_EQ(Resources::LoadText("Data/Empty").ValueOr("?"), "");
    EXPECT_EQ(Resources::Locate("Data//CocktailData").ValueOr(""), "Data/CocktailData.json");

    auto request = Resources::LoadTextAsync("Data/CocktailData");
    request->Wait();
    ASSERT_TRUE(request->Result());
    EXPECT_EQ(request->Result().Value(), kTable);

    // Starts capturing here, so the count below covers just the lookups that follow; of these only
    // the path with ".." is logged as refused.
    eng::LogCapture log;
    EXPECT_FALSE(Resources::Exists("Data")) << "a folder entry is no file";
    EXPECT_FALSE(Resources::Exists("Data/Missing"));
    EXPECT_FALSE(Resources::LoadBytes("../assets.zip"));
    EXPECT_EQ(log.Count("RES: refused"), 1) << "the path checks come before any source";
    auto resolved = Resources::Resolve("Data/CocktailData");
    EXPECT_FALSE(resolved) << "a packed tree has no files to open by name";
    EXPECT_TRUE(log.Contains("RES: Data/CocktailData is packed in")) << resolved.ErrorMessage();
}

TEST_F(AssetArchiveTest, ADamagedArchiveIsRefusedWhole) {
    std::string good = MakeZip(Tree());
    // Works on a copy of the good archive and overwrites in place, counting from the end, so the
    // length stays the same.
    auto patched = [&](size_t fromEnd, std::string bytes) {
        std::string s = good;
        s.replace(s.size() - fromEnd, bytes.size(), bytes);
        return s;
    };
    std::string badEntry = good;
    // The first match is the directory's first entry, hence "entry 0" in the expected message.
    // Changing the fourth signature byte from 2 to 3 spoils it.
    badEntry[badEntry.find("PK\x01\x02") + 3] = '\x03';
    struct Case {
        const char* what;
        std::string bytes;
        const char* why;
    };
    // Cutting 30 bytes removes the whole 22-byte end record and the tail of the directory. The
    // patched offset F0 FF FF 00 reads as 0x00FFFFF0, far beyond this small file, while four FF
    // bytes are the zip64 marker.
    const Case cases[] = {
        {"empty file", "", "too short"},
        {"not a zip", std::string(4096, 'x'), "no end record"},
        {"cut short", good.substr(0, good.size() - 30), "no end record"},
        {"directory past its end", patched(6, std::string("\xF0\xFF\xFF\x00", 4)), "outside the archive"},
        {"several parts", patched(18, std::string("\x01\x00", 2)), "several parts"},
        {"zip64", patched(6, std::string("\xFF\xFF\xFF\xFF", 4)), "zip64"},
        {"directory entry damaged", badEntry, "directory entry 0 is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        eng::LogCapture log;
        auto archive = eng::OpenAssetArchive(Write(c.bytes));
        EXPECT_FALSE(archive);
        EXPECT_EQ(log.Count("RES: the asset archive"), 1);
        EXPECT_TRUE(log.Contains(c.why)) << (log.Lines().empty() ? "" : log.Lines().front());
    }
    eng::LogCapture log;
    EXPECT_FALSE(eng::OpenAssetArchive(dir / "none.zip"));
    EXPECT_EQ(log.Count("RES: the asset archive"), 1);
}

// Damage inside an entry shows when it is read: the load fails, no wrong bytes reach the game.
TEST_F(AssetArchiveTest, ADamagedEntryFailsItsLoadOnly) {
    std::string zip = MakeZip(Tree());
    // The first match is the name in the local header, since the directory comes later; adding its
    // length gives the first byte of packed data.
    size_t table = zip.find("Data/CocktailData.json") + std::string("Data/CocktailData.json").size();
    zip[table + 3] = char(zip[table + 3] ^ 0x55);  // inside the deflated table
    size_t picture = zip.find(kPicture);
    // Byte 9 is one of the picture's NUL bytes. The length stays right, so only the checksum can
    // reveal the change.
    zip[picture + 9] = 'X';  // inside the stored picture
    auto archive = eng::OpenAssetArchive(Write(zip));
    // Opening still succeeds because the end record and the directory are untouched.
    ASSERT_TRUE(archive);
    Resources::SetSource(archive.Value());

    eng::LogCapture log;
    EXPECT_FALSE(Resources::LoadText("Data/CocktailData"));
    EXPECT_FALSE(Resources::LoadBytes("Art/Glasses/Tall"));
    EXPECT_TRUE(log.Contains("RES: cannot read Art/Glasses/Tall.png from")) << log.Lines().size();
    EXPECT_TRUE(log.Contains("checksum mismatch"));
    EXPECT_EQ(Resources::LoadText("Localization").ValueOr(""), "<texts/>") << "the rest still reads";
}

TEST_F(AssetArchiveTest, SdlFilesAreReadByName) {
    std::string root = dir.Path() + "/tree/";
    std::filesystem::create_directories(root + "Data");
    testutil::WriteAll(root + "Data/CocktailData.json", kTable);
    Resources::SetSource(eng::SdlAssetSource(root));
    // Plain files lie underneath, but they are reached through SDL, so the source does not count
    // as being on disk.
    EXPECT_FALSE(Resources::IsOnDisk());
    EXPECT_EQ(Resources::LoadText("Data/CocktailData").ValueOr(""), kTable);
    eng::LogCapture log;
    EXPECT_FALSE(Resources::LoadText("Data/Missing"));
    EXPECT_TRUE(log.Contains("RES: missing resource Data/Missing"));
}

}  // namespace
