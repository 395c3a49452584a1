#include "bash_completion.h"

#include <algorithm>
#include <cctype>
#include <sstream>

namespace vek::packaging {

namespace {

std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

bool IsOption(const std::string& word) {
  return word.size() >= 2 && word[0] == '-' && std::isalpha(static_cast<unsigned char>(word.back())) &&
         (std::isalpha(static_cast<unsigned char>(word[1])) || word[1] == '-');
}

std::string StripBrackets(std::string word, bool* closes) {
  while (!word.empty() && word.front() == '[') word.erase(0, 1);
  *closes = false;
  while (!word.empty() && (word.back() == ']' || word.back() == '.')) {
    if (word.back() == ']') *closes = true;
    word.pop_back();
  }
  return word;
}

// The commands a description names before its first colon ("calc, save and coeffs: ..."), or the
// option it depends on ("with --bode: ..."); empty when it names neither.
std::vector<std::string> DescriptionScope(const std::string& description, const std::set<std::string>& commands,
                                          std::string* dependsOn) {
  const size_t colon = description.find(':');
  if (colon == std::string::npos) return {};
  std::vector<std::string> named;
  std::vector<std::string> words = Words(description.substr(0, colon));
  if (words.size() == 2 && words[0] == "with" && IsOption(words[1])) {
    *dependsOn = words[1];
    return {};
  }
  for (std::string w : words) {
    if (!w.empty() && w.back() == ',') w.pop_back();
    if (w == "and" || w == "or") continue;
    if (!commands.contains(w)) return {};
    named.push_back(w);
  }
  return named;
}

void QuoteWords(std::ostringstream& out, const std::vector<std::string>& words) {
  out << '"';
  for (size_t i = 0; i < words.size(); ++i) out << (i ? " " : "") << words[i];
  out << '"';
}

std::vector<std::string> Alternatives(const std::string& placeholder) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t bar = placeholder.find('|', start);
    out.push_back(placeholder.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return out;
}

// The file extension a placeholder such as DESIGN.vek asks for; empty for PATH, FILE, LOGFILE.
std::string Extension(const std::string& placeholder) {
  const size_t dot = placeholder.rfind('.');
  return dot == std::string::npos ? std::string() : placeholder.substr(dot + 1);
}

}  // namespace

std::map<std::string, CommandCompletion> CompletionModel(const std::vector<HelpSection>& help) {
  std::map<std::string, CommandCompletion> model;
  std::set<std::string> commands;
  if (const HelpSection* s = FindSection(help, "Commands"))
    for (const HelpEntry& e : s->entries) commands.insert(e.term);
  for (const std::string& c : commands) model[c];

  std::set<std::string> shownInSynopsis;
  if (const HelpSection* usage = FindSection(help, "Usage")) {
    for (const HelpEntry& e : usage->entries) {
      const std::vector<std::string> words = Words(e.term);
      if (words.size() < 2 || !commands.contains(words[1])) continue;
      CommandCompletion& c = model[words[1]];
      for (size_t i = 2; i < words.size(); ++i) {
        bool closes = false;
        const std::string word = StripBrackets(words[i], &closes);
        if (word.empty() || word == "|") continue;
        if (IsOption(word)) {
          std::string placeholder;
          if (!closes && i + 1 < words.size() && words[i + 1][0] != '[' && words[i + 1][0] != '-' &&
              words[i + 1] != "|") {
            bool valueCloses = false;
            placeholder = StripBrackets(words[++i], &valueCloses);
          }
          c.options[word].insert(placeholder);
          shownInSynopsis.insert(word);
        } else {
          c.files.insert(word);
        }
      }
    }
  }

  if (const HelpSection* options = FindSection(help, "Options")) {
    for (const HelpEntry& e : options->entries) {
      std::vector<std::string> names;
      std::string placeholder;
      for (std::string w : Words(e.term)) {
        if (!w.empty() && w.back() == ',') w.pop_back();
        if (w.starts_with("-")) {
          names.push_back(w);
        } else {
          placeholder = w;
        }
      }
      std::string dependsOn;
      std::vector<std::string> scope = DescriptionScope(e.description, commands, &dependsOn);
      if (!dependsOn.empty())
        for (auto& [command, c] : model)
          if (c.options.contains(dependsOn)) scope.push_back(command);
      for (const std::string& name : names) {
        if (name == "--") continue;  // the end of the options, not one to offer
        std::vector<std::string> where = scope;
        if (where.empty() && !shownInSynopsis.contains(name))
          for (const std::string& command : commands) where.push_back(command);
        for (const std::string& command : where) model[command].options[name].insert(placeholder);
      }
    }
  }
  return model;
}

std::string BashCompletion(const std::vector<HelpSection>& help, const std::vector<std::string>& kinds,
                           const std::vector<std::string>& symbols, const std::string& version) {
  const std::map<std::string, CommandCompletion> model = CompletionModel(help);
  std::ostringstream out;
  out << "# bash completion for vek-cli " << version
      << ": commands, options, --kind and --range values, symbol names.\n"
         "# Generated from the --help text and the symbol table of vek-cli; edit those, not this file.\n\n";
  out << "_vek_cli_symbols=";
  QuoteWords(out, symbols);
  out << "\n\n";
  out << "# Files with extension $1 (any file when empty) and folders.\n"
         "_vek_cli_files() {\n"
         "  local cur=$2\n"
         "  compopt -o filenames 2>/dev/null\n"
         "  local IFS=$'\\n'\n"
         "  if [[ -n $1 ]]; then\n"
         "    COMPREPLY=($(compgen -f -X \"!*.$1\" -- \"$cur\") $(compgen -d -- \"$cur\"))\n"
         "  else\n"
         "    COMPREPLY=($(compgen -f -- \"$cur\"))\n"
         "  fi\n"
         "}\n\n";
  out << "_vek_cli() {\n"
         "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
         "  COMPREPLY=()\n"
         "  if ((COMP_CWORD == 1)); then\n"
         "    COMPREPLY=($(compgen -W ";
  std::vector<std::string> first;
  for (const auto& [command, c] : model) first.push_back(command);
  first.push_back("--help");
  QuoteWords(out, first);
  out << " -- \"$cur\"))\n"
         "    return\n"
         "  fi\n"
         "  local command=${COMP_WORDS[1]}\n"
         "  # Bash splits words at '=', so \"--set Vout=5\" arrives as --set, Vout, =, 5: nothing to offer\n"
         "  # for the value.\n"
         "  [[ $cur == = || $prev == = ]] && return\n"
         "  case \"$command $prev\" in\n";
  // Option values.
  for (const auto& [command, c] : model) {
    for (const auto& [option, placeholders] : c.options) {
      std::vector<std::string> words;
      std::string files;
      bool anyFile = false, symbolNames = false, programs = false;
      for (const std::string& p : placeholders) {
        if (p.empty()) continue;
        if (p.find('|') != std::string::npos) {
          for (const std::string& a : Alternatives(p)) words.push_back(a);
        } else if (p == "KIND") {
          words.insert(words.end(), kinds.begin(), kinds.end());
        } else if (p == "NAME=VALUE") {
          symbolNames = true;
        } else if (p == "CMD") {
          programs = true;
        } else if (p == "N") {
          // A number: nothing to offer.
        } else if (std::all_of(p.begin(), p.end(),
                               [](char ch) { return std::islower(static_cast<unsigned char>(ch)); })) {
          words.push_back(p);  // a literal value such as "--simulator ngspice"
        } else if (!Extension(p).empty()) {
          files = Extension(p);
        } else {
          anyFile = true;
        }
      }
      std::string action;
      if (!words.empty()) {
        std::ostringstream w;
        QuoteWords(w, words);
        action = "COMPREPLY=($(compgen -W " + w.str() + " -- \"$cur\"))";
      } else if (symbolNames) {
        action = "COMPREPLY=($(compgen -S = -W \"$_vek_cli_symbols\" -- \"$cur\")); compopt -o nospace 2>/dev/null";
      } else if (programs) {
        action = "COMPREPLY=($(compgen -c -- \"$cur\"))";
      } else if (!files.empty() || anyFile) {
        action = "_vek_cli_files \"" + files + "\" \"$cur\"";
      } else if (std::any_of(placeholders.begin(), placeholders.end(),
                             [](const std::string& p) { return !p.empty(); })) {
        action = ":";
      }
      if (action.empty()) continue;
      out << "    \"" << command << ' ' << option << "\") " << action << "; return ;;\n";
    }
  }
  out << "  esac\n"
         "  if [[ $cur == -* ]]; then\n"
         "    case $command in\n";
  for (const auto& [command, c] : model) {
    std::vector<std::string> options;
    for (const auto& [option, p] : c.options) options.push_back(option);
    out << "      " << command << ") COMPREPLY=($(compgen -W ";
    QuoteWords(out, options);
    out << " -- \"$cur\")) ;;\n";
  }
  out << "    esac\n"
         "    return\n"
         "  fi\n"
         "  case $command in\n";
  for (const auto& [command, c] : model) {
    // The file arguments: their one extension when they agree (DESIGN.vek, OUT.vek), else any file.
    std::set<std::string> extensions;
    for (const std::string& f : c.files) extensions.insert(Extension(f));
    const std::string ext = extensions.size() == 1 ? *extensions.begin() : std::string();
    out << "    " << command << ") _vek_cli_files \"" << ext << "\" \"$cur\" ;;\n";
  }
  out << "  esac\n"
         "}\n\n"
         "complete -F _vek_cli vek-cli\n";
  return out.str();
}

}  // namespace vek::packaging
