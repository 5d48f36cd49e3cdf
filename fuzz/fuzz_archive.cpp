// Fuzz target for the packed asset tree: any bytes as the archive must open or be refused, never
// crash, hang or read past what they hold. Every name the bytes' own directory lists is looked up
// and read; a read that succeeds returns exactly the bytes the directory describes (its size and
// its checksum), since wrong bytes from a damaged package would reach the decoders as good data.
#include <unistd.h>
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/AssetArchive.h"

namespace {
namespace fs = std::filesystem;

void Check(bool ok) {
    if (!ok) std::abort();
}

uint32_t U16(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8;
}
uint32_t U32(const uint8_t* p) {
    return U16(p) | U16(p + 2) << 16;
}

// What one central-directory record of the input claims.
struct Claim {
    std::string name;
    uint32_t crc = 0;
    uint32_t size = 0;
};

// Every central-directory record found anywhere in the bytes, whether or not the archive's end
// record points at it, so that stray and overlapping records are looked up too.
std::vector<Claim> Claims(const uint8_t* data, size_t size) {
    std::vector<Claim> claims;
    for (size_t at = 0; at + 46 <= size; ++at) {
        if (std::memcmp(data + at, "PK\1\2", 4) != 0) continue;
        size_t nameLength = U16(data + at + 28);
        if (at + 46 + nameLength > size) continue;
        Claim c;
        c.name.assign(reinterpret_cast<const char*>(data + at + 46), nameLength);
        c.crc = U32(data + at + 16);
        c.size = U32(data + at + 24);
        claims.push_back(std::move(c));
    }
    return claims;
}

// The archive is opened by name, as the program opens its package; the file lives on a RAM disk
// where there is one.
struct Scratch {
    std::string file;
    Scratch() {
        std::error_code ec;
        std::string root = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : fs::temp_directory_path(ec).string();
        file = root + "/bar-fuzz-archive-" + std::to_string(getpid()) + ".zip";
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove(file, ec);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = (eng::Log::SetConsoleEnabled(false), true);
    (void)quiet;
    static const Scratch scratch;
    {
        std::ofstream out(scratch.file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    auto archive = eng::OpenAssetArchive(scratch.file);
    if (!archive) {
        Check(!archive.ErrorMessage().empty());
        return 0;
    }
    const eng::AssetSource& source = *archive.Value();
    std::vector<Claim> claims = Claims(data, size);
    claims.push_back({"missing/never.png", 0, 0});
    for (const Claim& claim : claims) {
        if (source.Find(claim.name) != eng::AssetSource::Lookup::Found) continue;
        float last = 0;
        auto bytes = source.Read(claim.name, [&](float p) {
            Check(p >= 0 && p <= 1);
            last = p;
        });
        if (!bytes) {
            Check(!bytes.ErrorMessage().empty());
            continue;
        }
        // A name listed twice is read as one of its records: the bytes must match that one.
        bool matchesOne = false;
        uLong crc = crc32(crc32(0L, Z_NULL, 0), bytes.Value().data(), uInt(bytes.Value().size()));
        for (const Claim& c : claims)
            if (c.name == claim.name && c.size == bytes.Value().size() && c.crc == uint32_t(crc))
                matchesOne = true;
        Check(matchesOne);
    }
    return 0;
}
