#include "spice/ngspice_netlist.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <set>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/number_text.h"
#include "spice/spice_expression.h"
#include "spice/spice_measure.h"

namespace vek {

namespace {

namespace fs = std::filesystem;

bool StartsWithWord(const std::string& lowerText, std::string_view word) {
  return lowerText.compare(0, word.size(), word) == 0 &&
         (lowerText.size() == word.size() || std::isspace(static_cast<unsigned char>(lowerText[word.size()])));
}

std::string Number(double v) {
  return CFormat("%.17g", v);
}

// The single-pole op-amp the other simulator's ".lib opamp.sub" provides: a transconductance of
// Aol into 1 ohm with the capacitance that puts the pole at GBW/Aol.
constexpr const char* kOpampSubcircuit =
    ".subckt opamp inp inn out params: Aol=100K GBW=10Meg\n"
    "Gvek_oa 0 out inp inn {Aol}\n"
    "Rvek_oa out 0 1\n"
    "Cvek_oa out 0 {Aol/(6.283185307179586*GBW)}\n"
    ".ends opamp\n";

// The junction of the idealised diodes: steep enough that it adds only millivolts to the forward
// voltage at ampere currents.
constexpr const char* kJunctionModel = ".model vek_d_junction D(IS=1e-14 N=0.01)\n";
// That junction's voltage at 1 A (N Vt ln(1 A / IS) at 27 degC), taken off the forward voltage
// source so that the whole drops Vfwd + Ron I within a millivolt from 0.1 A to 10 A.
constexpr double kJunctionDropAt1A = 0.01 * 0.025852 * 32.236191301916641;

class CDeckMaker {
 public:
  CDeckMaker(const SpiceNetlist& netlist, const NgspiceDeckOptions& options, NgspiceDeck& deck)
      : m_netlist(netlist), m_options(options), m_deck(deck) {}

  void Make() {
    Parameters();
    for (const SpiceSubcircuit& sub : m_netlist.subcircuits)
      for (const std::string& d : sub.directives) Model(d);
    for (const std::string& d : m_netlist.directives) Model(d);
    // The step first: until a run sets the stepped parameter, it has its first value, so that
    // whatever depends on it can be worked out.
    for (const std::string& d : m_netlist.directives) {
      const std::vector<std::string> t = SpiceTokens(d);
      if (!t.empty() && SpiceLower(t[0]) == ".step") Step(t, d);
    }
    if (m_deck.step && !m_deck.parameters.Has(m_deck.step->parameter))
      m_deck.parameters.Set(m_deck.step->parameter, Number(m_deck.step->values.front()));
    for (const std::string& d : m_netlist.directives) Directive(d);
    NeededWaveforms();

    // The elements first: what they use decides which models and subcircuits the deck needs.
    std::string subcircuits;
    for (const SpiceSubcircuit& sub : m_netlist.subcircuits) {
      subcircuits += ".subckt " + sub.name;
      for (const std::string& p : sub.ports) subcircuits += " " + p;
      subcircuits += "\n";
      for (const std::string& d : sub.directives) {
        if (StartsWithWord(SpiceLower(d), ".model")) subcircuits += TranslateModel(d);
      }
      for (const SpiceElement& e : sub.elements) subcircuits += Element(e, false);
      subcircuits += ".ends " + sub.name + "\n";
    }
    std::string elements;
    for (const SpiceElement& e : m_netlist.elements) elements += Element(e, true);

    std::string& out = m_deck.text;
    out = "* netlist for ngspice\n";
    // The other simulator's default diode, which the shunt-reference models use by name.
    if (!m_modelNames.count("d")) out += ".model D D\n";
    out += kJunctionModel;
    // Every value is worked out here; a parameter that cannot be (a quantity the design leaves
    // undefined, written as "nan") is left out and matters only where the circuit uses it.
    for (const auto& [name, value] : m_deck.parameters.Entries()) {
      const std::optional<double> v = m_deck.parameters.Value(name);
      if (v && std::isfinite(*v)) out += ".param " + name + "=" + Number(*v) + "\n";
    }
    out += m_models;
    if (m_opamp) out += kOpampSubcircuit;
    out += subcircuits;
    out += m_includes;
    out += elements;
    out += m_extra;
    out += m_couplings;
    out += m_other;
    // The trapezoidal rule rings at the ideal switches' edges and, in the sampled digital loop
    // where several edges meet at the start of a period, can stall with "timestep too small";
    // the damped Gear rule does neither (as the other simulator damps its trapezoidal rule).
    out += ".options method=gear\n";
    if (!m_deck.fourier.empty()) {
      // A loop-gain injection at high loop gain leaves a signal of tens of microvolts on a node
      // at volts: ngspice's default tolerances (a thousandth of a node's voltage) place the
      // switching edges too coarsely to resolve it, and the loop points come out decibels off.
      out += ".options reltol=1e-6 vntol=1e-9 abstol=1e-11\n";
    }
    if (!m_save.empty()) out += ".save" + m_save + "\n";
    out += TransientLine();
    out += ".end\n";
  }

 private:
  // ---- parameters and numbers

  void Parameters() {
    const auto add = [this](const std::string& d) {
      const std::string low = SpiceLower(d);
      if (!StartsWithWord(low, ".param")) return;
      if (!m_deck.parameters.AddLine(std::string_view(d).substr(6)))
        m_deck.warnings.push_back("unreadable parameter line: " + d);
    };
    for (const SpiceSubcircuit& sub : m_netlist.subcircuits)
      for (const std::string& d : sub.directives) add(d);
    for (const std::string& d : m_netlist.directives) add(d);
    for (const auto& [name, value] : m_options.overrides) m_deck.parameters.Set(name, value);
  }

  // Braces inside braces are grouping only: one level of braces is what ngspice reads.
  static std::string Flatten(const std::string& text) {
    std::string out;
    int depth = 0;
    for (char c : text) {
      if (c == '{') {
        out += depth++ == 0 ? '{' : '(';
      } else if (c == '}') {
        out += --depth == 0 ? '}' : ')';
        depth = std::max(depth, 0);
      } else {
        out += c;
      }
    }
    return out;
  }

  // Every outermost {expression} replaced by its value; inside a behavioural expression a
  // negative value keeps parentheses. An expression that cannot be worked out here is left to
  // ngspice.
  std::string Substitute(const std::string& text, bool inExpression) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      if (text[i] != '{') {
        out += text[i++];
        continue;
      }
      int depth = 0;
      std::size_t j = i;
      for (; j < text.size(); ++j) {
        if (text[j] == '{') ++depth;
        if (text[j] == '}' && --depth == 0) break;
      }
      if (j >= text.size()) {
        out += text.substr(i);
        break;
      }
      const std::string inner = text.substr(i, j - i + 1);
      const std::optional<double> v = m_deck.parameters.Evaluate(inner);
      if (v && std::isfinite(*v)) {
        const std::string n = Number(*v);
        out += inExpression && *v < 0 ? "(" + n + ")" : n;
      } else {
        out += Flatten(inner);
        m_deck.warnings.push_back("cannot work out " + inner + " (" + (v ? Number(*v) : "undefined") + ")");
      }
      i = j + 1;
    }
    return out;
  }

  // ---- models

  struct DiodeModel {
    double ron = 1e-3, roff = 1e9, vfwd = 0.0;
  };

  void Model(const std::string& d) {
    const std::string low = SpiceLower(d);
    if (!StartsWithWord(low, ".model")) return;
    const std::vector<std::string> t = SpiceTokens(d);
    if (t.size() < 3) return;
    const std::string name = SpiceLower(t[1]);
    m_modelNames.insert(name);
    const std::string rest = SpiceLower(t[2]);
    if (rest.rfind("d", 0) == 0 && (rest.size() == 1 || rest[1] == '(')) {
      std::vector<std::pair<std::string, std::string>> params = ModelParams(d);
      bool ideal = false;
      DiodeModel m;
      for (const auto& [k, v] : params) {
        const std::string key = SpiceLower(k);
        const std::optional<double> value = m_deck.parameters.Evaluate(v);
        if (key == "ron" || key == "roff" || key == "vfwd" || key == "vrev" || key == "ilimit" || key == "revilimit" ||
            key == "epsilon" || key == "revepsilon") {
          ideal = true;
          if (!value) continue;
          if (key == "ron") m.ron = *value;
          if (key == "roff") m.roff = *value;
          if (key == "vfwd") m.vfwd = *value;
        }
      }
      if (ideal) m_idealDiodes[name] = m;
    }
  }

  // The assignments inside the parentheses of a ".model" line, braces substituted.
  std::vector<std::pair<std::string, std::string>> ModelParams(const std::string& d) {
    std::vector<std::pair<std::string, std::string>> params;
    const std::size_t open = d.find('(');
    const std::size_t close = d.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return params;
    std::string inside = Substitute(d.substr(open + 1, close - open - 1), false);
    for (char& c : inside)
      if (c == ',') c = ' ';
    if (!SplitAssignments(inside, params)) m_deck.warnings.push_back("unreadable model parameters: " + d);
    return params;
  }

  std::string TranslateModel(const std::string& d) {
    const std::vector<std::string> t = SpiceTokens(d);
    if (t.size() < 3) return Substitute(d, false) + "\n";
    const std::string name = SpiceLower(t[1]);
    if (m_idealDiodes.count(name)) {
      const DiodeModel& m = m_idealDiodes[name];
      std::string out = ".subckt vek_d_" + name + " a k\n";
      std::string junctionIn = "a";
      // A forward voltage too small to take the junction's share from stays as it is: the
      // junction alone must not conduct at zero volts.
      const double source = m.vfwd >= 10.0 * kJunctionDropAt1A ? m.vfwd - kJunctionDropAt1A : m.vfwd;
      if (source != 0.0) {
        out += "Vvek_fwd a n1 " + Number(source) + "\n";
        junctionIn = "n1";
      }
      out += "Dvek " + junctionIn + " n2 vek_d_junction\n";
      out += "Rvek_on n2 k " + Number(m.ron > 0.0 ? m.ron : 1e-6) + "\n";
      out += "Rvek_off a k " + Number(m.roff > 0.0 ? m.roff : 1e12) + "\n";
      out += ".ends vek_d_" + name + "\n";
      return out;
    }
    const std::string type = SpiceLower(t[2]);
    if (type.rfind("sw", 0) == 0 && (type.size() == 2 || type[2] == '(')) {
      std::string out = ".model " + t[1] + " SW(";
      double vt = 0.0, vh = 0.0;
      std::string ron = "1", roff = "1e12";
      for (const auto& [k, v] : ModelParams(d)) {
        const std::string key = SpiceLower(k);
        const std::optional<double> value = m_deck.parameters.Evaluate(v);
        if (key == "ron")
          ron = v;
        else if (key == "roff")
          roff = v;
        else if (key == "vt" && value)
          vt = *value;
        else if (key == "vh" && value)
          vh = *value;
        else
          m_deck.warnings.push_back("switch model " + t[1] + ": parameter " + k + " has no ngspice equivalent");
      }
      // A negative Vh is a soft transition over Vt +- |Vh| there; ngspice switches hard, so the
      // same band becomes a hysteresis.
      out += "RON=" + ron + " ROFF=" + roff + " VT=" + Number(vt) + " VH=" + Number(std::fabs(vh)) + ")\n";
      return out;
    }
    return Substitute(d, false) + "\n";
  }

  // ---- directives

  void Directive(const std::string& d) {
    const std::string low = SpiceLower(d);
    const std::vector<std::string> t = SpiceTokens(d);
    if (t.empty()) return;
    const std::string head = SpiceLower(t[0]);
    if (head == ".param" || head == ".end" || head == ".backanno" || head == ".save" || head == ".probe") return;
    if (head == ".model") {
      m_models += TranslateModel(d);
    } else if (head == ".meas" || head == ".measure") {
      m_deck.measurements.push_back(d);
    } else if (head == ".four") {
      m_deck.fourier.push_back(d);
    } else if (head == ".step") {
      // read before the others
    } else if (head == ".tran") {
      Transient(t, d);
    } else if (head == ".ic") {
      std::string kept;
      for (std::size_t i = 1; i < t.size(); ++i) {
        // Inductor currents have no place in ngspice's .ic; the inductors carry them as ic=.
        if (SpiceLower(t[i]).rfind("v(", 0) == 0) kept += " " + Substitute(t[i], false);
      }
      if (!kept.empty()) m_other += ".ic" + kept + "\n";
    } else if (head == ".lib" || head == ".include" || head == ".inc") {
      Include(t, d);
    } else if (head[0] == 'k') {
      Coupling(t, d);
    } else {
      m_other += Substitute(d, false) + "\n";
      if (head[0] == '.' && head != ".options" && head != ".option" && head != ".temp" && head != ".nodeset" &&
          head != ".func" && head != ".global")
        m_deck.warnings.push_back("directive passed to ngspice unchanged: " + d);
    }
  }

  void Step(const std::vector<std::string>& t, const std::string& d) {
    std::size_t i = 1;
    std::string kind = "lin";
    if (i < t.size()) {
      const std::string k = SpiceLower(t[i]);
      if (k == "lin" || k == "dec" || k == "oct") kind = k, ++i;
    }
    if (i + 1 >= t.size() || SpiceLower(t[i]) != "param") {
      m_deck.warnings.push_back("unsupported step: " + d);
      return;
    }
    SpiceStep step;
    step.parameter = SpiceLower(t[i + 1]);
    i += 2;
    if (i < t.size() && SpiceLower(t[i]) == "list") {
      for (++i; i < t.size(); ++i) {
        const std::optional<double> v = m_deck.parameters.Evaluate(t[i]);
        if (!v) {
          m_deck.warnings.push_back("unreadable step value in: " + d);
          return;
        }
        step.values.push_back(*v);
      }
    } else {
      if (i + 3 != t.size()) {
        m_deck.warnings.push_back("unsupported step: " + d);
        return;
      }
      const std::optional<double> a = m_deck.parameters.Evaluate(t[i]);
      const std::optional<double> b = m_deck.parameters.Evaluate(t[i + 1]);
      const std::optional<double> c = m_deck.parameters.Evaluate(t[i + 2]);
      if (!a || !b || !c || !std::isfinite(*a) || !std::isfinite(*b) || !std::isfinite(*c)) {
        m_deck.warnings.push_back("unreadable step: " + d);
        return;
      }
      constexpr std::size_t kMaxSteps = 10000;
      if (kind == "lin") {
        if (!(*c != 0.0) || (*b - *a) / *c < 0.0) {
          m_deck.warnings.push_back("unreadable step: " + d);
          return;
        }
        const double n = std::floor((*b - *a) / *c * (1.0 + 1e-9) + 1e-9);
        for (double k = 0; k <= n && step.values.size() < kMaxSteps; ++k) step.values.push_back(*a + k * *c);
      } else {
        const double base = kind == "dec" ? 10.0 : 2.0;
        if (!(*a > 0.0) || !(*b >= *a) || !(*c >= 1.0)) {
          m_deck.warnings.push_back("unreadable step: " + d);
          return;
        }
        const double per = std::floor(*c);
        const double n = std::floor(std::log(*b / *a) / std::log(base) * per * (1.0 + 1e-12) + 1e-9);
        for (double k = 0; k <= n && step.values.size() < kMaxSteps; ++k)
          step.values.push_back(*a * std::pow(base, k / per));
      }
    }
    if (!step.values.empty()) m_deck.step = step;
  }

  void Transient(const std::vector<std::string>& t, const std::string& d) {
    std::vector<double> numbers;
    bool uic = false;
    for (std::size_t i = 1; i < t.size(); ++i) {
      const std::string w = SpiceLower(t[i]);
      if (w == "uic") {
        uic = true;
        continue;
      }
      if (w == "steady" || w == "nodiscard" || w == "startup") {
        m_deck.warnings.push_back(".tran option " + t[i] + " has no ngspice equivalent");
        continue;
      }
      const std::optional<double> v = m_deck.parameters.Evaluate(t[i]);
      if (!v || !std::isfinite(*v)) {
        m_deck.warnings.push_back("unreadable transient analysis: " + d);
        return;
      }
      numbers.push_back(*v);
    }
    SpiceTransient& tr = m_deck.transient;
    if (numbers.size() == 1) {
      tr.stop = numbers[0];
    } else if (numbers.size() >= 2 && numbers.size() <= 4) {
      tr.stop = numbers[1];
      if (numbers.size() >= 3) tr.start = numbers[2];
      if (numbers.size() == 4 && numbers[3] > 0.0) tr.maxStep = numbers[3];
    } else {
      m_deck.warnings.push_back("unreadable transient analysis: " + d);
      return;
    }
    if (!(tr.stop > 0.0) || !(tr.start >= 0.0) || !(tr.start < tr.stop)) {
      m_deck.warnings.push_back("transient analysis without a time span: " + d);
      return;
    }
    tr.uic = uic;
    m_deck.hasTransient = true;
  }

  void Include(const std::vector<std::string>& t, const std::string& d) {
    if (t.size() < 2) return;
    std::string file = t[1];
    if (file.size() >= 2 && (file.front() == '"' || file.front() == '\'') && file.back() == file.front())
      file = file.substr(1, file.size() - 2);
    const std::string low = SpiceLower(file);
    if (low == "opamp.sub" || (low.size() > 10 && low.substr(low.size() - 10) == "/opamp.sub") ||
        (low.size() > 10 && low.substr(low.size() - 10) == "\\opamp.sub")) {
      m_opamp = true;
      return;
    }
    // Files the export wrote beside the schematic; nothing outside that folder.
    const bool plain =
        file.find('/') == std::string::npos && file.find('\\') == std::string::npos && file != "." && file != "..";
    std::error_code ec;
    if (plain && !m_options.fileFolder.empty()) {
      for (fs::directory_iterator it(m_options.fileFolder, ec), end; !ec && it != end; it.increment(ec)) {
        if (SpiceLower(it->path().filename().string()) == low) {
          m_includes += ".include \"" + it->path().string() + "\"\n";
          return;
        }
      }
    }
    m_deck.warnings.push_back("library not found beside the schematic: " + d);
  }

  // "K1 L1 L2 L3 k": ngspice couples two inductors per line.
  void Coupling(const std::vector<std::string>& t, const std::string& d) {
    if (t.size() < 4) {
      m_deck.warnings.push_back("unreadable coupling: " + d);
      return;
    }
    const std::string k = Substitute(t.back(), false);
    const std::vector<std::string> inductors(t.begin() + 1, t.end() - 1);
    if (inductors.size() == 2) {
      m_couplings += t[0] + " " + inductors[0] + " " + inductors[1] + " " + k + "\n";
      return;
    }
    int n = 0;
    for (std::size_t a = 0; a < inductors.size(); ++a)
      for (std::size_t b = a + 1; b < inductors.size(); ++b)
        m_couplings += t[0] + "_" + std::to_string(++n) + " " + inductors[a] + " " + inductors[b] + " " + k + "\n";
  }

  // ---- waveforms the measurements need, and the probes for currents

  void NeededWaveforms() {
    std::set<std::string> nets;
    std::map<std::string, const SpiceElement*> elements;
    for (const SpiceElement& e : m_netlist.elements) {
      for (const std::string& n : e.nodes) nets.insert(SpiceLower(n));
      elements[SpiceLower(e.name)] = &e;
    }
    std::vector<std::string> nodes, currents;
    const auto collect = [&](const std::string& expression) {
      try {
        const CSpiceExpression x(expression);
        for (const std::string& n : x.Nodes()) nodes.push_back(n);
        for (const std::string& e : x.Elements()) currents.push_back(e);
      } catch (const FileError& e) {
        m_deck.warnings.push_back(e.what());
      }
    };
    for (const std::string& d : m_deck.measurements) {
      const std::optional<SpiceMeasure> m = ParseSpiceMeasure(d);
      // A stepped run reports no measurements (see ngspice_runner.h): nothing to save for them.
      if (m_deck.step) continue;
      if (!m) {
        m_deck.warnings.push_back("unsupported measurement: " + d);
      } else if (m->kind != SpiceMeasureKind::kParam) {
        collect(m->expression);
      }
    }
    for (const std::string& d : m_deck.fourier) {
      const std::optional<SpiceFourier> f = ParseSpiceFourier(d);
      if (!f) {
        m_deck.warnings.push_back("unsupported Fourier analysis: " + d);
      } else {
        for (const std::string& trace : f->traces) collect(trace);
      }
    }
    // Behavioural sources reading element currents need probes as well.
    for (const SpiceElement& e : m_netlist.elements) {
      if (AsciiUpper(e.name[0]) != 'B') continue;
      for (const std::string& c : CurrentsRead(e.Tail())) m_probes.insert(c);
    }
    for (const std::string& n : nodes) {
      if (n == "0" || m_deck.voltageVectors.count(n)) continue;
      if (!nets.count(n)) continue;  // not in the circuit: the measurement fails, as it would there
      m_deck.voltageVectors[n] = "v(" + n + ")";
      m_save += " v(" + n + ")";
    }
    for (const std::string& c : currents) {
      if (m_deck.currentVectors.count(c) || !elements.count(c)) continue;
      const std::string vector = CurrentVector(c);
      m_deck.currentVectors[c] = vector;
      m_save += " " + vector;
      if (c[0] != 'v') m_probes.insert(c);
    }
  }

  std::string CurrentVector(const std::string& element) const {
    return element[0] == 'v' ? "i(" + element + ")" : "i(vprb_" + element + ")";
  }

  // The elements whose currents an expression reads (lower case).
  static std::vector<std::string> CurrentsRead(const std::string& text) {
    std::vector<std::string> out;
    const std::string low = SpiceLower(text);
    for (std::size_t i = 0; i + 2 < low.size(); ++i) {
      if (low[i] != 'i' || low[i + 1] != '(') continue;
      if (i > 0 && (std::isalnum(static_cast<unsigned char>(low[i - 1])) || low[i - 1] == '_')) continue;
      const std::size_t close = low.find(')', i);
      if (close == std::string::npos) break;
      std::string name = low.substr(i + 2, close - i - 2);
      name.erase(
          std::remove_if(name.begin(), name.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
          name.end());
      if (!name.empty() && name[0] != 'v') out.push_back(name);
    }
    return out;
  }

  // ---- elements

  std::string Element(const SpiceElement& e, bool top) {
    const char letter = AsciiUpper(e.name[0]);
    std::vector<std::string> nodes = e.nodes;
    std::string out;
    const std::string lower = SpiceLower(e.name);
    if (top && m_probes.count(lower) && !nodes.empty()) {
      // A zero-volt source in series with pin 1: its current is the element's current, entering
      // at pin 1.
      const std::string inner = "vek_prb_" + lower;
      out += "Vprb_" + lower + " " + nodes[0] + " " + inner + " 0\n";
      nodes[0] = inner;
    }
    std::string nodeText;
    for (const std::string& n : nodes) nodeText += " " + n;
    const std::string tail = e.Tail();
    if (letter == 'D') {
      const std::vector<std::string> t = SpiceTokens(tail);
      const std::string model = t.empty() ? "" : SpiceLower(t[0]);
      if (m_idealDiodes.count(model)) {
        out += "X" + e.name + nodeText + " vek_d_" + model + "\n";
        return out;
      }
    }
    if (letter == 'B') {
      out += e.name + nodeText + " " + Behavioural(tail) + "\n";
      return out;
    }
    if (letter == 'X') {
      const std::vector<std::string> t = SpiceTokens(tail);
      if (!t.empty() && SpiceLower(t[0]) == "opamp") m_opamp = true;
    }
    if (letter == 'V' || letter == 'I') NotePulsePeriod(tail);
    out += e.name + nodeText + (tail.empty() ? "" : " " + Substitute(tail, false)) + "\n";
    return out;
  }

  void NotePulsePeriod(const std::string& tail) {
    const std::string low = SpiceLower(tail);
    const std::size_t p = low.find("pulse(");
    if (p == std::string::npos) return;
    const std::size_t close = low.rfind(')');
    if (close == std::string::npos || close < p) return;
    std::string inside = Substitute(tail.substr(p + 6, close - p - 6), false);
    for (char& c : inside)
      if (c == ',') c = ' ';
    const std::vector<std::string> args = SpiceTokens(inside);
    if (args.size() < 7) return;
    const std::optional<double> period = m_deck.parameters.Evaluate(args[6]);
    if (period && *period > 0.0 && std::isfinite(*period))
      m_shortestPeriod = m_shortestPeriod ? std::min(*m_shortestPeriod, *period) : *period;
  }

  // The print step sets ngspice's largest time step where the schematic gives none: a
  // ten-thousandth of the saved interval, and at most a fiftieth of the fastest pulse source's
  // period so that every switching period is resolved.
  std::string TransientLine() const {
    if (!m_deck.hasTransient) return "";
    const SpiceTransient& tr = m_deck.transient;
    double print = (tr.stop - tr.start) / 10000.0;
    if (m_shortestPeriod) print = std::min(print, *m_shortestPeriod / 50.0);
    if (tr.maxStep) print = std::min(print, *tr.maxStep);
    // The run ends a ten-thousandth of the saved interval late: the directive blocks end it on a
    // switching edge, where the pulse sources' breakpoints fall a rounding error apart and ngspice
    // stalls with "timestep too small". The measurements still cover exactly what they name.
    const double stop = tr.stop + (tr.stop - tr.start) * 1e-4;
    std::string line = ".tran " + Number(print) + " " + Number(stop) + " " + Number(tr.start);
    if (tr.maxStep) line += " " + Number(*tr.maxStep);
    if (tr.uic) line += " uic";
    return line + "\n";
  }

  // "V=expression" or "I=expression" in ngspice's syntax.
  std::string Behavioural(const std::string& tail) {
    const std::size_t eq = tail.find('=');
    if (eq == std::string::npos) return Substitute(tail, true);
    return tail.substr(0, eq + 1) + Expression(Substitute(tail.substr(eq + 1), true));
  }

  // The arguments of the call whose "(" is at open; end gets the position after its ")".
  static std::vector<std::string> Arguments(const std::string& text, std::size_t open, std::size_t& end) {
    std::vector<std::string> args;
    int depth = 0;
    std::string current;
    for (std::size_t i = open; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '(') {
        if (depth++ > 0) current += c;
        continue;
      }
      if (c == ')') {
        if (--depth == 0) {
          args.push_back(current);
          end = i + 1;
          return args;
        }
        current += c;
        continue;
      }
      if (c == ',' && depth == 1) {
        args.push_back(current);
        current.clear();
        continue;
      }
      current += c;
    }
    end = std::string::npos;
    return {};
  }

  std::string Expression(const std::string& text, int depth = 0) {
    if (depth > 200) {
      m_deck.warnings.push_back("behavioural expression nested too deeply");
      return text;
    }
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
      const char c = text[i];
      if (!(std::isalpha(static_cast<unsigned char>(c)) || c == '_') ||
          (i > 0 &&
           (std::isalnum(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == '_' || text[i - 1] == '.'))) {
        out += c;
        ++i;
        continue;
      }
      std::size_t j = i;
      while (j < text.size() && (std::isalnum(static_cast<unsigned char>(text[j])) || text[j] == '_')) ++j;
      const std::string word = SpiceLower(text.substr(i, j - i));
      std::size_t k = j;
      while (k < text.size() && text[k] == ' ') ++k;
      if (k >= text.size() || text[k] != '(' ||
          (word != "if" && word != "limit" && word != "absdelay" && word != "i")) {
        out += text.substr(i, j - i);
        i = j;
        continue;
      }
      std::size_t end = 0;
      std::vector<std::string> args = Arguments(text, k, end);
      if (end == std::string::npos) {
        out += text.substr(i);
        break;
      }
      for (std::string& a : args) {
        if (word != "i") a = Expression(a, depth + 1);
      }
      if (word == "i" && args.size() == 1) {
        std::string name = SpiceLower(args[0]);
        name.erase(std::remove_if(name.begin(), name.end(),
                                  [](char ch) { return std::isspace(static_cast<unsigned char>(ch)); }),
                   name.end());
        out += CurrentVector(name);
      } else if (word == "if" && args.size() == 3) {
        out += "((" + args[0] + ") ? (" + args[1] + ") : (" + args[2] + "))";
      } else if (word == "limit" && args.size() == 3) {
        // The middle one of the three values.
        out += "max(min(" + args[0] + "," + args[1] + "),min(max(" + args[0] + "," + args[1] + ")," + args[2] + "))";
      } else if (word == "absdelay" && (args.size() == 2 || args.size() == 3)) {
        out += Delay(args[0], args[1]);
      } else {
        m_deck.warnings.push_back("unsupported call in a behavioural source: " + text.substr(i, end - i));
        out += text.substr(i, end - i);
      }
      i = end;
    }
    return out;
  }

  // x delayed by t: a source driving a matched lossless line, whose far end reads x as it was t
  // earlier.
  std::string Delay(const std::string& x, const std::string& t) {
    const int n = ++m_delays;
    const std::string in = "vek_dly" + std::to_string(n) + "_in";
    const std::string out = "vek_dly" + std::to_string(n) + "_out";
    const std::optional<double> delay = m_deck.parameters.Evaluate(t);
    std::string td = delay ? Number(*delay) : Flatten("{" + t + "}");
    if (!delay || !(*delay > 0.0)) m_deck.warnings.push_back("delay without a positive time: " + t);
    m_extra += "Bvek_dly" + std::to_string(n) + " " + in + " 0 V=" + x + "\n";
    // Loose breakpoint tolerances: a line that stops the time step at every change of its
    // stepwise input (the sampled controller's) stalls ngspice with "timestep too small".
    m_extra += "Tvek_dly" + std::to_string(n) + " " + in + " 0 " + out + " 0 Z0=1 TD=" + td + " REL=10 ABS=10\n";
    m_extra += "Rvek_dly" + std::to_string(n) + " " + out + " 0 1\n";
    return "V(" + out + ")";
  }

  const SpiceNetlist& m_netlist;
  const NgspiceDeckOptions& m_options;
  NgspiceDeck& m_deck;
  std::map<std::string, DiodeModel> m_idealDiodes;
  std::set<std::string> m_modelNames;
  std::set<std::string> m_probes;
  std::string m_models, m_includes, m_extra, m_couplings, m_other, m_save;
  bool m_opamp = false;
  int m_delays = 0;
  std::optional<double> m_shortestPeriod;
};

}  // namespace

NgspiceDeck MakeNgspiceDeck(const SpiceNetlist& netlist, const NgspiceDeckOptions& options) {
  NgspiceDeck deck;
  CDeckMaker maker(netlist, options, deck);
  maker.Make();
  // A construct met twice (a model read for two purposes) is one warning.
  std::vector<std::string> unique;
  for (std::string& w : deck.warnings)
    if (std::find(unique.begin(), unique.end(), w) == unique.end()) unique.push_back(std::move(w));
  deck.warnings = std::move(unique);
  return deck;
}

}  // namespace vek
