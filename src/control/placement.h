#pragma once

namespace vek {

class CSymbols;

// Compensator pole and zero placement for the requested crossover Fx and phase margin Omd. In
// manual mode (am != 0) it only flags the mode and leaves every frequency as it is; otherwise it
// dispatches on the control mode. Besides the symbols it stores PoleLagAtCrossover, the plant double
// pole's phase lag at Wx, which the phase-margin range reads. Never throws.
void PlaceCompensator(CSymbols& s);

// Automatic placement for voltage mode: the measured-plant placement for the Generic topology,
// otherwise the first-pole preset, the fixed placements of the buck family and the flyback DCM, the
// first zero by phase balance, the integrator gain and the checks.
void PlaceVoltageMode(CSymbols& s);

// Automatic placement for peak current mode, in the same steps as voltage mode.
void PlaceCurrentMode(CSymbols& s);

// True when the automatic placement found a compensator that can give the requested phase margin
// at the crossover: a first zero at a positive frequency. Manual placement is taken as it is.
bool PlacementReachable(const CSymbols& s);

}  // namespace vek
