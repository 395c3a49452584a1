#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "help_text.h"

namespace vek::packaging {

// What the completion offers for one command: its options with the placeholder each one takes
// ("" for a switch; alternatives joined by '|'), and the placeholders of its file arguments.
struct CommandCompletion {
  std::map<std::string, std::set<std::string>> options;
  std::set<std::string> files;
};

// Per command, read from the synopsis lines of the Usage section and the Options section: an option
// belongs to the commands whose synopsis shows it and to those its description names before the
// first colon ("calc, save and coeffs: ..."); one shown in no synopsis and naming none belongs to
// every command.
std::map<std::string, CommandCompletion> CompletionModel(const std::vector<HelpSection>& help);

// The bash completion script for vek-cli. kinds: the coefficient block names (--kind KIND);
// symbols: the symbol names (--set NAME=VALUE).
std::string BashCompletion(const std::vector<HelpSection>& help, const std::vector<std::string>& kinds,
                           const std::vector<std::string>& symbols, const std::string& version);

}  // namespace vek::packaging
