#include "model/vek_doc.h"

#include <algorithm>
#include <numbers>

#include "coefficients/vendor_scaling.h"
#include "control/component_values.h"
#include "control/loop_analysis.h"
#include "control/placement.h"
#include "control/plant.h"
#include "model/archive.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/reporter.h"
#include "model/shown_text.h"
#include "model/symbol_entry.h"
#include "powerstage/power_stage.h"
#include "powerstage/spec_rules.h"

namespace vek {

namespace {

void ApplyActivationRules(CSymbols& s);
void ErrorAmplifierRule(CSymbols& s);

// A crossover the program chose (the user entered none) must be one the compensator can reach:
// with the sampling and computation delay of a digital controller the default can ask for more
// phase than one zero gives. It is lowered in steps of 10 %, to a quarter of the default at most
// and, in voltage mode, never to the output filter's resonance (a loop crossing there is no
// design); the crossover says so. When even that does not help the default stays, and the
// compensator's zero says what to change.
void LowerUnreachableDefaultCrossover(CSymbols& s) {
  if (s.Fx.userSet || s.top.enumValue == kGeneric || PlacementReachable(s)) return;
  const double chosen = s.Fx.value;
  const double resonance = s.ctrl.enumValue == kVoltageMode ? s.Wlc.value / (2 * std::numbers::pi) : 0.0;
  const double floor = std::max(0.25 * chosen, 2.0 * resonance);
  const auto rerun = [&s] {
    DesignPowerStage(s);
    ComputePlantModel(s);
    s.Fcz1.message.clear();  // the verdict on a crossover given up
    PlaceCompensator(s);
  };
  // The step count bounds the search whatever the numbers (an infinite switching frequency, say).
  for (int step = 0; step < 14 && !PlacementReachable(s) && 0.9 * s.Fx.value >= floor; ++step) {
    s.CrossoverDefaultScale *= 0.9;
    rerun();
  }
  if (PlacementReachable(s)) {
    s.Fx.message = CFormat(
        "The default crossover frequency (%.0f Hz) was lowered to %.0f Hz: at the default the compensator cannot "
        "give the specified phase margin (the controller's delays and the power stage take too much phase).",
        chosen, s.Fx.value);
    return;
  }
  s.CrossoverDefaultScale = 1.0;
  rerun();
}

}  // namespace

std::string FileNamePart(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

CVekDoc::CVekDoc() {
  NewDocument();
}

void CVekDoc::ClearExchangeData() {
  m_bode.Clear();
  measurementLoaded = false;
  plantMeasurementLoaded = false;
  m_spice.Clear();
  WipeActionLog();
}

void CVekDoc::WipeActionLog() {
  m_log.clear();
  ++m_logWipes;
}

void CVekDoc::NewDocument() {
  m_tolerances = DefaultToleranceSet();
  m_history.Clear();
  m_cleanSteps = 0;
  ClearExchangeData();
  m_symbols.SetDefaults();
  Recalculate();
  UpdateAllViews(kHintAll);
  m_log.emplace_back("InitDocument");
  Recalculate();
  SetPath({});
  m_modified = false;
}

bool CVekDoc::OpenDocument(const std::string& path, std::string* error, IReporter* reporter) {
  NewDocument();
  std::vector<std::string> repairs;
  const bool ok = CVekArchive::Load(
      path, m_symbols, m_bode, m_spice,
      [this, &repairs] {
        // The same rule as a user's entry: what a file holds must be a value the design can take,
        // before any stage calculates with it.
        repairs = RepairLoadedSymbols(m_symbols);
        Recalculate();
      },
      error, &m_tolerances);
  if (!ok) {
    // A half-read archive must not leave a half-loaded design behind.
    NewDocument();
    return false;
  }
  if (m_bode.dataLoaded) measurementLoaded = true;
  for (const std::string& repair : repairs) {
    const std::string line = ShownPath(path) + ": " + repair;
    m_log.push_back(line);
    if (reporter) reporter->Report(line);
  }
  m_log.emplace_back("InitDocument");
  Recalculate();
  SetPath(path);
  m_modified = false;
  m_history.Clear();
  m_cleanSteps = 0;
  UpdateAllViews(kHintAll);
  return true;
}

bool CVekDoc::SaveDocument(const std::string& path, std::string* error) {
  if (!CVekArchive::Save(path, m_symbols, m_bode, m_spice, error, &m_tolerances)) return false;
  SetPath(path);
  m_modified = false;
  m_cleanSteps = m_history.position();
  return true;
}

bool CVekDoc::SetTolerances(const ToleranceSet& set) {
  if (RefusedDerating(set.c0Derating)) return false;
  for (int i = 0; i < kToleranceItemCount; ++i)
    if (RefusedTolerance(static_cast<ToleranceItem>(i), set.items[static_cast<std::size_t>(i)])) return false;
  if (set == m_tolerances) return true;
  m_tolerances = set;
  m_log.emplace_back("Tolerances changed");
  // Undoing the design's steps no longer leads back to the saved file: it held other tolerances.
  m_cleanSteps = std::nullopt;
  ShowModified(true);
  return true;
}

void CVekDoc::ResetToDefaults() {
  m_tolerances = DefaultToleranceSet();
  m_history.Clear();
  m_cleanSteps = std::nullopt;
  ClearExchangeData();
  m_symbols.SetDefaults();
  Recalculate();
  UpdateAllViews(kHintAll);
  UpdateAllViews(kHintReset);
}

void CVekDoc::RecalculateAfterChange(int ordinal) {
  m_log.push_back(CFormat("ReCalculate id=%d, %s", ordinal, m_symbols.NameOf(ordinal).c_str()));
  if (ordinal >= 0) {
    m_modified = true;
    m_title = FileNamePart(m_path) + " * ";
    for (IVekDocListener* l : m_listeners) l->OnTitleChanged(m_title);
  }
  Recalculate();
  UpdateAllViews(ordinal);
}

DesignState CVekDoc::CaptureState() const {
  return CEditHistory::Capture(m_symbols, m_bode, m_modified);
}

void CVekDoc::RecordEdit(std::string what, const DesignState& before) {
  const std::size_t position = m_history.position();
  m_history.Record(std::move(what), before, m_symbols, m_bode, m_modified);
  // The saved state can no longer be reached once a new step replaces the steps after it.
  if (m_cleanSteps && m_history.position() != position && *m_cleanSteps > position) m_cleanSteps = std::nullopt;
  for (IVekDocListener* l : m_listeners) l->OnHistoryChanged();
}

bool CVekDoc::Undo() {
  const std::optional<EditStep> step = m_history.TakeUndo();
  if (!step) return false;
  ApplyStep(step->ordinals, step->before, step->sideBefore);
  return true;
}

bool CVekDoc::Redo() {
  const std::optional<EditStep> step = m_history.TakeRedo();
  if (!step) return false;
  ApplyStep(step->ordinals, step->after, step->sideAfter);
  return true;
}

void CVekDoc::ApplyStep(const std::vector<int>& ordinals, const std::vector<SymbolState>& states,
                        const DesignSideState& side) {
  for (std::size_t i = 0; i < ordinals.size(); ++i) states[i].ApplyTo(m_symbols[ordinals[i]]);
  side.ApplyTo(m_symbols, m_bode);
  for (int m = 0; m < kBodeMemories; ++m)
    if (!m_bode.IsEmpty(m)) m_bode.MeasureMargins(m);
  // The curves, roots and coefficient texts beside the records follow from them: one recalculation
  // of a copy gives them, and the records themselves stay exactly as they were.
  CSymbols derived = m_symbols;
  if (derived.top.enumValue == kGeneric) m_bode.FillGenericPlant(derived.NominalResponse, derived);
  RecalculateSymbols(derived);
  for (int i = 0; i < CSymbols::size(); ++i) derived[i] = m_symbols[i];
  side.ApplyTo(derived, m_bode);
  derived.calculationCounter = m_symbols.calculationCounter + 1;
  m_symbols = std::move(derived);
  const bool atSavedState = m_cleanSteps && *m_cleanSteps == m_history.position();
  ShowModified(atSavedState ? false : (m_cleanSteps || side.modified));
  m_log.push_back(CFormat("ReCalculate id=%d, %s", kHintAll, m_symbols.NameOf(kHintAll).c_str()));
  UpdateAllViews(kHintAll);
  for (IVekDocListener* l : m_listeners) l->OnHistoryChanged();
}

void CVekDoc::ShowModified(bool modified) {
  m_modified = modified;
  m_title = modified ? FileNamePart(m_path) + " * " : (m_path.empty() ? "Untitled" : FileNamePart(m_path));
  for (IVekDocListener* l : m_listeners) l->OnTitleChanged(m_title);
}

void CVekDoc::Recalculate() {
  RecalculateSymbols(m_symbols);
  // The measurement lists apply while there is a measurement (the plant list for Generic only).
  m_symbols.measurement_disp.active = measurementLoaded;
  m_symbols.plant_measurement_disp.active = measurementLoaded && m_symbols.top.enumValue == kGeneric;
}

void CVekDoc::RecalculateSymbols(CSymbols& s) {
  s.ClearActiveFlags();
  s.ClearMessages();
  ApplySpecificationRules(s);
  s.CrossoverDefaultScale = 1.0;
  ErrorAmplifierRule(s);
  if (s.top.enumValue != kGeneric) DesignPowerStage(s);
  ComputePlantModel(s);
  PlaceCompensator(s);
  LowerUnreachableDefaultCrossover(s);
  ComputeComponentValues(s);
  ComputeVendorCoefficients(s);
  ComputeActualFrequencies(s);
  AnalyseLoop(s);
  ApplyRecommendedRanges(s);
  ApplyActivationRules(s);
  ++s.calculationCounter;
}

void CVekDoc::AddListener(IVekDocListener* listener) {
  m_listeners.push_back(listener);
}

void CVekDoc::RemoveListener(IVekDocListener* listener) {
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void CVekDoc::UpdateAllViews(int hint) {
  for (IVekDocListener* l : m_listeners) l->OnDocumentUpdated(hint);
}

void CVekDoc::SetPath(const std::string& path) {
  m_path = path;
  m_title = path.empty() ? "Untitled" : FileNamePart(path);
  for (IVekDocListener* l : m_listeners) l->OnTitleChanged(m_title);
}

namespace {

// A transconductance amplifier cannot build a Type III network, nor drive the optocoupler of an
// isolated loop: an analog design of either kind calculates with an op-amp. This sits in the
// recalculation (not in a page's refresh) so that the window and vek-cli compute the same loop and no
// refresh ever has to recalculate.
void ErrorAmplifierRule(CSymbols& s) {
  constexpr int kOpAmp = 0;
  if (s.ad.enumValue == kAnalog && (s.type.enumValue == kTypeIII || s.isolated.enumValue == kIsolated)) {
    // Whatever chose the transconductance amplifier (a pin in an older file, a --set), it cannot
    // stand here: the calculation, the page and the saved file all hold the op-amp.
    s.ot.userSet = false;
    s.ot.SetCalculatedEnum(kOpAmp);
  }
}

void SetActive(bool on, std::initializer_list<CSymbol*> symbols) {
  for (CSymbol* c : symbols) c->active = on;
}

// Which symbols apply to the current design. A symbol not named here keeps the flag the stages
// gave it (on when a stage calculated it in this run).
void ApplyActivationRules(CSymbols& s) {
  const int top = s.top.enumValue;
  const bool generic = top == kGeneric;
  const bool notGeneric = top >= 0 && top <= 11;
  const auto topIn = [top](std::initializer_list<int> list) {
    return std::find(list.begin(), list.end(), top) != list.end();
  };
  const int type = s.type.enumValue;
  const int ctrl = s.ctrl.enumValue;
  const int ad = s.ad.enumValue;
  const int coeff = s.coeff.enumValue;
  const bool typeIII = type == kTypeIII;

  SetActive(true, {&s.top, &s.type, &s.Vout, &s.Fs, &s.Omd, &s.Dswitch_lim, &s.Dswitch_min_lim, &s.Vref, &s.Fclk,
                   &s.Rbpd, &s.Fcp0, &s.Fcp1, &s.Fcz1, &s.Fcp0actual, &s.Fcp1actual, &s.Fcz1actual});
  SetActive(typeIII, {&s.Fcp2, &s.Fcz2, &s.Fcp2actual, &s.Fcz2actual});
  SetActive(notGeneric,
            {&s.Vs, &s.Vs_max, &s.Vs_min, &s.Io, &s.Vr_per, &s.Io_step_per, &s.Vovershoot, &s.Vr_actual, &s.Vos_actual,
             &s.nEff, &s.Vdiode, &s.SwitchTr, &s.SwitchTf, &s.SwitchSwLoss, &s.SwitchVpk, &s.DiodeVpk});
  if (generic) SetActive(false, {&s.Vr, &s.C0, &s.Resr, &s.Fesr, &s.SwitchLoss, &s.DiodeLoss});
  SetActive(notGeneric && s.mt.enumValue == 0, {&s.Rswitch, &s.SwitchCoss});
  SetActive(notGeneric && s.mt.enumValue == 1, {&s.Vswitch});
  // A converter without a transformer or coupled inductor has no primary current to show.
  SetActive(topIn({1, 2, 3, 4, 5, 6, 7, 10, 11}), {&s.Ipri_mid});
  SetActive(topIn({0, 1, 2, 4, 5, 11, 12}), {&s.ctrl});
  SetActive(topIn({1, 2, 3, 4, 5, 6, 7, 12}), {&s.isolated});
  SetActive(topIn({3, 4, 5}), {&s.rt});
  SetActive(topIn({1, 2, 3, 4, 5, 6, 7, 10}), {&s.Np, &s.Llkg, &s.Vbias});
  SetActive(topIn({1, 2, 3, 4, 5, 6, 7, 10, 11}),
            {&s.Lm, &s.Im_per, &s.Rxtp, &s.Rxts, &s.LMIpk, &s.IpriRms, &s.IsecRms, &s.XfrmrLoss});
  SetActive(topIn({0, 1, 2, 3, 4, 5, 8, 9}), {&s.IL0_ripple, &s.Rdcr, &s.L0Iac_spec});
  SetActive(topIn({0, 1, 2, 3, 4, 5}), {&s.L0Idcm});
  if (topIn({6, 7, 10})) SetActive(false, {&s.L0, &s.Im_sat});
  if (top == kSepic) SetActive(true, {&s.Cc, &s.Vcc_per, &s.ICcRms});
  SetActive(ctrl == kVoltageMode && ad == kAnalog, {&s.Vramp});
  SetActive(ctrl == kPeakCurrentMode, {&s.Vtrip, &s.RI, &s.Ve_opt, &s.Ve_mag, &s.Ve_ext, &s.Ve_ext_slope, &s.Steps});
  SetActive(ctrl == kPeakCurrentMode && ad == kDigital, {&s.nDAC, &s.vDAC});
  SetActive(ctrl == kPeakCurrentMode && ad == kDigital && s.ti_slope_comp.enumValue == 0, {&s.nRamp, &s.RampDelta});
  SetActive(ad == kAnalog, {&s.Ipd});
  SetActive(ad == kDigital, {&s.Fsamp, &s.Td, &s.Kuser, &s.Kuser_TI, &s.A1, &s.A2, &s.B0, &s.B1, &s.B2, &s.A1float,
                             &s.A2float, &s.B0float, &s.B1float, &s.B2float, &s.IntBits_norm, &s.QuotientBits_norm,
                             &s.SignBits_norm, &s.TotalBits_norm});
  SetActive(ad == kDigital && typeIII, {&s.A3, &s.B3, &s.A3float, &s.B3float});
  SetActive(coeff == 0, {&s.GuserScaled, &s.A1scaled, &s.A2scaled, &s.B0scaled, &s.B1scaled, &s.B2scaled});
  SetActive(coeff == 0 && typeIII, {&s.A3scaled, &s.B3scaled});
  SetActive(coeff == 1, {&s.GuserUnity, &s.A1unity, &s.A2unity, &s.B0unity, &s.B1unity, &s.B2unity});
  SetActive(coeff == 1 && typeIII, {&s.A3unity, &s.B3unity});
  SetActive(coeff == 1 || coeff == 2, {&s.Kunity_bs});
  SetActive(coeff == 2, {&s.IqI, &s.IqQ, &s.IqLen, &s.IqErr});
  SetActive(ad == kDigital && (coeff == 1 || coeff == 2), {&s.Error_bs});
  SetActive(s.ifx_coeff.enumValue == 1,
            {&s.ifx_IqI, &s.ifx_IqQ, &s.ifx_IqLen, &s.ifx_IqErr, &s.ifx_Kunity_bs, &s.ifx_Error_bs});
  SetActive(s.ot.enumValue == 1, {&s.gm});
  SetActive(s.isolated.enumValue == kIsolated,
            {&s.isotype, &s.erroramptype, &s.Vpullup, &s.Ic, &s.If_max, &s.Ibias, &s.Iz, &s.CTRmin, &s.CTRmax, &s.CTR,
             &s.Copto, &s.Vce_sat, &s.Vf, &s.Vz, &s.Rz, &s.Rled});
}

}  // namespace

}  // namespace vek
