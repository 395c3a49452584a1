#include <benchmark/benchmark.h>

#include "control/step_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"
#include "model/vek_doc.h"

namespace {

// The load-step waveforms (1000 points) at the nominal point and every corner of the operating
// sweep, corner models included: what the Transient page pays on a keystroke. An analog isolated
// flyback in peak current mode has the longest corner list (input voltage times optocoupler CTR).
void BM_LoadStepAllCorners(benchmark::State& state) {
  vek::CVekDoc doc;
  vek::CSymbols& in = doc.symbols();
  in.top.SetByUser(vek::kFlybackCcm);
  in.ctrl.SetByUser(vek::kPeakCurrentMode);
  in.isolated.SetByUser(vek::kIsolated);
  doc.Recalculate();
  const vek::CSymbols& s = doc.symbols();
  vek::StepSpec spec;
  std::string error;
  if (!vek::ResolveStep(s, vek::StepRequest{}, spec, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::size_t corners = 0;
  for (auto _ : state) {
    const vek::TransientResult r = vek::AnalyseTransient(s, spec);
    corners = r.waveforms.size();
    benchmark::DoNotOptimize(r.waveforms.data());
  }
  state.counters["operating_points"] = static_cast<double>(corners);
}
BENCHMARK(BM_LoadStepAllCorners)->Unit(benchmark::kMillisecond);

}  // namespace
