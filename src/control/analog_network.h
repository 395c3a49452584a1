#pragma once

namespace vek {

class CSymbols;

// Members of the error-amplifier selection ot.
enum AmplifierType : int { kAmpOperational = 0, kAmpTransconductance = 1 };

// Members of TL_ERRORAMPTYPE, the shunt reference of the isolated feedback path.
enum ReferenceDevice : int { kRefTlv431 = 0, kRefTl431 = 1, kRefLmv431 = 2, kRefUserDefined = 3 };

// Component values of the analog error-amplifier network from the placed poles and zeros, for
// ctrl 0 or 1: the output divider with an op-amp or transconductance network when non-isolated
// (isolated = 1), the shunt reference driving an optocoupler with its optional zener pre-regulator
// when isolated (isolated = 0). Sets the recommended ranges of the network's parts and its
// warnings. Never throws; a zero divisor stores inf/NaN.
void ComputeAnalogNetwork(CSymbols& s);

// Which zero a Type III network realises beside which pole. Each zero should sit below its own
// pole; when that fails for the natural pairing (z1 with p1, z2 with p2) but holds for the exchanged
// one, the zeros change places. Angular or ordinary frequencies alike; the comparisons are strict.
bool ZerosExchanged(double wp1, double wz1, double wp2, double wz2);

// True for an isolated network without a zener pre-regulator: the LED's anode then follows the
// output through Rled, so the LED current has a direct path beside the reference's,
// i = v_out (1 + Zf/Zin)/Rled, and the network's zeros move with it.
bool HasDirectLedPath(const CSymbols& s);

// The numerator 1 + a1 s + a2 s^2 of such a network's 1 + Zf/Zin (times s R1 C1 and, for Type III,
// 1 + s R3 C3), from its component values: a1 = R2 C1 + C3 (R1 + R3) + R1 C1 and
// a2 = R1 R3 C1 C3 + R2 C1 C3 (R1 + R3). Type II has a2 = 0.
struct DirectPathZeros {
  double a1 = 0.0;
  double a2 = 0.0;
};
DirectPathZeros DirectPathNumerator(const CSymbols& s);

}  // namespace vek
