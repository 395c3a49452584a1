#pragma once

#include <string>
#include <vector>

#include "help_text.h"

namespace vek::packaging {

// The vek-cli manual page (roff, man macros) written from the sections of its --help text, so the
// page and --help cannot say different things.
// docDir: where the user guide and the examples are installed.
std::string ManPage(const std::vector<HelpSection>& help, const std::string& version, const std::string& docDir);

}  // namespace vek::packaging
