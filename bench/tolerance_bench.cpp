#include <benchmark/benchmark.h>

#include "model/enumerations.h"
#include "model/vek_doc.h"
#include "tolerance/built_design.h"
#include "tolerance/monte_carlo.h"
#include "tolerance/worst_case.h"

namespace {

// The analog isolated flyback in continuous conduction of BM_RecalcIsolatedPcm: every sample visits
// the eight corners of input voltage, load and optocoupler CTR.
void MakeIsolatedPcm(vek::CVekDoc& doc, benchmark::State& state) {
  vek::CSymbols& s = doc.symbols();
  s.top.SetByUser(vek::kFlybackCcm);
  doc.RecalculateAfterChange(s.top.ordinal);
  s.isolated.SetByUser(vek::kIsolated);
  doc.RecalculateAfterChange(s.isolated.ordinal);
  if (s.ctrl.enumValue != vek::kPeakCurrentMode || s.isolated.enumValue != vek::kIsolated ||
      s.ad.enumValue != vek::kAnalog)
    state.SkipWithError("the design is not an analog isolated peak current mode design");
}

// 2,000 Monte Carlo samples with the default tolerance set, on as many threads as the argument.
void BM_MonteCarlo2000(benchmark::State& state) {
  vek::CVekDoc doc;
  MakeIsolatedPcm(doc, state);
  const vek::CBuiltDesign design(doc.symbols(), doc.tolerances());
  vek::MonteCarloOptions options;
  options.samples = 2000;
  options.control.threads = static_cast<unsigned>(state.range(0));
  for (auto _ : state) {
    const vek::MonteCarloResult r = vek::RunMonteCarlo(design, options);
    benchmark::DoNotOptimize(r.yield);
  }
}
BENCHMARK(BM_MonteCarlo2000)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// The worst-case analysis of the same design (sensitivities and limit combinations), two threads.
void BM_WorstCaseIsolatedPcm(benchmark::State& state) {
  vek::CVekDoc doc;
  MakeIsolatedPcm(doc, state);
  const vek::CBuiltDesign design(doc.symbols(), doc.tolerances());
  vek::BatchControl control;
  control.threads = 2;
  for (auto _ : state) {
    const vek::WorstCaseResult r = vek::RunWorstCase(design, control);
    benchmark::DoNotOptimize(r.evaluations);
  }
}
BENCHMARK(BM_WorstCaseIsolatedPcm)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
