#pragma once
// The asset tree read through SDL's file abstraction (SDL_RWops), as a phone reads the assets its
// package carries: they are never files on disk, so nothing may open them by name with the C
// library. Install one with Resources::SetSource.
#include <memory>
#include <string>

#include "engine/core/Result.h"
#include "engine/resources/AssetSource.h"

namespace eng {

// The whole tree in one zip archive (entries stored or deflated, as an APK holds them), opened
// with SDL_RWFromFile. The archive's directory is read once and checked: a damaged or truncated
// directory, a zip64 or multi-part archive is refused with a log line. An entry is read whole and
// checked against its size and checksum; one that fails is a failed load, never wrong bytes.
Result<std::shared_ptr<const AssetSource>> OpenAssetArchive(const std::string& file);

// The files SDL_RWFromFile opens as `prefix` + path. On Android, with an empty prefix, these are
// the package's assets (a relative name is looked up in the APK). A package holds files only;
// on a desktop, where SDL reads the file system, a folder's name would open as well.
std::shared_ptr<const AssetSource> SdlAssetSource(std::string prefix);

}  // namespace eng
