#pragma once

#include <string>
#include <string_view>

namespace vek {

class CVekDoc;
class IReporter;

// What the window tells the user when an analyser file cannot be imported (caption "Error"), above
// the reason (which names the file and the cause).
inline constexpr std::string_view kBodeImportFailedMessage = "The measurement could not be imported.";

// Name prefix of the private working folders the analyser files are unpacked into.
inline constexpr std::string_view kBodeWorkFolderPrefix = "VekBodex";

// The import command after the file has been chosen: reads the file into the document's measured
// data; on success sets both measurement flags, makes the chosen memory the plant when the design is
// Generic (top = 12), recalculates and refreshes every view. On failure returns false with the reason
// (the memories read before the failure stay; nothing is recalculated).
bool ImportBode3IntoDocument(CVekDoc& doc, const std::string& path, std::string* error = nullptr,
                             IReporter* reporter = nullptr);

}  // namespace vek
