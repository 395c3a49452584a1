#include "coefficients/resolution_check.h"

#include <algorithm>
#include <cmath>

#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

double FullScale(double bits) {
  return std::pow(2.0, bits) - 1.0;
}

// The low-frequency gain of the controller's integrator per sample: with C(z) = N(z^-1)/D(z^-1)
// and D(1) = 0, D(x) = (1 - x)·D~(x), and a constant error e adds N(1)/D~(1)·e to the output every
// sample. D~(1) = -D'(1) = A1 + 2·A2 + 3·A3.
double IntegratorStep(const CSymbols& s) {
  const double n1 = s.B0.value + s.B1.value + s.B2.value + s.B3.value;
  const double d1 = s.A1.value + 2.0 * s.A2.value + 3.0 * s.A3.value;
  return s.K.value * n1 / d1;
}

std::string Millivolts(double v) {
  return CFormat("%.3g mV", v * 1e3);
}

}  // namespace

ResolutionReport AnalyseResolution(const CSymbols& s, double hrStep) {
  ResolutionReport r;
  if (s.ad.enumValue != kDigital) return r;
  const bool voltageMode = s.ctrl.enumValue == kVoltageMode;
  if (!voltageMode && s.ctrl.enumValue != kPeakCurrentMode) return r;
  const PlantParams plant = MakePlantParams(s);
  // Without a plant model there is no output step to speak of.
  if (plant.form == PlantForm::kNone || !std::isfinite(plant.Gdc) || !(plant.Gdc > 0.0)) return r;
  r.applies = true;
  r.currentMode = !voltageMode;

  r.adcStep = s.vADC.value / FullScale(s.nADC.value) / s.Kpd.value;
  const double ticks = s.PWMticks.value;
  double modulatorStep = 0.0;  // in the controller's output units (PWM ticks or DAC codes)
  if (voltageMode) {
    // Voltage mode: the plant's DC gain is output volts per unit duty and grows with the input
    // voltage in every form that has one (buck family and flyback DCM), so the corners scale it.
    r.highResolution = hrStep > 0.0;
    const double dutyStep = r.highResolution ? hrStep * s.Fs.value : 1.0 / ticks;
    modulatorStep = dutyStep * ticks;
    r.vinLow = s.Vin_min.value;
    r.vinHigh = s.Vin_max.value;
    const double perVolt = plant.Gdc / s.Vin.value;
    r.modulatorStepLow = perVolt * r.vinLow * dutyStep;
    r.modulatorStepHigh = perVolt * r.vinHigh * dutyStep;
  } else {
    // Peak current mode: the plant gain is output volts per volt of the current-sense threshold,
    // which moves one DAC count at a time. It depends on the operating point in a way that has no
    // simple corner scaling, so the nominal point stands for both.
    modulatorStep = 1.0;
    r.vinLow = r.vinHigh = s.Vin.value;
    r.modulatorStepLow = r.modulatorStepHigh = plant.Gdc * s.vDAC.value / FullScale(s.nDAC.value);
  }
  const double coarsest = std::max(r.modulatorStepLow, r.modulatorStepHigh);
  r.limitCycle = !(coarsest < r.adcStep);

  r.integratorGain = std::fabs(IntegratorStep(s)) / modulatorStep;
  r.integratorTooFast = r.integratorGain > 1.0;

  const double perDuty = coarsest / (voltageMode ? (r.highResolution ? hrStep * s.Fs.value : 1.0 / ticks) : 1.0);
  if (voltageMode) {
    // Strictly finer than the ADC step: the bounds below are the limits themselves.
    r.neededHrStep = r.adcStep / perDuty / s.Fs.value;
    r.neededCounts = std::ceil(perDuty / r.adcStep);
    r.neededClock = r.neededCounts * s.Fs.value;
  } else {
    r.neededDacBits = std::ceil(std::log2(s.vDAC.value * plant.Gdc / r.adcStep + 1.0));
  }
  // The ADC step vADC/((2^n - 1)·Kpd) must exceed the coarsest modulator step.
  const double codes = s.vADC.value / (s.Kpd.value * coarsest);
  r.maxAdcBits = codes > 1.0 ? static_cast<int>(std::floor(std::log2(codes + 1.0) - 1e-12)) : 0;
  if (r.maxAdcBits < 1) r.maxAdcBits = 0;

  if (r.limitCycle) {
    const char* step = r.currentMode ? "DAC count" : (r.highResolution ? "high-resolution PWM step" : "PWM count");
    std::string text = "Limit cycle: one " + std::string(step) + " moves the output by ";
    if (std::fabs(r.modulatorStepHigh - r.modulatorStepLow) > 1e-3 * coarsest) {
      text += Millivolts(std::min(r.modulatorStepLow, r.modulatorStepHigh)) + " to " + Millivolts(coarsest) +
              CFormat(" (input %.4g V to %.4g V)", r.vinLow, r.vinHigh);
    } else {
      text += Millivolts(coarsest);
    }
    text += " but one ADC count is " + Millivolts(r.adcStep) +
            CFormat(
                " at the output: the modulator step is %.3g times too coarse, and the loop will hunt with an "
                "amplitude near one step. ",
                coarsest / r.adcStep);
    if (voltageMode) {
      text += CFormat(
          "It needs a high-resolution PWM step of at most %.3g ps, or at least %.0f PWM counts per period (a PWM "
          "clock of %.4g MHz at this switching frequency)",
          r.neededHrStep * 1e12, r.neededCounts, r.neededClock * 1e-6);
    } else {
      text += CFormat("It needs a current-sense DAC of at least %.0f bits", r.neededDacBits);
    }
    text += r.maxAdcBits > 0 ? CFormat(", or an ADC of at most %d bits.", r.maxAdcBits) : std::string(".");
    r.limitCycleText = text;
  }
  if (r.integratorTooFast) {
    r.integratorText = CFormat(
        "The integrator moves the duty by %.3g modulator steps per sample for a one-count error; above 1 it "
        "overshoots the step it should settle on. Lower the integrator frequency Fcp0 or use a finer modulator "
        "step.",
        r.integratorGain);
  }
  return r;
}

void CheckResolution(CSymbols& s) {
  const ResolutionReport r = AnalyseResolution(s);
  auto add = [](CSymbol& symbol, const std::string& text) {
    if (text.empty()) return;
    if (!symbol.message.empty()) symbol.message += ' ';
    symbol.message += text;
  };
  add(s.PWMticks, r.limitCycleText);
  add(s.Fcp0, r.integratorText);
}

}  // namespace vek
