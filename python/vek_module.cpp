// The vek Python module: one design document per Design object, changed through the same edit
// operations as the window and vek-cli, with errors raised in vek-cli's words.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "cli/cli_args.h"
#include "cli/coeffs_command.h"
#include "cli/symbol_assignment.h"
#include "coefficients/coefficient_text.h"
#include "control/loop_verdict.h"
#include "model/design_edits.h"
#include "model/number_text.h"
#include "model/vek_doc.h"
#include "report/summary_text.h"

namespace py = pybind11;

namespace vek::python {

namespace {

// What d[name] returns: one symbol as the window shows it, values in base SI units.
struct SymbolRecord {
  std::string name;
  std::string description;
  std::string unit;  // the unit the window shows the value in
  double scale = 1;  // shown = value / scale
  double value = 0;  // effective value: the user's while user_set, else the calculated one
  double calculated = 0;
  bool active = false;
  bool user_set = false;
  std::string message;
  std::optional<std::pair<double, double>> recommended;  // base units; none when no range applies
};

// A --set value as text or a number; the number is written out exactly and read by the same rules.
std::string ValueText(const py::handle& value) {
  // Python's bool is a kind of int, so it is tested before int. Text such as "4.7u" passes
  // unchanged, while a float is written with FormatExact so that reading it back gives the same
  // number.
  if (py::isinstance<py::str>(value)) return value.cast<std::string>();
  if (py::isinstance<py::bool_>(value)) return value.cast<bool>() ? "1" : "0";
  if (py::isinstance<py::int_>(value)) return std::to_string(value.cast<long long>());
  if (py::isinstance<py::float_>(value)) return FormatExact(value.cast<double>());
  // Anything else, None or a list for example, fails here before the document is touched.
  throw py::type_error("a value must be a number or a text such as \"4.7u\"");
}

// Wraps one CVekDoc for Python. Every read and edit of the document takes m_mutex, and the calls
// that recalculate, open or save also give up the interpreter's lock while they work.
class Design {
 public:
  Design() : m_doc(std::make_unique<CVekDoc>()) {}

  static std::unique_ptr<Design> Open(const std::string& path) {
    auto d = std::make_unique<Design>();
    std::string error;
    bool ok = false;
    {
      py::gil_scoped_release release;
      // No mutex is taken here: the new Design is not yet reachable from any other thread.
      ok = d->m_doc->OpenDocument(path, &error);
    }
    // An empty error text falls back to a message naming the path. A std::runtime_error reaches
    // Python as RuntimeError.
    if (!ok) throw std::runtime_error(error.empty() ? "Cannot open " + path : error);
    return d;
  }

  void Set(const std::string& name, const py::handle& value) {
    // Resolving runs with the interpreter's lock held, because ValueText reads the Python object.
    // Only the entry itself runs without it.
    const cli::SymbolAssignment a = Resolve(name, value);
    std::optional<std::string> refused;
    {
      // The recalculation runs without the interpreter's lock: other threads' designs go on.
      py::gil_scoped_release release;
      // The interpreter's lock is given up before this lock is taken, so a thread waiting for a
      // busy design does not keep every other Python thread waiting too.
      std::lock_guard lock(m_mutex);
      refused = EnterValue(*m_doc, a.ordinal, a.value);
    }
    // The exception is built only after the release scope has closed and the interpreter's lock is
    // held again.
    if (refused) throw py::value_error(*refused);
  }

  // Every name and value is checked before the first one is entered, so a typo changes nothing.
  void SetMany(const py::dict& values) {
    std::vector<cli::SymbolAssignment> all;
    // Keys are converted with str() and visited in the dict's insertion order. The first unknown
    // name or bad value throws here, before anything is entered.
    for (const auto& [name, value] : values) all.push_back(Resolve(py::str(name).cast<std::string>(), value));
    std::optional<std::string> refused;
    {
      py::gil_scoped_release release;
      std::lock_guard lock(m_mutex);
      // Entering stops at the first value the document refuses; the values entered before it stay
      // entered.
      for (const cli::SymbolAssignment& a : all)
        if ((refused = EnterValue(*m_doc, a.ordinal, a.value))) break;
    }
    if (refused) throw py::value_error(*refused);
  }

  SymbolRecord Get(const std::string& name) const {
    std::lock_guard lock(m_mutex);
    const CSymbols& s = m_doc->symbols();
    const int ordinal = s.FindByName(name);
    // An unknown name raises KeyError, as a dict would, with the wording vek-cli uses.
    if (ordinal < 0) throw py::key_error(UnknownName(name));
    const CSymbol& c = s[ordinal];
    // The record is a copy taken under the lock, so it does not change when the design is
    // recalculated later.
    SymbolRecord r{c.name,       c.description, c.unit,    c.scale,   c.value,
                   c.calculated, c.active,      c.userSet, c.message, std::nullopt};
    if (c.HasRange()) r.recommended = std::pair{c.recommendedMin, c.recommendedMax};
    return r;
  }

  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // Indices run from 0 to CSymbols::size() - 1, so the names come in table order.
    for (int i = 0; i < CSymbols::size(); ++i) names.push_back(m_doc->symbols()[i].name);
    return names;
  }

  py::dict Response() const {
    std::lock_guard lock(m_mutex);
    const FrequencyResponse& r = m_doc->symbols().NominalResponse;
    // Each vector is copied into a new one-dimensional numpy array, every element multiplied by
    // factor. Phases use kDegrees: pi/2 radians times about 57.296 gives 90 degrees. Gains and
    // frequencies keep a factor of 1.
    const auto array = [](const std::vector<double>& v, double factor) {
      py::array_t<double> a(static_cast<py::ssize_t>(v.size()));
      auto out = a.mutable_unchecked<1>();
      for (std::size_t i = 0; i < v.size(); ++i) out(static_cast<py::ssize_t>(i)) = v[i] * factor;
      return a;
    };
    constexpr double kDegrees = 180.0 / std::numbers::pi;
    py::dict d;
    d["frequency"] = array(r.Freq, 1);
    d["plant_gain"] = array(r.PlantGain, 1);
    d["plant_phase"] = array(r.PlantPhase, kDegrees);
    d["comp_gain"] = array(r.CompGain, 1);
    d["comp_phase"] = array(r.CompPhase, kDegrees);
    d["loop_gain"] = array(r.LoopGain, 1);
    d["loop_phase"] = array(r.LoopPhase, kDegrees);
    return d;
  }

  py::dict Stability() const {
    std::lock_guard lock(m_mutex);
    const CSymbols& s = m_doc->symbols();
    // The verdict is judged from the same symbols whose margins are returned, all under one lock,
    // so the numbers and the verdict agree.
    const LoopVerdict verdict = JudgeLoop(s);
    py::dict d;
    d["crossover"] = s.Fx_calc.value;
    d["phase_margin"] = s.Omd_calc.value;
    d["gain_margin"] = s.Gm_calc.value;
    d["slope"] = s.Slope.value;
    d["ok"] = verdict.ok();
    d["invalid"] = verdict.invalid;
    d["unstable"] = verdict.unstable;
    d["reasons"] = verdict.reasons;
    d["warnings"] = ActiveWarnings(s);
    return d;
  }

  std::string Coefficients(const std::string& kind) const {
    std::lock_guard lock(m_mutex);
    // An unknown kind name raises ValueError before any block is built.
    const std::optional<CoeffTextKind> k = FindCoeffTextKind(kind);
    if (!k) throw py::value_error("unknown coefficient kind \"" + kind + "\"");
    std::string text;
    std::string error;
    // CoefficientBlock either fills text or fills error and returns false; the error becomes a
    // ValueError.
    if (!cli::CoefficientBlock(m_doc->symbols(), *k, text, error)) throw py::value_error(error);
    return text;
  }

  std::string SummaryMarkup() const {
    std::lock_guard lock(m_mutex);
    std::string out;
    // Each line gets a trailing newline, the last one included.
    for (const std::string& line : SummaryMarkupLines(m_doc->symbols(), m_doc->title())) out += line + "\n";
    return out;
  }

  void Save(const std::string& path) {
    std::string error;
    bool ok = false;
    {
      py::gil_scoped_release release;
      std::lock_guard lock(m_mutex);
      ok = m_doc->SaveDocument(path, &error);
    }
    // As in Open, an empty error text falls back to a message naming the path.
    if (!ok) throw std::runtime_error(error.empty() ? "Cannot save " + path : error);
  }

  // Undo and Redo take the lock but keep the interpreter's lock while they run.
  bool Undo() {
    std::lock_guard lock(m_mutex);
    return m_doc->Undo();
  }
  bool Redo() {
    std::lock_guard lock(m_mutex);
    return m_doc->Redo();
  }

 private:
  // Runs ResolveAssignment with a placeholder value only to obtain vek-cli's error text for this
  // name. The assignment it produces is thrown away.
  std::string UnknownName(const std::string& name) const {
    cli::SymbolAssignment unused;
    std::string error;
    cli::ResolveAssignment(m_doc->symbols(), {name, "0"}, unused, error);
    return error;
  }

  // A failed resolution is split by cause: a name the table does not know raises KeyError, while a
  // known name with an unreadable value raises ValueError.
  cli::SymbolAssignment Resolve(const std::string& name, const py::handle& value) const {
    cli::SymbolAssignment a;
    std::string error;
    if (!cli::ResolveAssignment(m_doc->symbols(), {name, ValueText(value)}, a, error)) {
      if (m_doc->symbols().FindByName(name) < 0) throw py::key_error(error);
      throw py::value_error(error);
    }
    return a;
  }

  // Held by unique_ptr, so each Design owns its own document and deleting it deletes the document.
  std::unique_ptr<CVekDoc> m_doc;
  // One design is one document: two threads sharing a Design take turns.
  mutable std::mutex m_mutex;
};

}  // namespace

// Builds the extension module _vek, with Symbol as a read-only view and Design as the editable
// document.
PYBIND11_MODULE(_vek, m) {
  m.doc() = "Switch-mode power supply design: the engine of Vek (values in base SI units).";

  py::class_<SymbolRecord>(m, "Symbol", "One design quantity; values in base SI units (V, A, Ohm, H, F, Hz, s, W).")
      .def_readonly("name", &SymbolRecord::name)
      .def_readonly("description", &SymbolRecord::description)
      .def_readonly("unit", &SymbolRecord::unit, "the unit the window shows the value in (shown = value / scale)")
      .def_readonly("scale", &SymbolRecord::scale)
      .def_readonly("value", &SymbolRecord::value, "effective value, base SI units")
      .def_readonly("calculated", &SymbolRecord::calculated, "the calculated value, base SI units")
      .def_readonly("active", &SymbolRecord::active, "whether the quantity applies to this design")
      .def_readonly("user_set", &SymbolRecord::user_set, "whether the user's value overrides the calculation")
      .def_readonly("message", &SymbolRecord::message)
      .def_readonly("recommended", &SymbolRecord::recommended, "(min, max) in base units, or None")
      .def("__repr__", [](const SymbolRecord& r) {
        // The value is written with FormatExact, the same formatting ValueText uses, and " (user)"
        // marks a value the user set.
        return "<vek.Symbol " + r.name + " = " + FormatExact(r.value) + (r.user_set ? " (user)" : "") + ">";
      });

  // The name __getitem__ lets Python index a Design like a mapping, so design["name"] calls Get
  // and raises KeyError for an unknown name.
  py::class_<Design>(m, "Design", "A design document: a new design with the defaults, or one opened from a .vek file.")
      .def(py::init<>())
      .def_static("open", &Design::Open, py::arg("path"), "Opens a .vek design file.")
      .def("set", &Design::Set, py::arg("name"), py::arg("value"),
           "Enters a value as the user would (base SI units; a text may end in an SI prefix, \"4.7u\"); an "
           "enumeration takes the integer of a member. Recalculates.")
      .def("set_many", &Design::SetMany, py::arg("values"),
           "Enters several values in order, all checked before the first is entered.")
      .def("__getitem__", &Design::Get, py::arg("name"))
      .def("names", &Design::Names, "The symbol names in table order.")
      .def("response", &Design::Response,
           "The nominal frequency response: frequency (Hz); plant, compensator and loop gain (dB) and phase "
           "(degrees) as numpy arrays.")
      .def("stability", &Design::Stability,
           "Crossover (Hz), phase margin (degrees), gain margin (dB, inf when the phase never reaches -180), "
           "slope (dB/decade) and the verdict on the loop.")
      .def("coefficients", &Design::Coefficients, py::arg("kind"),
           "The digital coefficients as the C #define block vek-cli coeffs prints for KIND.")
      .def("summary_markup", &Design::SummaryMarkup, "The design summary as markup lines.")
      .def("save", &Design::Save, py::arg("path"), "Writes the design to a .vek file (replaced only when complete).")
      .def("undo", &Design::Undo, "Takes back the latest change; False when there is none.")
      .def("redo", &Design::Redo, "Replays the latest change undone; False when there is none.");
}

}  // namespace vek::python
