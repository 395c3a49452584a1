#pragma once

#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "control/frequency_response.h"
#include "control/plant_response.h"
#include "control/state_space.h"

namespace vek {

class CSymbols;

// The converter with its loop closed, at one operating point, built from the models the loop gain
// is built from: the plant (control to output, with the current loop in peak current mode), the
// compensator (with the digital controller's sampling and computation delay), and beside them the
// open-loop output impedance and input-to-output gain of the same power stage, which share the
// plant's poles. Load, input and reference reach the output through 1/(1 + T).
struct ClosedLoopModel {
  bool valid = false;
  std::string problem;  // why there is no model, when not valid

  PlantParams plant;
  CompensatorParams compensator;
  SectionChain plantChain;        // control to output voltage, as PlantAt
  SectionChain compensatorChain;  // output error to control, as CompensatorAt (delay as a Pade all-pass)
  SectionChain impedanceChain;    // open-loop output impedance: load current to output voltage drop
  SectionChain lineChain;         // open-loop input voltage to output voltage

  double Vin = 0.0;
  double Vout = 0.0;
  double Io = 0.0;
  double R = 0.0;  // load resistance at the operating point
  double C0 = 0.0;
  double Resr = 0.0;
  double D = 0.0;     // converter duty cycle at the operating point
  double Dlim = 0.0;  // the largest duty cycle the modulator gives
  // How the inductor's volt-seconds set the duty cycle, which decides where a step would need more
  // than the modulator can give.
  enum class Inductor { kBuckFamily, kBoost, kFlybackFamily, kDiscontinuous };
  Inductor inductor = Inductor::kBuckFamily;
  bool dcm = false;  // the inductor current falls to zero in every period
  double Np = 1.0;   // transformer turns ratio Np:1
  // The current shown with the output voltage: the inductor current per unit of current into the
  // output capacitor and load (1 for the buck family; 1/(Np (1 - D)) for the flyback family's
  // primary, 1/(1 - D) for the boost). In DCM it is the rectifier current, averaged (ratio 1).
  double currentRatio = 1.0;
  std::string currentName;
  double slopeL = 0.0;  // the inductance the shown current flows in (CCM)
};

ClosedLoopModel MakeClosedLoopModel(const CSymbols& s);

// The closed loop at angular frequency omega. The loop gain is the exact one of the Bode page
// (PlantAt and CompensatorAt, the digital delay as a true delay).
struct ClosedLoopPoint {
  std::complex<double> loop;           // T
  std::complex<double> openImpedance;  // Zout with the loop open, ohms
  std::complex<double> impedance;      // Zout = Zol / (1 + T), ohms
  std::complex<double> openLine;       // input-to-output, loop open
  std::complex<double> audio;          // audio susceptibility Gvg / (1 + T)
  std::complex<double> reference;      // output per unit of set-point change: T / (1 + T)
};
ClosedLoopPoint ClosedLoopAt(const ClosedLoopModel& m, double omega);

// |Zout| and audio susceptibility over the design's frequency grid at one operating point.
struct ClosedLoopCurves {
  std::string label;
  std::vector<double> freq;            // Hz
  std::vector<double> impedance;       // |Zout|, ohms
  std::vector<double> impedancePhase;  // degrees
  std::vector<double> audio;           // |Gvg_cl|, dB
  std::vector<double> audioPhase;      // degrees
  std::vector<double> reference;       // |T/(1+T)|, dB
  std::vector<double> referencePhase;  // degrees
};
ClosedLoopCurves EvaluateClosedLoop(const ClosedLoopModel& m, const std::vector<double>& freqs);

// The models at the nominal point (first, label "nominal") and at each corner of the operating
// sweep, with the start point of a step put in when given. Works on a copy; s is not changed.
struct CornerModel {
  std::string label;
  ClosedLoopModel model;
};
std::vector<CornerModel> ClosedLoopCorners(const CSymbols& s, std::optional<double> vin = std::nullopt,
                                           std::optional<double> io = std::nullopt);

// The curves over the design's frequency grid at the nominal point and at every corner (models
// without a defined loop left out); empty, with the reason in problem, when the nominal point has
// no model.
std::vector<ClosedLoopCurves> ClosedLoopCurvesAtCorners(const CSymbols& s, std::string& problem);

// Why no closed-loop prediction can be made for the design; empty when one can.
std::string ClosedLoopProblem(const CSymbols& s);

}  // namespace vek
