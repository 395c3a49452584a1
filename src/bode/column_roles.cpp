#include "bode/column_roles.h"

#include <array>
#include <utility>

namespace vek {

namespace {

struct RoleWord {
  std::string_view word;
  ColumnRole role;
};

constexpr std::array<RoleWord, 15> kRoleWords = {{
    {"freq", ColumnRole::kFrequency},
    {"f", ColumnRole::kFrequency},
    {"hz", ColumnRole::kFrequency},
    {"db", ColumnRole::kGainDb},
    {"mag", ColumnRole::kGainLinear},
    {"lin", ColumnRole::kGainLinear},
    {"deg", ColumnRole::kPhaseDegrees},
    {"rad", ColumnRole::kPhaseRadians},
    {"re", ColumnRole::kReal},
    {"real", ColumnRole::kReal},
    {"im", ColumnRole::kImaginary},
    {"imag", ColumnRole::kImaginary},
    {"skip", ColumnRole::kIgnore},
    {"-", ColumnRole::kIgnore},
    {"ignore", ColumnRole::kIgnore},
}};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '"' || s.front() == '\''))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '"' || s.back() == '\'')) s.remove_suffix(1);
  return s;
}

bool Has(const std::string& s, std::string_view part) {
  return s.find(part) != std::string::npos;
}

// The name is the short word alone or followed by a bracket or a blank ("Re(V(out))", "im [V]").
bool IsWord(const std::string& s, std::string_view word) {
  if (s.compare(0, word.size(), word) != 0) return false;
  if (s.size() == word.size()) return true;
  const char next = s[word.size()];
  return next == '(' || next == '[' || next == ' ' || next == '_' || next == '{';
}

bool IsPhase(ColumnRole r) {
  return r == ColumnRole::kPhaseDegrees || r == ColumnRole::kPhaseRadians;
}

bool IsGain(ColumnRole r) {
  return r == ColumnRole::kGainDb || r == ColumnRole::kGainLinear;
}

}  // namespace

std::optional<std::vector<ColumnRole>> ParseColumnRoles(std::string_view text, std::string& error) {
  std::vector<ColumnRole> roles;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    const std::string word =
        Lower(Trimmed(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start)));
    bool found = false;
    for (const RoleWord& w : kRoleWords) {
      if (w.word == word) {
        roles.push_back(w.role);
        found = true;
        break;
      }
    }
    if (!found) {
      error = "unknown column \"" + word + "\" (use freq, db, mag, deg, rad, re, im or skip)";
      return std::nullopt;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  TablePlan plan;
  if (!PlanCurves(roles, plan, error)) return std::nullopt;
  return roles;
}

std::string ColumnRolesText(const std::vector<ColumnRole>& roles) {
  std::string out;
  for (const ColumnRole r : roles) {
    if (!out.empty()) out += ',';
    switch (r) {
      case ColumnRole::kIgnore:
        out += "skip";
        break;
      case ColumnRole::kFrequency:
        out += "freq";
        break;
      case ColumnRole::kGainDb:
        out += "db";
        break;
      case ColumnRole::kGainLinear:
        out += "mag";
        break;
      case ColumnRole::kPhaseDegrees:
        out += "deg";
        break;
      case ColumnRole::kPhaseRadians:
        out += "rad";
        break;
      case ColumnRole::kReal:
        out += "re";
        break;
      case ColumnRole::kImaginary:
        out += "im";
        break;
    }
  }
  return out;
}

ColumnRole RoleFromHeaderName(std::string_view name) {
  const std::string s = Lower(Trimmed(name));
  if (s.empty()) return ColumnRole::kIgnore;
  if (Has(s, "freq") || IsWord(s, "f") || IsWord(s, "hz")) return ColumnRole::kFrequency;
  if (Has(s, "phase") || IsWord(s, "ph") || Has(s, "deg") || Has(s, "\xc2\xb0") || IsWord(s, "rad")) {
    return Has(s, "rad") ? ColumnRole::kPhaseRadians : ColumnRole::kPhaseDegrees;
  }
  if (Has(s, "real") || IsWord(s, "re")) return ColumnRole::kReal;
  if (Has(s, "imag") || IsWord(s, "im")) return ColumnRole::kImaginary;
  if (Has(s, "db")) return ColumnRole::kGainDb;
  if (Has(s, "gain") || Has(s, "mag") || Has(s, "ampl")) {
    return Has(s, "v/v") || Has(s, "lin") || Has(s, "abs") || Has(s, "ratio") ? ColumnRole::kGainLinear
                                                                              : ColumnRole::kGainDb;
  }
  return ColumnRole::kIgnore;
}

bool PlanCurves(const std::vector<ColumnRole>& roles, TablePlan& plan, std::string& error) {
  plan = TablePlan{};
  std::size_t frequencies = 0;
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::size_t open = kNone;  // a gain or real column waiting for its partner
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const ColumnRole r = roles[i];
    if (r == ColumnRole::kFrequency) {
      ++frequencies;
      plan.frequency = i;
    } else if (IsGain(r) || r == ColumnRole::kReal) {
      if (open != kNone) {
        error = "column " + std::to_string(open + 1) + " has no " +
                (roles[open] == ColumnRole::kReal ? "imaginary part" : "phase") + " column after it";
        return false;
      }
      open = i;
    } else if (IsPhase(r) || r == ColumnRole::kImaginary) {
      const bool fits = open != kNone && (IsPhase(r) ? IsGain(roles[open]) : roles[open] == ColumnRole::kReal);
      if (!fits) {
        error = "column " + std::to_string(i + 1) + " (" + (IsPhase(r) ? "a phase" : "an imaginary part") +
                ") has no " + (IsPhase(r) ? "gain" : "real part") + " column before it";
        return false;
      }
      plan.curves.push_back({open, i});
      open = kNone;
    }
  }
  if (open != kNone) {
    error = "column " + std::to_string(open + 1) + " has no " +
            (roles[open] == ColumnRole::kReal ? "imaginary part" : "phase") + " column after it";
    return false;
  }
  if (frequencies != 1) {
    error = frequencies == 0 ? "no frequency column" : "more than one frequency column";
    return false;
  }
  if (plan.curves.empty()) {
    error = "no gain and phase (or real and imaginary) columns";
    return false;
  }
  return true;
}

}  // namespace vek
