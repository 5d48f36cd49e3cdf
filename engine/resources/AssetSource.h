#pragma once
// Where the asset tree's files come from: a folder on a desktop, one archive, or a phone's
// packaged assets (which are never files on disk). Resources checks every path before a source
// sees it, so a source only ever gets a relative path with '/' between its parts and no ".", ".."
// or empty part.
//
// Sources are shared with the loading workers: Find and Read may be called from several threads
// at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace eng {

using Bytes = std::vector<uint8_t>;

class AssetSource {
public:
    enum class Lookup { Missing, Found, Refused };

    virtual ~AssetSource() = default;
    // What the source is, for log lines and as a cache key: a folder's absolute path, or an
    // archive's name.
    virtual const std::string& Name() const = 0;
    // Whether the path names a file. Refused: it exists but leads outside the tree (a folder's
    // symbolic link).
    virtual Lookup Find(const std::string& path) const = 0;
    // Reads a whole file; progress (0 to 1) may be reported while it is read.
    virtual Result<Bytes> Read(const std::string& path, const std::function<void(float)>& progress) const = 0;
    // The file on disk the path is, for what a library maps itself (a folder's fonts); empty when
    // the tree is not on disk.
    virtual std::string FileOnDisk(const std::string& /*path*/) const { return {}; }
};

}  // namespace eng
