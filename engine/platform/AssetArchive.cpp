/*
 * Reads assets through SDL_RWops, either out of one zip archive or as separate files under a
 * prefix. OpenAssetArchive finds the end record at the archive's tail, checks the directory it
 * points to and turns it into a map, then hands the map and the open file to a ZipArchiveSource. A
 * later Read looks the path up there, fetches the packed bytes under a lock, and unpacks and
 * checksums them outside it. RwFileSource keeps no handle and opens the file anew for each call.
 */
#include "engine/platform/AssetArchive.h"

#include <SDL.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <mutex>
#include <unordered_map>

#include "engine/core/Log.h"

namespace eng {
namespace {

// These are the values U32 gives for the bytes as they lie in the file: 50 4b 05 06 reads as
// 0x06054b50.
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kEntrySignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
// The three sizes cover the fixed part of each record; names, extra fields and comments of varying
// length follow it.
constexpr size_t kEndSize = 22;
constexpr size_t kEntrySize = 46;
constexpr size_t kLocalSize = 30;
// Nothing in the game comes near these; past them an entry is damage, not an asset.
constexpr uint64_t kMaxEntryBytes = 512ull << 20;
constexpr uint64_t kMaxDirectoryBytes = 64ull << 20;

// Zip fields are little-endian and may start at odd addresses, so they are put together byte by
// byte instead of through a pointer cast.
uint16_t U16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Closes the file on each early return too; unique_ptr skips the deleter for a null handle, so a
// failed open needs no special case.
struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwHandle = std::unique_ptr<SDL_RWops, RwCloser>;

// Reads exactly `size` bytes at `offset`; false on a short read.
bool ReadAt(SDL_RWops* rw, uint64_t offset, uint8_t* out, size_t size) {
    if (offset > uint64_t(std::numeric_limits<Sint64>::max())) return false;
    if (SDL_RWseek(rw, Sint64(offset), RW_SEEK_SET) < 0) return false;
    size_t done = 0;
    while (done < size) {
        // SDL_RWread may deliver less than was asked for, so the loop goes on until the buffer is
        // full or nothing more comes.
        size_t n = SDL_RWread(rw, out + done, 1, size - done);
        if (n == 0) return false;
        done += n;
    }
    return true;
}

// Inflates a raw deflate stream that must give exactly `size` bytes.
bool Inflate(const Bytes& in, size_t size, Bytes& out) {
    // One spare byte: zlib refuses a null output even for an empty file, and a stream that would
    // write more than `size` shows as output left over.
    out.assign(size + 1, 0);
    z_stream z{};
    // Negative window bits tell zlib to expect bare deflate data, as zip stores it, without a zlib
    // header or trailer.
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = uInt(in.size());
    z.next_out = out.data();
    // The casts lose nothing: OpenAssetArchive caps `size` at 512 MiB, and the packed size came
    // from a 32-bit field.
    z.avail_out = uInt(size + 1);
    int rc = inflate(&z, Z_FINISH);
    bool ok = rc == Z_STREAM_END && z.total_out == size;
    inflateEnd(&z);
    out.resize(size);
    return ok;
}

// Serves entries from the map built when the archive was opened. The map does not change
// afterwards, so Find takes no lock; the file position is shared, so Read does.
class ZipArchiveSource final : public AssetSource {
public:
    // The zip fields are 32 bits wide but held in 64, so sums such as local + header + packed
    // cannot wrap. `local` is the file offset of the entry's local header.
    struct Entry {
        uint16_t method = 0;
        uint32_t crc = 0;
        uint64_t packed = 0, size = 0, local = 0;
    };

    ZipArchiveSource(std::string name, RwHandle rw, uint64_t fileSize,
                     std::unordered_map<std::string, Entry> entries)
        : name_(std::move(name)), rw_(std::move(rw)), fileSize_(fileSize), entries_(std::move(entries)) {}

    const std::string& Name() const override { return name_; }
    Lookup Find(const std::string& path) const override {
        return entries_.count(path) ? Lookup::Found : Lookup::Missing;
    }
    Result<Bytes> Read(const std::string& path, const std::function<void(float)>& progress) const override {
        auto fail = [&](const char* why) {
            return Result<Bytes>::Fail(fmt::format("RES: cannot read {} from {}: {}", path, name_, why));
        };
        auto it = entries_.find(path);
        if (it == entries_.end()) return fail("no such entry");
        const Entry& e = it->second;
        Bytes packed(size_t(e.packed));
        {
            // One handle for every worker: a seek and its read go together.
            std::lock_guard lock(mutex_);
            uint8_t local[kLocalSize];
            if (!ReadAt(rw_.get(), e.local, local, kLocalSize) || U32(local) != kLocalSignature)
                return fail("damaged entry header");
            // The local header has its own name and extra lengths, which may differ from the
            // directory's, so the data's start is only known now. A header at 100 with a 9-byte
            // name and 3 extra bytes puts the data at 142.
            uint64_t data = e.local + kLocalSize + U16(local + 26) + U16(local + 28);
            if (data + e.packed > fileSize_) return fail("entry runs past the end of the archive");
            if (!ReadAt(rw_.get(), data, packed.data(), packed.size())) return fail("short read");
        }
        // The lock is released by now, so neither the callback nor the unpacking holds up other
        // readers.
        if (progress) progress(0.5f);
        Bytes bytes;
        if (e.method == 0) {
            if (e.packed != e.size) return fail("stored entry with two sizes");
            bytes = std::move(packed);
        } else if (!Inflate(packed, size_t(e.size), bytes)) {
            return fail("damaged compressed data");
        }
        uLong crc = crc32(0L, Z_NULL, 0);
        for (size_t at = 0; at < bytes.size();) {  // crc32 takes at most a uInt at a time
            // With entries capped at 512 MiB one pass is enough; an empty file takes none and
            // keeps the starting checksum.
            uInt n = uInt(std::min<size_t>(bytes.size() - at, 1u << 30));
            crc = crc32(crc, bytes.data() + at, n);
            at += n;
        }
        if (uint32_t(crc) != e.crc) return fail("checksum mismatch");
        if (progress) progress(1.0f);
        return bytes;
    }

private:
    std::string name_;
    RwHandle rw_;
    uint64_t fileSize_;
    std::unordered_map<std::string, Entry> entries_;
    mutable std::mutex mutex_;
};

class RwFileSource final : public AssetSource {
public:
    // Prefix and path are joined as they are, with no separator added, so a folder prefix needs
    // its own trailing slash.
    explicit RwFileSource(std::string prefix)
        : prefix_(std::move(prefix)), name_(prefix_.empty() ? "packaged assets" : prefix_) {}
    const std::string& Name() const override { return name_; }
    Lookup Find(const std::string& path) const override {
        RwHandle rw(SDL_RWFromFile((prefix_ + path).c_str(), "rb"));
        return rw ? Lookup::Found : Lookup::Missing;
    }
    Result<Bytes> Read(const std::string& path, const std::function<void(float)>& progress) const override {
        RwHandle rw(SDL_RWFromFile((prefix_ + path).c_str(), "rb"));
        if (!rw) return Result<Bytes>::Fail(fmt::format("RES: cannot open {}: {}", path, SDL_GetError()));
        Sint64 expected = SDL_RWsize(rw.get());
        Bytes bytes;
        // The reported size is only a hint for the reservation and may be negative when unknown;
        // the loop below counts the real bytes against the limit.
        if (expected > 0) bytes.reserve(size_t(std::min<uint64_t>(uint64_t(expected), kMaxEntryBytes)));
        uint8_t chunk[64 * 1024];
        for (;;) {
            size_t n = SDL_RWread(rw.get(), chunk, 1, sizeof chunk);
            if (n == 0) break;
            if (bytes.size() + n > kMaxEntryBytes)
                return Result<Bytes>::Fail(fmt::format("RES: {} is larger than any asset may be", path));
            bytes.insert(bytes.end(), chunk, chunk + n);
            if (progress && expected > 0) progress(std::min(1.0f, float(bytes.size()) / float(expected)));
        }
        return bytes;
    }

private:
    std::string prefix_, name_;
};

}  // namespace

Result<std::shared_ptr<const AssetSource>> OpenAssetArchive(const std::string& file) {
    using R = Result<std::shared_ptr<const AssetSource>>;
    auto fail = [&](const std::string& why) {
        std::string message = fmt::format("RES: the asset archive {} cannot be used: {}", file, why);
        Log::Error("{}", message);
        return R::Fail(std::move(message));
    };
    RwHandle rw(SDL_RWFromFile(file.c_str(), "rb"));
    if (!rw) return fail(SDL_GetError());
    Sint64 signedSize = SDL_RWsize(rw.get());
    // SDL_RWsize gives a negative number when it fails, which this test catches before the cast to
    // unsigned.
    if (signedSize < Sint64(kEndSize)) return fail("too short for an archive");
    uint64_t size = uint64_t(signedSize);

    // The end record sits in the last 22 bytes plus a comment of up to 64 KiB.
    size_t tailSize = size_t(std::min<uint64_t>(size, kEndSize + 0xFFFF));
    Bytes tail(tailSize);
    if (!ReadAt(rw.get(), size - tailSize, tail.data(), tailSize)) return fail("short read");
    size_t end = std::string::npos;
    // Searches from the last place a record could start back to 0. With a 22-byte tail that is
    // index 0 alone.
    for (size_t i = tailSize - kEndSize + 1; i-- > 0;) {
        // The comment length must reach exactly to the end of the file, so signature bytes that
        // merely occur inside a comment are passed over.
        if (U32(&tail[i]) == kEndSignature && i + kEndSize + U16(&tail[i + 20]) == tailSize) {
            end = i;
            break;
        }
    }
    if (end == std::string::npos) return fail("no end record (not a zip archive, or truncated)");
    const uint8_t* rec = &tail[end];
    uint16_t count = U16(rec + 10);
    uint32_t dirSize = U32(rec + 12), dirOffset = U32(rec + 16);
    if (U16(rec + 4) != 0 || U16(rec + 6) != 0 || U16(rec + 8) != count)
        return fail("an archive in several parts");
    // Zip64 archives put these all-ones values here and keep the real ones in another record.
    if (count == 0xFFFF || dirSize == 0xFFFFFFFF || dirOffset == 0xFFFFFFFF) return fail("a zip64 archive");
    uint64_t endAt = size - tailSize + end;
    // The sum is made in 64 bits so that it cannot wrap. The directory must end before the end
    // record, and its cap limits the allocation below.
    if (uint64_t(dirOffset) + dirSize > endAt || dirSize > kMaxDirectoryBytes)
        return fail("the directory lies outside the archive");

    Bytes dir(dirSize);
    if (!ReadAt(rw.get(), dirOffset, dir.data(), dir.size())) return fail("short read");
    std::unordered_map<std::string, ZipArchiveSource::Entry> entries;
    size_t at = 0;
    for (uint16_t i = 0; i < count; ++i) {
        if (at + kEntrySize > dir.size() || U32(&dir[at]) != kEntrySignature)
            return fail(fmt::format("directory entry {} is damaged", i));
        const uint8_t* h = &dir[at];
        size_t nameLen = U16(h + 28), extraLen = U16(h + 30), commentLen = U16(h + 32);
        if (at + kEntrySize + nameLen + extraLen + commentLen > dir.size())
            return fail(fmt::format("directory entry {} is damaged", i));
        std::string name(reinterpret_cast<const char*>(h + kEntrySize), nameLen);
        ZipArchiveSource::Entry e;
        e.method = U16(h + 10);
        e.crc = U32(h + 16);
        e.packed = U32(h + 20);
        e.size = U32(h + 24);
        e.local = U32(h + 42);
        uint16_t flags = U16(h + 8);
        // Moves on before the folder test, whose `continue` would otherwise read the same entry
        // again.
        at += kEntrySize + nameLen + extraLen + commentLen;
        if (name.empty() || name.back() == '/') continue;  // a folder
        if (flags & 1u) return fail("entry " + name + " is encrypted");
        if (e.method != 0 && e.method != 8) return fail("entry " + name + " is compressed in an unknown way");
        // Bounds what Read will allocate and seek to. Where the data really ends is checked there,
        // once the local header is known.
        if (e.size > kMaxEntryBytes || e.local + kLocalSize > endAt || e.packed > endAt)
            return fail("entry " + name + " does not fit in the archive");
        if (!entries.emplace(name, e).second)
            Log::Warning("RES: {} holds {} twice; the first is used", file, name);
    }
    Log::Info("RES: assets from the archive {} ({} files)", file, entries.size());
    return std::shared_ptr<const AssetSource>(
        std::make_shared<ZipArchiveSource>(file, std::move(rw), size, std::move(entries)));
}

std::shared_ptr<const AssetSource> SdlAssetSource(std::string prefix) {
    return std::make_shared<RwFileSource>(std::move(prefix));
}

}  // namespace eng
