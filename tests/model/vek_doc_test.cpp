#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "model/enumerations.h"
#include "model/vek_doc.h"

namespace vek {
namespace {

// Records what a view would be told.
class RecordingListener final : public IVekDocListener {
 public:
  void OnDocumentUpdated(int hint) override { hints.push_back(hint); }
  void OnTitleChanged(const std::string& title) override { titles.push_back(title); }
  std::vector<int> hints;
  std::vector<std::string> titles;
};

class VekDoc : public ::testing::Test {
 protected:
  void SetUp() override { doc.AddListener(&listener); }
  void TearDown() override { doc.RemoveListener(&listener); }
  void Clear() {
    listener.hints.clear();
    listener.titles.clear();
  }
  CVekDoc doc;
  RecordingListener listener;
};

TEST_F(VekDoc, NewDocumentCalculatesTwiceAndLogsInitDocument) {
  EXPECT_EQ(doc.symbols().calculationCounter, 2);
  EXPECT_EQ(doc.actionLog(), std::vector<std::string>{"InitDocument"});
  EXPECT_FALSE(doc.modified());

  doc.symbols().Vout.SetByUser(5.0);
  doc.RecalculateAfterChange(doc.symbols().Vout.ordinal);
  doc.NewDocument();
  EXPECT_EQ(doc.symbols().calculationCounter, 2);
  EXPECT_EQ(doc.actionLog(), std::vector<std::string>{"InitDocument"});
  EXPECT_FALSE(doc.modified());
  EXPECT_FALSE(doc.symbols().Vout.userSet);
  EXPECT_EQ(doc.symbols().Vout.value, 3.3);
  EXPECT_EQ(listener.hints.back(), kHintAll);
}

TEST_F(VekDoc, NewDocumentRefreshesEverythingOnce) {
  doc.NewDocument();
  EXPECT_EQ(listener.hints, std::vector<int>{kHintAll});
  ASSERT_FALSE(listener.titles.empty());
  EXPECT_EQ(listener.titles.back(), doc.title());
  EXPECT_EQ(doc.title().find(" * "), std::string::npos);
}

TEST_F(VekDoc, ChangeOfOneSymbolIsLoggedAndMarksTheDocument) {
  const std::string untitled = doc.title();
  const int counter = doc.symbols().calculationCounter;
  doc.symbols().Vout.SetByUser(5.0);
  doc.RecalculateAfterChange(23);
  EXPECT_EQ(doc.actionLog().back(), "ReCalculate id=23, Vout");
  EXPECT_EQ(doc.actionLog().size(), 2u);
  EXPECT_TRUE(doc.modified());
  // A new design has no path, so the file-name part is empty.
  EXPECT_EQ(doc.title(), FileNamePart(doc.path()) + " * ");
  EXPECT_EQ(doc.title(), " * ");
  EXPECT_NE(doc.title(), untitled);
  EXPECT_EQ(listener.hints, std::vector<int>{23});
  EXPECT_EQ(listener.titles, std::vector<std::string>{" * "});
  EXPECT_EQ(doc.symbols().calculationCounter, counter + 1);
}

TEST_F(VekDoc, ChangeThatIsNotOneSymbolNeitherMarksNorRetitles) {
  const std::string title = doc.title();
  const int counter = doc.symbols().calculationCounter;
  doc.RecalculateAfterChange(-1);
  EXPECT_EQ(doc.actionLog().back(), "ReCalculate id=-1, ???");
  EXPECT_FALSE(doc.modified());
  EXPECT_EQ(doc.title(), title);
  EXPECT_TRUE(listener.titles.empty());
  EXPECT_EQ(listener.hints, std::vector<int>{kHintAll});
  EXPECT_EQ(doc.symbols().calculationCounter, counter + 1);
}

TEST_F(VekDoc, EveryRequestIsLoggedInOrder) {
  doc.RecalculateAfterChange(64);
  doc.RecalculateAfterChange(301);
  doc.RecalculateAfterChange(-1);
  EXPECT_EQ(doc.actionLog(), (std::vector<std::string>{"InitDocument", "ReCalculate id=64, Fs",
                                                       "ReCalculate id=301, top", "ReCalculate id=-1, ???"}));
  EXPECT_EQ(listener.hints, (std::vector<int>{64, 301, kHintAll}));
}

TEST_F(VekDoc, UserValueSurvivesRecalculationsAndRevertRestoresTheCalculatedOne) {
  CSymbols& s = doc.symbols();
  s.Vout.SetByUser(5.0);
  for (int i = 0; i < 3; ++i) {
    doc.RecalculateAfterChange(s.Vout.ordinal);
    EXPECT_EQ(s.Vout.value, 5.0);
    EXPECT_TRUE(s.Vout.userSet);
  }
  s.Vout.RevertToCalculated();
  doc.RecalculateAfterChange(s.Vout.ordinal);
  EXPECT_FALSE(s.Vout.userSet);
  EXPECT_EQ(s.Vout.value, s.Vout.calculated);
}

TEST_F(VekDoc, ResetRestoresDefaultsClearsTheLogAndActivatesFirstTabs) {
  CSymbols& s = doc.symbols();
  s.Vout.SetByUser(5.0);
  doc.RecalculateAfterChange(s.Vout.ordinal);
  doc.bodeData().dataLoaded = true;
  doc.bodeData().gainFreq[0] = {100.0, 1000.0};
  doc.measurementLoaded = true;
  doc.spiceResponse().spiceFrequency = {1.0};
  doc.spiceResponse().spiceGain = {0.0};
  doc.spiceResponse().spicePhase = {0.0};
  Clear();

  doc.ResetToDefaults();
  EXPECT_TRUE(doc.actionLog().empty());
  EXPECT_FALSE(s.Vout.userSet);
  EXPECT_EQ(s.Vout.value, 3.3);
  EXPECT_EQ(s.calculationCounter, 1);
  EXPECT_EQ(listener.hints, (std::vector<int>{kHintAll, kHintReset}));
  EXPECT_FALSE(doc.bodeData().dataLoaded);
  EXPECT_TRUE(doc.bodeData().IsEmpty(0));
  EXPECT_FALSE(doc.measurementLoaded);
  EXPECT_TRUE(doc.spiceResponse().empty());
}

TEST_F(VekDoc, SavedDesignIsTitledByItsFileName) {
  std::string folder = (std::filesystem::temp_directory_path() / "vek-doc-test-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  const std::string path = folder + "/design.vek";
  std::string error;
  ASSERT_TRUE(doc.SaveDocument(path, &error)) << error;
  EXPECT_EQ(doc.path(), path);
  EXPECT_EQ(doc.title(), "design.vek");
  EXPECT_FALSE(doc.modified());

  doc.RecalculateAfterChange(doc.symbols().Fs.ordinal);
  EXPECT_EQ(doc.title(), "design.vek * ");
  EXPECT_TRUE(doc.modified());
  EXPECT_EQ(listener.titles.back(), "design.vek * ");
  std::filesystem::remove_all(folder);
}

TEST(FileNamePart, IsWhatFollowsTheLastSeparator) {
  EXPECT_EQ(FileNamePart("a/b/c.vek"), "c.vek");
  EXPECT_EQ(FileNamePart("/tmp/x/design.vek"), "design.vek");
  EXPECT_EQ(FileNamePart("c.vek"), "c.vek");
  EXPECT_EQ(FileNamePart(""), "");
  EXPECT_EQ(FileNamePart("dir/"), "");
}

// --- activation rules ---

using Member = CSymbol CSymbols::*;

struct ActivationCase {
  const char* label;
  std::vector<std::pair<Member, double>> userEntries;
  std::vector<Member> active;
  std::vector<Member> inactive;
};

void PrintTo(const ActivationCase& c, std::ostream* os) {
  *os << c.label;
}

class ActivationRules : public ::testing::TestWithParam<ActivationCase> {};

TEST_P(ActivationRules, DecideTheFlags) {
  const ActivationCase& c = GetParam();
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  for (const auto& [member, value] : c.userEntries) {
    (s.*member).SetByUser(value);
    doc.RecalculateAfterChange((s.*member).ordinal);
  }
  for (const Member m : c.active) EXPECT_TRUE((s.*m).active) << (s.*m).name;
  for (const Member m : c.inactive) EXPECT_FALSE((s.*m).active) << (s.*m).name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ActivationRules,
    ::testing::Values(
        ActivationCase{"DefaultBuck",
                       {},
                       {&CSymbols::top, &CSymbols::type, &CSymbols::Vout, &CSymbols::Fs, &CSymbols::Omd,
                        &CSymbols::Vref, &CSymbols::Fclk, &CSymbols::Rbpd, &CSymbols::Fcp2, &CSymbols::Fcz2actual,
                        &CSymbols::Vs, &CSymbols::Rswitch, &CSymbols::SwitchCoss, &CSymbols::ctrl,
                        &CSymbols::IL0_ripple, &CSymbols::L0Idcm, &CSymbols::Vramp, &CSymbols::Ipd},
                       {&CSymbols::isolated, &CSymbols::rt, &CSymbols::Np, &CSymbols::Lm, &CSymbols::Vswitch,
                        &CSymbols::Vtrip, &CSymbols::Fsamp, &CSymbols::A1, &CSymbols::gm, &CSymbols::isotype,
                        &CSymbols::Vz, &CSymbols::IqI, &CSymbols::ifx_IqI, &CSymbols::GuserUnity}},
        ActivationCase{
            "Generic",
            {{&CSymbols::top, kGeneric}},
            {&CSymbols::Fcp0, &CSymbols::Fcp1, &CSymbols::Fcz1, &CSymbols::Fcp0actual, &CSymbols::Fs, &CSymbols::Vout,
             &CSymbols::ctrl, &CSymbols::isolated},
            {&CSymbols::Vs, &CSymbols::Vs_max, &CSymbols::Io, &CSymbols::nEff, &CSymbols::C0, &CSymbols::Resr,
             &CSymbols::Vr, &CSymbols::Fesr, &CSymbols::SwitchLoss, &CSymbols::DiodeLoss, &CSymbols::SwitchVpk,
             &CSymbols::Rswitch, &CSymbols::Vswitch, &CSymbols::Np, &CSymbols::IL0_ripple, &CSymbols::L0Idcm}},
        ActivationCase{"TypeII",
                       {{&CSymbols::type, kTypeII}},
                       {&CSymbols::Fcp1, &CSymbols::Fcz1, &CSymbols::Fcp1actual, &CSymbols::Fcz1actual},
                       {&CSymbols::Fcp2, &CSymbols::Fcz2, &CSymbols::Fcp2actual, &CSymbols::Fcz2actual}},
        ActivationCase{
            "Digital",
            {{&CSymbols::ad, kDigital}},
            {&CSymbols::Fsamp, &CSymbols::Td, &CSymbols::Kuser, &CSymbols::Kuser_TI, &CSymbols::A1, &CSymbols::B0,
             &CSymbols::A3, &CSymbols::B3float, &CSymbols::TotalBits_norm, &CSymbols::A1scaled, &CSymbols::GuserScaled},
            {&CSymbols::Ipd, &CSymbols::Vramp, &CSymbols::Error_bs, &CSymbols::nDAC}},
        ActivationCase{"DigitalTypeII",
                       {{&CSymbols::ad, kDigital}, {&CSymbols::type, kTypeII}},
                       {&CSymbols::A1, &CSymbols::A2, &CSymbols::B2, &CSymbols::B2float},
                       {&CSymbols::A3, &CSymbols::B3, &CSymbols::A3float, &CSymbols::B3float, &CSymbols::A3scaled,
                        &CSymbols::B3scaled}},
        ActivationCase{"IsolatedForward",
                       {{&CSymbols::top, kForward}, {&CSymbols::isolated, kIsolated}},
                       {&CSymbols::isotype, &CSymbols::erroramptype, &CSymbols::Vz, &CSymbols::Rz, &CSymbols::Rled,
                        &CSymbols::Ic, &CSymbols::CTR, &CSymbols::Copto, &CSymbols::isolated, &CSymbols::Np,
                        &CSymbols::Llkg, &CSymbols::Vbias, &CSymbols::Lm, &CSymbols::Rxtp},
                       {&CSymbols::rt}},
        ActivationCase{"PeakCurrentMode",
                       {{&CSymbols::ctrl, kPeakCurrentMode}},
                       {&CSymbols::Vtrip, &CSymbols::RI, &CSymbols::Ve_opt, &CSymbols::Ve_ext_slope, &CSymbols::Steps},
                       {&CSymbols::Vramp, &CSymbols::nDAC, &CSymbols::vDAC, &CSymbols::nRamp}},
        ActivationCase{"DigitalPeakCurrentMode",
                       {{&CSymbols::ad, kDigital}, {&CSymbols::ctrl, kPeakCurrentMode}},
                       {&CSymbols::nDAC, &CSymbols::vDAC, &CSymbols::nRamp, &CSymbols::RampDelta, &CSymbols::Vtrip},
                       {&CSymbols::Vramp}},
        ActivationCase{"DigitalPeakCurrentModeExternalRamp",
                       {{&CSymbols::ad, kDigital}, {&CSymbols::ctrl, kPeakCurrentMode}, {&CSymbols::ti_slope_comp, 1}},
                       {&CSymbols::nDAC, &CSymbols::vDAC},
                       {&CSymbols::nRamp, &CSymbols::RampDelta}},
        ActivationCase{
            "Sepic",
            {{&CSymbols::top, kSepic}},
            {&CSymbols::Cc, &CSymbols::Vcc_per, &CSymbols::ICcRms, &CSymbols::Lm, &CSymbols::Rxts, &CSymbols::ctrl},
            {&CSymbols::Np, &CSymbols::isolated, &CSymbols::IL0_ripple, &CSymbols::L0Idcm}},
        ActivationCase{"FlybackDcm",
                       {{&CSymbols::top, kFlybackDcm}},
                       {&CSymbols::Np, &CSymbols::Llkg, &CSymbols::Vbias, &CSymbols::Lm, &CSymbols::XfrmrLoss,
                        &CSymbols::isolated},
                       {&CSymbols::L0, &CSymbols::Im_sat, &CSymbols::ctrl, &CSymbols::IL0_ripple, &CSymbols::rt}},
        ActivationCase{"HalfBridge",
                       {{&CSymbols::top, kHalfBridge}},
                       {&CSymbols::rt, &CSymbols::L0Idcm, &CSymbols::isolated},
                       {&CSymbols::ctrl}},
        ActivationCase{
            "BipolarSwitch", {{&CSymbols::mt, 1}}, {&CSymbols::Vswitch}, {&CSymbols::Rswitch, &CSymbols::SwitchCoss}},
        ActivationCase{"CoefficientsInIqFormat",
                       {{&CSymbols::ad, kDigital}, {&CSymbols::coeff, 2}},
                       {&CSymbols::IqI, &CSymbols::IqQ, &CSymbols::IqLen, &CSymbols::IqErr, &CSymbols::Kunity_bs,
                        &CSymbols::Error_bs},
                       {&CSymbols::A1scaled, &CSymbols::GuserScaled, &CSymbols::A1unity, &CSymbols::GuserUnity}},
        ActivationCase{"TransconductanceAmplifierAndInfineonFixedPoint",
                       // A transconductance amplifier builds a Type II network only.
                       {{&CSymbols::type, kTypeII}, {&CSymbols::ot, 1}, {&CSymbols::ifx_coeff, 1}},
                       {&CSymbols::gm, &CSymbols::ifx_IqI, &CSymbols::ifx_IqErr, &CSymbols::ifx_Kunity_bs},
                       {}}),
    [](const ::testing::TestParamInfo<ActivationCase>& row) { return std::string(row.param.label); });

// The flags follow the compensator type; switching it must not disturb the values themselves.
TEST(ActivationRulesTypeChange, TypeIISwitchesOffTheThirdOrderWithoutChangingValues) {
  CVekDoc doc;
  CSymbols& s = doc.symbols();
  const Member thirdOrder[] = {&CSymbols::Fcp2, &CSymbols::Fcz2, &CSymbols::Fcp2actual, &CSymbols::Fcz2actual};
  std::vector<double> before;
  for (const Member m : thirdOrder) {
    EXPECT_TRUE((s.*m).active) << (s.*m).name;
    before.push_back((s.*m).value);
  }
  s.type.SetByUser(kTypeII);
  doc.RecalculateAfterChange(s.type.ordinal);
  for (std::size_t i = 0; i < std::size(thirdOrder); ++i) {
    const CSymbol& r = s.*thirdOrder[i];
    EXPECT_FALSE(r.active) << r.name;
    // Bitwise, so that a NaN left by an earlier run still compares equal to itself.
    EXPECT_EQ(std::memcmp(&r.value, &before[i], sizeof(double)), 0) << r.name;
  }
}

}  // namespace
}  // namespace vek
