#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vek {

class CSymbols;

// What one export puts together: four schematic fragments, copied in this order, and the support
// files written beside the schematic. A fragment number of kNoSpiceFragment (fragment_library.h)
// means that no fragment fits the design; its section of the schematic is one empty line.
struct SpiceFragmentChoice {
  int powerStage = -1;
  int controller = -1;
  int modulator = -1;
  int directives = -1;
  std::vector<int> supportFiles;  // in the order they are written
  // The texts that replace "TL431" and "CNY17-3" in the controller fragment.
  std::string errorAmplifier = "TL431";
  std::string optocoupler = "CNY17-3";
};

// The fragments for the kind of simulation (both flags false: open loop; closedLoop: closed loop;
// frequencyResponse: closed loop with loop-gain injection) and the design's topology, rectifier,
// control mode, compensator and error amplifier. Reads the symbols only.
SpiceFragmentChoice ChooseSpiceFragments(bool closedLoop, bool frequencyResponse, const CSymbols& symbols);

// The name a support fragment is written under in the support folder ("TL431.asy", "isolated.lib",
// "ZOH.asc", ...); empty for a number that is no support file.
std::string_view SpiceSupportFileName(int fragment);

// One line of a directive block with its parameter value rewritten: a line "TEXT x y ... Param ...
// VekargName=..." becomes "TEXT x y Left 2 !.Param VekargName=<value>" with the design's value of
// Name ("%1.16f" in the symbol's display scale, followed by the scale's LTspice suffix). The computed
// names R0, Tsim, Tstart, Tstep, Dswitch and Vs take the load resistance, the simulation times and the
// operating point given here; IL0start, ILPstart and ILSstart the inductor currents the run starts
// from. An open-loop run (openLoop) starts at the steady state (spice_start_state.h) and measures once
// the output filter has settled from there; a closed loop starts its compensator from zero, the
// output inductor at the output current, and measures after the full length. Any other line, and a
// parameter line whose name is no symbol, comes back unchanged. A carriage return at the end of the line is kept.
std::string RewriteSpiceParameterLine(std::string_view line, const CSymbols& symbols, double supplyVoltage,
                                      double dutyCycle, bool openLoop);

// Writes the design as an LTspice schematic: the support files into supportFolder, then the four
// fragments into schematicPath, the controller with its shunt-reference and optocoupler names, the
// directive block with the design's parameter values and without the model-library include where the
// design needs none. supplyVoltage and dutyCycle (a fraction) are the operating point. Every file is
// written completely under a temporary name and then renamed over its target, so an existing file is
// either replaced whole or left as it was. Every file that can be written is; returns false when any
// file (a support file or the schematic) could not be, with error (when given) naming the first such
// file and the cause. Reads the symbols only.
bool WriteSpiceSchematic(bool closedLoop, bool frequencyResponse, const CSymbols& symbols,
                         const std::string& schematicPath, const std::string& supportFolder, double supplyVoltage,
                         double dutyCycle, std::string* error = nullptr);

}  // namespace vek
