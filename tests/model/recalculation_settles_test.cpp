// A recalculation of an unchanged design must give the numbers it already shows: nothing may carry
// over from one run to the next (an iteration stopped before it settled, a value of an earlier run
// read as an input). Checked over designs of every topology and control variant.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

struct Design {
  const char* name;
  std::vector<std::pair<const char*, double>> sets;
};

void PrintTo(const Design& d, std::ostream* os) {
  *os << d.name;
}

bool Close(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  if (a == b) return true;  // also equal infinities
  return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

struct Snapshot {
  std::vector<double> values;
  std::vector<double> sweep;
};

Snapshot Take(const CSymbols& s) {
  Snapshot snap;
  for (int i = 0; i < CSymbols::size(); ++i) snap.values.push_back(s[i].value);
  snap.sweep = {s.FxMax, s.FxMin, s.PmMax, s.PmMin, s.GmMax, s.GmMin, s.SlopeMax, s.SlopeMin};
  return snap;
}

class RecalculationSettles : public ::testing::TestWithParam<Design> {};

TEST_P(RecalculationSettles, AnotherRecalculationChangesNothing) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  for (const auto& [name, value] : GetParam().sets) {
    const int ordinal = s.FindByName(name);
    ASSERT_GE(ordinal, 0) << name;
    s[ordinal].SetByUser(value);
    doc.RecalculateAfterChange(ordinal);
  }
  const Snapshot first = Take(s);
  doc.RecalculateAfterChange(-1);
  doc.RecalculateAfterChange(-1);
  const Snapshot again = Take(s);
  for (int i = 0; i < CSymbols::size(); ++i) EXPECT_PRED2(Close, first.values[i], again.values[i]) << s.NameOf(i);
  const char* sweepNames[] = {"FxMax", "FxMin", "PmMax", "PmMin", "GmMax", "GmMin", "SlopeMax", "SlopeMin"};
  for (std::size_t i = 0; i < first.sweep.size(); ++i)
    EXPECT_PRED2(Close, first.sweep[i], again.sweep[i]) << sweepNames[i];
}

INSTANTIATE_TEST_SUITE_P(
    EveryTopology, RecalculationSettles,
    ::testing::Values(Design{"Buck", {}}, Design{"BuckPeakCurrent", {{"ctrl", kPeakCurrentMode}}},
                      Design{"BuckDigital", {{"ad", kDigital}}},
                      Design{"Buck5V10A500k", {{"Vout", 5}, {"Io", 10}, {"Fs", 500e3}}},
                      Design{"Forward", {{"top", kForward}}}, Design{"TwoSwitchForward", {{"top", kTwoSwitchForward}}},
                      Design{"HalfBridge", {{"top", kHalfBridge}}}, Design{"FullBridge", {{"top", kFullBridge}}},
                      Design{"PushPull", {{"top", kPushPull}}}, Design{"FlybackDcm", {{"top", kFlybackDcm}}},
                      Design{"FlybackCcm", {{"top", kFlybackCcm}}},
                      Design{"FlybackCcm5V300k", {{"Vout", 5}, {"Fs", 300e3}, {"top", kFlybackCcm}}},
                      Design{"FlybackCcmIsolatedPeakCurrent",
                             {{"top", kFlybackCcm},
                              {"ctrl", kPeakCurrentMode},
                              {"isolated", kIsolated},
                              {"Vs", 48},
                              {"Vs_min", 36},
                              {"Vs_max", 60}}},
                      Design{"BoostCcm", {{"top", kBoostCcm}, {"Vout", 24}}},
                      Design{"BoostDcm", {{"top", kBoostDcm}, {"Vout", 24}}},
                      Design{"InvertingBuckBoost", {{"top", kInvertingBuckBoost}}}, Design{"Sepic", {{"top", kSepic}}}),
    [](const ::testing::TestParamInfo<Design>& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace vek
