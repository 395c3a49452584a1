#include "control/plant_extraction.h"

#include <cmath>
#include <numbers>

#include "bode/bode_data.h"
#include "bode/measurement_import.h"
#include "bode/memory_curve.h"
#include "control/frequency_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

bool ExtractPlant(const CSymbols& s, const MeasuredCurve& loop, MeasuredCurve& plant, std::string& error) {
  // The compensator at the measured frequencies, as the Generic design computes it around a
  // measured plant: a unit plant placed at those frequencies gives the compensator as the loop.
  // A copy of the symbols keeps the user's design untouched whatever its topology.
  CSymbols generic = s;
  generic.top.enumValue = kGeneric;
  FrequencyResponse r;
  r.Freq = loop.frequency;
  r.Omega.reserve(loop.frequency.size());
  for (const double f : loop.frequency) r.Omega.push_back(2 * std::numbers::pi * f);
  r.PlantGain.assign(loop.frequency.size(), 0.0);
  r.PlantPhase.assign(loop.frequency.size(), 0.0);
  EvaluateResponse(generic, {}, r);
  if (r.CompGain.size() != loop.frequency.size() || r.CompPhase.size() != loop.frequency.size()) {
    error = "the design has no compensator response at the measured frequencies";
    return false;
  }
  plant = MeasuredCurve{};
  plant.name = loop.name + " plant";
  for (std::size_t k = 0; k < loop.frequency.size(); ++k) {
    const double g = loop.gain[k] - r.CompGain[k];
    const double p = loop.phase[k] - r.CompPhase[k];
    if (!std::isfinite(g) || !std::isfinite(p)) {
      error = "the design's compensator is not finite at " + std::to_string(loop.frequency[k]) + " Hz";
      return false;
    }
    plant.frequency.push_back(loop.frequency[k]);
    plant.gain.push_back(g);
    plant.phase.push_back(p);
  }
  return true;
}

}  // namespace vek

namespace vek {

bool ExtractPlantToMemory(CBodeData& bode, const CSymbols& s, int loop, int target, std::string& error) {
  if (loop < 0 || loop >= kBodeMemories || target < 0 || target >= kBodeMemories) {
    error = "memories are numbered 0 to 9";
    return false;
  }
  if (bode.IsEmpty(loop)) {
    error = "memory " + std::to_string(loop) + " is empty";
    return false;
  }
  MeasuredCurve plant;
  if (!ExtractPlant(s, CurveOfMemory(bode, loop), plant, error)) return false;
  return StoreCurves(bode, {plant}, target, error);
}

}  // namespace vek
