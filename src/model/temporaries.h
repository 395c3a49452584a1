#pragma once

#include <functional>
#include <string>
#include <system_error>

namespace vek {

// The temporaries this process has made and not yet removed: the hidden file of a save in progress,
// the working folder of an import or an export. An interrupted run (Ctrl-C, SIGTERM, quitting the
// window) removes what is still listed, so that no half-written file or unpacked archive stays behind.

// Lists path (a file, or a folder with everything in it). Safe from any thread.
void RegisterTemporary(const std::string& path, bool folder);
// Takes path off the list (it was removed, or a save renamed it over its target).
void UnregisterTemporary(const std::string& path);
// Removes everything still listed and empties the list.
void RemoveRegisteredTemporaries();

// Deletes path and, for a folder, everything below it. Symbolic links are removed, never followed.
// The walk keeps no directory open while it goes deeper and does not recurse, so neither the number
// of open files nor the stack limits the depth it can remove. Every entry that cannot be removed is
// passed to failed (when given) and the rest is still deleted. Returns true when path is gone.
bool RemoveTree(const std::string& path,
                const std::function<void(const std::string& entry, const std::error_code& cause)>& failed = {});

}  // namespace vek
