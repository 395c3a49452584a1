/*
 * Supplies the fixed texts and per-range values that a simulation run shows and simulates with.
 * These are the introduction lines, the heading for a single-voltage run, and a heading with
 * voltage and duty cycle for each part of a full-range run. All three choosers read a range number
 * from the design's simRange, but their defaults differ.
 */
#include "ui/simulation/simulation_texts.h"

#include "model/number_text.h"
#include "model/symbols.h"

namespace vek {

namespace {

// Each entry is one line of markup for the sink; entries holding one blank separate the sections.
constexpr const char* kIntroduction[] = {
    "<h1>Vek Spice Simulation</h1>",
    " ",
    "Vek can export your design to LTspice for simulation. The simulation can be carried out at minimum, nominal or "
    "maximum input voltages. The simulations include all of the pertinent",
    " parasitic elements within a typical converter. This allows you to verify your design and use the LTspice tools "
    "to measure voltages and currents which may be on interest to you.",
    " ",
    " ",
    "<h2>Open Loop Simulation</h2>",
    "The open loop simulation has no feedback or controller. Instead, the switches are driven with a fixed PWM which "
    "is determined based on the equations used in Vek. ",
    " ",
    " ",
    "<h2>Closed Loop Simulation</h2>",
    "The closed loop simulation implements the selected controller (both analog/digital, isolated/non-isolated). This "
    "allow the user to test the feedback network for stability ",
    "and speed of response. ",
    " ",
    " ",
    "<h2>Frequency Response Simulation</h2>",
    "A unique method for testing the frequency response of the converter is avaibale using this option. The converter "
    "is simulated to steady state and an small signal is injected into the",
    "feedback path of the power supply at a specific freqency. The amplitude of the injected signal is compared to the "
    "amplitude of the signal on the output of the converter (i.e. after",
    "it has passed through the compensation network and converter power stage). This provides the gain and phase of "
    "the control-to-output transfer function (also called open loop transfer ",
    "function). The process is repeated for several frequencies in a logarithmic manner and allows the full Bode plot "
    "to be obtained from a real time-domain simulation of the converter. ",
    "No s-domain models are used. This frequency responce can then be overlayed on top of the theoretical response by "
    "ticking the \"Spice\" box on the Frequency Response tab of Vek.",
    "Note: This simulation will take several hours on a modern PC. After the full simulation has finished (see the "
    "bottom of the LTspice window) please close LTspice and return to Vek",
    "to view the overlayed Bode plot.",
};

}  // namespace

// The span views the static array, so it stays valid for the program's whole life.
std::span<const char* const> SimulationIntroduction() {
  return kIntroduction;
}

// Range 0 pairs the lowest input voltage with the highest duty cycle, and range 2 the reverse; any
// other value, 1 or 3 alike, gives the nominal pair.
SimulationPoint SimulationPointOf(const CSymbols& s, int range) {
  if (range == 0) return {s.Vs_min.value, s.Dswitch_max.value};
  if (range == 2) return {s.Vs_max.value, s.Dswitch_min.value};
  return {s.Vs.value, s.Dswitch.value};
}

// Only 0 and 2 are named; any other range reads as nominal.
const char* SimulationHeading(int range) {
  if (range == 0) return "<h1>VIN_MIN:</h1>";
  if (range == 2) return "<h1>VIN_MAX:</h1>";
  return "<h1>VIN_NOM:</h1>";
}

std::string FullRangeHeading(int range, const SimulationPoint& point) {
  // With 12 V and a duty cycle of 0.4167 this gives "VIN_MAX: 12.0   Dswitch: 0.417"; any range
  // but 2 or 1 is labelled VIN_MIN.
  if (range == 2) return CFormat("<h1>VIN_MAX: %2.1f   Dswitch: %2.3f</h1>", point.supplyVoltage, point.dutyCycle);
  if (range == 1) return CFormat("<h1>VIN_NOM: %2.1f   Dswitch: %2.3f</h1>", point.supplyVoltage, point.dutyCycle);
  return CFormat("<h1>VIN_MIN: %2.1f   Dswitch: %2.3f</h1>", point.supplyVoltage, point.dutyCycle);
}

}  // namespace vek
