#include "report/rtf_writer.h"

#include <system_error>

#include "model/file_replace.h"
#include "model/shown_text.h"

namespace vek {

bool WriteRtfFile(const std::string& path, std::string_view text, std::string* error) {
  if (const std::error_code ec = ReplaceFileContents(path, text)) {
    if (error) *error = "Cannot save " + ShownPath(path) + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace vek
