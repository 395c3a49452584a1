#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "spice/asc_netlist.h"
#include "spice/spice_expression.h"

namespace vek {

// A stepped parameter (".step [lin|dec|oct] param NAME start stop step").
struct SpiceStep {
  std::string parameter;  // lower case
  std::vector<double> values;
};

// The analysis ".tran" asks for, in seconds, with its parameters worked out.
struct SpiceTransient {
  double stop = 0.0;  // as the schematic asks; the deck runs a little beyond (see below)
  double start = 0.0;
  std::optional<double> maxStep;
  bool uic = false;
};

// How to make the deck.
struct NgspiceDeckOptions {
  // The folder the schematic's own files (model libraries) are in; relative ".include" and
  // ".lib" names are taken from there.
  std::string fileFolder;
  // Parameters to set in place of the schematic's values (a stepped parameter's value, a shorter
  // run), name and expression.
  std::vector<std::pair<std::string, std::string>> overrides;
};

// A netlist turned into an input deck for ngspice, with what the run must do besides.
//
// ngspice reads most of the schematic's netlist as it is. Where the two simulators differ, the
// deck holds the closest ngspice equivalent:
//  - diode models with Ron/Roff/Vfwd (the other simulator's idealised piecewise-linear diode)
//    become a subcircuit: the forward voltage (less the junction's 8.3 mV at 1 A) as a source in
//    series with a very steep junction and Ron, Roff across the whole;
//  - switch models keep Ron, Roff and Vt; a negative Vh (a soft transition there) becomes a
//    hysteresis of |Vh| around Vt, ngspice having no soft transition;
//  - ".lib opamp.sub" is the single-pole op-amp "opamp" (Aol, GBW), built in here;
//  - a coupling line over several inductors becomes one coupling line per pair;
//  - in behavioural sources, if(c,a,b) becomes c ? a : b, limit(x,a,b) the middle of the three,
//    absdelay(x,t) a matched lossless line of delay t, and I(element) the current of a zero-volt
//    probe in series with pin 1 of that element (only voltage sources have currents of their own);
//  - ".ic" keeps node voltages only (inductor currents are set by their ic=);
//  - ".tran 0 stop start [max] uic" gets a print step of a ten-thousandth of the saved interval
//    (at most a fiftieth of the fastest pulse period) and runs that much beyond stop, off the
//    switching edge the run would otherwise end on;
//  - braced parameter expressions are worked out here, so both simulators see the same numbers;
//  - a deck with a Fourier analysis (the loop-gain runs) gets tight tolerances (reltol 1e-6), as
//    the injected signal it resolves is far below ngspice's default thousandth of a node voltage;
//  - every deck integrates with Gear's rule, which neither rings nor stalls at the ideal switches'
//    edges as ngspice's plain trapezoidal rule does (the other simulator damps its own).
// ".meas", ".four", ".step" and ".save" are not for ngspice: the measurements are taken from the
// saved waveforms afterwards (see spice_measure.h), each step is a run of its own, and the deck
// saves exactly the waveforms those need.
struct NgspiceDeck {
  std::string text;
  CSpiceParameters parameters;
  SpiceTransient transient;
  bool hasTransient = false;
  std::vector<std::string> measurements;  // the ".meas" directives, as written
  std::vector<std::string> fourier;       // the ".four" directives, as written
  std::optional<SpiceStep> step;
  // How to read a waveform from the saved data: node (lower case) -> vector name, element (lower
  // case) -> vector name of its current.
  std::map<std::string, std::string> voltageVectors;
  std::map<std::string, std::string> currentVectors;
  // What could not be translated (one line each); the deck is still made.
  std::vector<std::string> warnings;
};

NgspiceDeck MakeNgspiceDeck(const SpiceNetlist& netlist, const NgspiceDeckOptions& options);

}  // namespace vek
