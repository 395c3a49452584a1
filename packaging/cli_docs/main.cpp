// Writes the vek-cli manual page and bash completion from the program's own --help text, symbol
// table and coefficient kinds, so neither can drift from what vek-cli accepts.
//   vek-cli-docs man OUT.1 VERSION DOCDIR
//   vek-cli-docs completion OUT VERSION
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bash_completion.h"
#include "cli/cli_args.h"
#include "coefficients/coefficient_text.h"
#include "help_text.h"
#include "man_page.h"
#include "model/symbols.h"

namespace {

bool Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  if (!out) std::fprintf(stderr, "vek-cli-docs: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::vector<vek::packaging::HelpSection> help = vek::packaging::ParseHelpText(vek::cli::UsageText());
  if (args.size() == 4 && args[0] == "man")
    return Write(args[1], vek::packaging::ManPage(help, args[2], args[3])) ? 0 : 2;
  if (args.size() == 3 && args[0] == "completion") {
    std::vector<std::string> kinds;
    for (vek::CoeffTextKind k : vek::AllCoeffTextKinds()) kinds.emplace_back(vek::CoeffTextKindName(k));
    std::vector<std::string> symbols;
    const vek::CSymbols table;
    for (int i = 0; i < vek::CSymbols::size(); ++i) symbols.push_back(table.NameOf(i));
    return Write(args[1], vek::packaging::BashCompletion(help, kinds, symbols, args[2])) ? 0 : 2;
  }
  std::fprintf(stderr, "usage: vek-cli-docs man OUT.1 VERSION DOCDIR | completion OUT VERSION\n");
  return 1;
}
