#pragma once

#include <optional>
#include <string_view>

namespace vek {

// Compares two version texts of dot-separated decimal numbers ("3.5.10", "3.5.2.0.1"). Part by
// part as numbers, the first differing part decides; when every shared part is equal the text
// with more parts is the newer one, so "3.5.2.0.1" is newer than "3.5.2.0" and "3.5.2" is older
// than "3.5.2.0". Returns -1, 0 or 1 for a older than, equal to or newer than b, and nothing when
// either text is not such a version (empty, an empty part, a part that is not digits or does not
// fit an int): a server reply like that offers nothing.
std::optional<int> CompareVersions(std::string_view a, std::string_view b);

// True only when `candidate` is a valid version strictly newer than the valid `running` one.
bool IsNewerVersion(std::string_view candidate, std::string_view running);

}  // namespace vek
