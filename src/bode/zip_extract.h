#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// What an archive may unpack to at most. Far above anything the analyser writes (a few dozen
// entries, well under a megabyte); an archive beyond them is refused rather than filling the disk.
struct ZipLimits {
  std::uint64_t maxEntries = 10'000;
  std::uint64_t maxUnpackedBytes = std::uint64_t{1} << 30;  // 1 GiB
  std::size_t maxFolderDepth = 32;                          // path parts of one entry, the file included
};

// The relative path an archive entry name stands for: '\' and '/' both separate folders, empty and
// "." parts are dropped, ".." goes up one folder. Nothing when the name would leave the folder it
// is unpacked into: an absolute name ("/etc/x", "\x", "C:x") or one with more ".." than folders
// ("../x", "a/../../x"). A name that stands for the folder itself ("", "./") gives "".
std::optional<std::string> NormalisedEntryPath(std::string_view name);

// Unpacks every entry of the zip archive zipPath, in archive order, into folder (which must exist),
// each at its normalised stored path; folders are created as needed (mode 0700, files 0600).
// Returns the relative paths ('/'-separated) of the files written, in archive order.
//
// The archive is checked as a whole before anything is written: it is refused when an entry's path
// would leave the folder or is nested deeper than maxFolderDepth, two entries have the same path, an
// entry is encrypted, or the limits are exceeded (the unpacked size is also counted while unpacking,
// whatever the archive declares).
// Throws FileError (naming zipPath and the reason) for that and for every error of the zip or file
// layer; what was written before the error stays in folder for the caller to remove.
std::vector<std::string> ExtractZip(const std::string& zipPath, const std::string& folder,
                                    const ZipLimits& limits = {});

}  // namespace vek
