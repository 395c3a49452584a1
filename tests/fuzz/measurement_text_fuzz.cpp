// libFuzzer target for the readers of measured curves from text: decoding, the table reader (with
// and without given columns), the simulator export and the Touchstone reader, then storing into the
// memories. Whatever the bytes, reading must end without a crash, a sanitizer report or a hang, and
// give either curves that obey the rules (finite values, frequencies above zero and strictly
// increasing, at least five points, the phase continuous) or one line of reason and no curve.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string_view>

#include "bode/bode_data.h"
#include "bode/column_roles.h"
#include "bode/ltspice_text_reader.h"
#include "bode/measurement_import.h"
#include "bode/text_decoding.h"
#include "bode/text_table_reader.h"
#include "bode/touchstone_reader.h"

namespace {

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

void CheckRead(const vek::MeasurementRead& r) {
  if (!r.error.empty()) {
    Check(r.curves.empty(), "curves beside an error");
    Check(r.error.find('\n') == std::string::npos, "reason of more than one line");
    return;
  }
  Check(!r.curves.empty(), "neither curves nor a reason");
  for (const vek::MeasuredCurve& c : r.curves) {
    const std::size_t n = c.frequency.size();
    Check(n >= vek::kMinCurvePoints && c.gain.size() == n && c.phase.size() == n, "curve lists");
    for (std::size_t k = 0; k < n; ++k) {
      Check(std::isfinite(c.frequency[k]) && c.frequency[k] > 0, "frequency");
      Check(std::isfinite(c.gain[k]) && std::isfinite(c.phase[k]), "non-finite value");
      if (k > 0) {
        Check(c.frequency[k] > c.frequency[k - 1], "frequency not increasing");
        const double step = c.phase[k] - c.phase[k - 1];
        Check(std::fabs(step) <= std::numbers::pi * (1 + 1e-9) + 1e-9 * std::fabs(c.phase[k]), "phase step");
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string text = vek::DecodeForeignText(bytes);

  vek::TablePreview preview;
  const vek::MeasurementRead table = vek::ReadTextTable(text, "f", std::nullopt, &preview);
  CheckRead(table);
  Check(!table.needsColumns || !table.error.empty(), "columns asked without a reason");
  std::string error;
  for (const char* roles : {"freq,db,deg", "freq,re,im,mag,rad", "skip,freq,mag,deg"}) {
    const auto given = vek::ParseColumnRoles(roles, error);
    Check(given.has_value(), "fixed roles refused");
    CheckRead(vek::ReadTextTable(text, "f", given));
  }
  CheckRead(vek::ReadSimulatorExport(text, "f"));
  CheckRead(vek::ReadTouchstone(text, "f"));
  (void)vek::ParseColumnRoles(text.substr(0, 200), error);

  const vek::MeasurementRead any = vek::ReadMeasurementBytes(bytes, "f", std::nullopt);
  CheckRead(any);
  if (any.error.empty()) {
    vek::CBodeData bode;
    const bool stored = vek::StoreCurves(bode, any.curves, 0, error);
    Check(stored == (any.curves.size() <= 10), "storing");
    for (int m = 0; m < vek::kBodeMemories; ++m) {
      const auto i = static_cast<std::size_t>(m);
      if (bode.IsEmpty(m)) continue;
      Check(!(bode.measuredPm[i] <= -180) && !(bode.measuredPm[i] > 180), "phase margin outside (-180, 180]");
    }
  }
  return 0;
}
