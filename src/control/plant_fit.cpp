#include "control/plant_fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <numbers>

#include "control/plant_response.h"
#include "model/enumerations.h"
#include "model/symbols.h"

namespace vek {

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr std::size_t kParameters = 5;
constexpr std::size_t kMinFitPoints = 8;
constexpr int kMaxIterations = 200;
using Vector = std::array<double, kParameters>;

// The model at s = j omega for parameters p (their actual values, not logarithms).
using ModelFunction = Complex (*)(const Vector& p, double R, double omega);

// p = L, C, Resr, Rdcr, Gmod.
Complex LcFilter(const Vector& p, double R, double omega) {
  const double L = p[0], C = p[1], Resr = p[2], Rdcr = p[3], Gmod = p[4];
  const Complex s(0, omega);
  const Complex num = Gmod * R * (1.0 + s * C * Resr);
  const Complex den = (R + Rdcr) + s * (L + C * (R * Resr + R * Rdcr + Resr * Rdcr)) + s * s * L * C * (R + Resr);
  return num / den;
}

// p = Gdc, wp (load pole), wz (ESR zero), wn (sampling double pole), Q.
Complex CurrentMode(const Vector& p, double, double omega) {
  const Complex s(0, omega);
  const Complex num = p[0] * (1.0 + s / p[2]);
  const Complex den = (1.0 + s / p[1]) * (1.0 + s / (p[3] * p[4]) + s * s / (p[3] * p[3]));
  return num / den;
}

struct Problem {
  ModelFunction model;
  double R;
  std::vector<double> omega;
  std::vector<Complex> measured;
  std::array<bool, kParameters> free{};
};

Vector Exp(const Vector& logs) {
  Vector v{};
  for (std::size_t i = 0; i < kParameters; ++i) v[i] = std::exp(logs[i]);
  return v;
}

// The residuals (real and imaginary part of the relative error at each point) and their sum of squares.
double Residuals(const Problem& pr, const Vector& logs, std::vector<double>& r) {
  const Vector p = Exp(logs);
  r.resize(2 * pr.omega.size());
  double cost = 0;
  for (std::size_t k = 0; k < pr.omega.size(); ++k) {
    const Complex e = pr.model(p, pr.R, pr.omega[k]) / pr.measured[k] - 1.0;
    r[2 * k] = e.real();
    r[2 * k + 1] = e.imag();
    cost += std::norm(e);
  }
  return cost;
}

// Solves the small system a x = b by Gaussian elimination with partial pivoting; false when singular.
bool Solve(std::array<std::array<double, kParameters>, kParameters> a, Vector b, std::size_t n, Vector& x) {
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t pivot = c;
    for (std::size_t r = c + 1; r < n; ++r)
      if (std::fabs(a[r][c]) > std::fabs(a[pivot][c])) pivot = r;
    if (a[pivot][c] == 0 || !std::isfinite(a[pivot][c])) return false;
    std::swap(a[c], a[pivot]);
    std::swap(b[c], b[pivot]);
    for (std::size_t r = c + 1; r < n; ++r) {
      const double f = a[r][c] / a[c][c];
      for (std::size_t k = c; k < n; ++k) a[r][k] -= f * a[c][k];
      b[r] -= f * b[c];
    }
  }
  for (std::size_t c = n; c-- > 0;) {
    double v = b[c];
    for (std::size_t k = c + 1; k < n; ++k) v -= a[c][k] * x[k];
    x[c] = v / a[c][c];
  }
  return true;
}

// Levenberg-Marquardt over the logarithms of the free parameters (they are all positive and span
// many decades), with a forward-difference Jacobian. Returns the iterations used.
int Minimise(const Problem& pr, Vector& logs, double& cost) {
  std::vector<std::size_t> freeIndex;
  for (std::size_t i = 0; i < kParameters; ++i)
    if (pr.free[i]) freeIndex.push_back(i);
  const std::size_t n = freeIndex.size();
  std::vector<double> r;
  std::vector<double> rStep;
  std::vector<std::vector<double>> J(n);
  cost = Residuals(pr, logs, r);
  double lambda = 1e-3;
  int iteration = 0;
  for (; iteration < kMaxIterations; ++iteration) {
    for (std::size_t j = 0; j < n; ++j) {
      Vector moved = logs;
      constexpr double h = 1e-7;
      moved[freeIndex[j]] += h;
      Residuals(pr, moved, rStep);
      J[j].resize(r.size());
      for (std::size_t k = 0; k < r.size(); ++k) J[j][k] = (rStep[k] - r[k]) / h;
    }
    std::array<std::array<double, kParameters>, kParameters> JtJ{};
    Vector Jtr{};
    for (std::size_t a = 0; a < n; ++a) {
      for (std::size_t b = a; b < n; ++b) {
        double sum = 0;
        for (std::size_t k = 0; k < r.size(); ++k) sum += J[a][k] * J[b][k];
        JtJ[a][b] = JtJ[b][a] = sum;
      }
      double sum = 0;
      for (std::size_t k = 0; k < r.size(); ++k) sum += J[a][k] * r[k];
      Jtr[a] = -sum;
    }
    bool improved = false;
    while (lambda < 1e12) {
      auto A = JtJ;
      for (std::size_t a = 0; a < n; ++a) A[a][a] += lambda * std::max(JtJ[a][a], 1e-12);
      Vector step{};
      if (Solve(A, Jtr, n, step)) {
        Vector trial = logs;
        for (std::size_t a = 0; a < n; ++a) trial[freeIndex[a]] += std::clamp(step[a], -2.0, 2.0);
        const double c = Residuals(pr, trial, rStep);
        if (std::isfinite(c) && c < cost) {
          const double gain = cost - c;
          logs = trial;
          r.swap(rStep);
          cost = c;
          lambda = std::max(lambda / 10, 1e-12);
          improved = true;
          if (gain <= 1e-14 * (1 + cost)) return iteration + 1;
          break;
        }
      }
      lambda *= 10;
    }
    if (!improved) break;
  }
  return iteration;
}

// A series resistance in the filter makes its curve the same for two sets of L, C and Resr: with
// B = C Resr, x = C R + B and the other values fixed, L x and Rdcr x + L are all the curve shows,
// so x may be either root of Rdcr x^2 - (Rdcr x1 + L1) x + L1 x1 = 0, x1 or L1 / Rdcr (then
// L = Rdcr x1). The fit lands on either; the one nearer the design is the board, the other one an
// inductor and a capacitor that trade places (the far one has the capacitor many times too large).
Vector NearerTwin(const Problem& pr, const Vector& found, const Vector& designLogs, double cost) {
  const Vector p = Exp(found);
  const double L1 = p[0], C1 = p[1], Resr1 = p[2], Rdcr = p[3];
  const double B = C1 * Resr1;
  const double x1 = C1 * pr.R + B;
  const double x2 = L1 / Rdcr;
  const double C2 = (x2 - B) / pr.R;
  if (!(Rdcr > 0) || !(C2 > 0) || !std::isfinite(C2)) return found;
  Vector twin = p;
  twin[0] = Rdcr * x1;
  twin[1] = C2;
  twin[2] = B / C2;
  Vector twinLogs{};
  for (std::size_t i = 0; i < kParameters; ++i) twinLogs[i] = std::log(twin[i]);
  std::vector<double> r;
  const double twinCost = Residuals(pr, twinLogs, r);
  if (!(twinCost <= cost * (1 + 1e-6) + 1e-12)) return found;
  const auto distance = [&](const Vector& v) {
    double d = 0;
    for (std::size_t i : {0u, 1u, 2u}) d += (v[i] - designLogs[i]) * (v[i] - designLogs[i]);
    return d;
  };
  return distance(twinLogs) < distance(found) ? twinLogs : found;
}

}  // namespace

bool FitPlantModel(const CSymbols& s, const MeasuredCurve& plant, const PlantFitOptions& options,
                   PlantFitResult& result, std::string& error) {
  result = PlantFitResult{};
  const PlantForm form = PlantFormOf(s.top.enumValue, s.ctrl.enumValue);
  if (form != PlantForm::kBuckVoltage && form != PlantForm::kBuckCurrent) {
    error =
        "a plant model can be fitted only for the buck family (buck, forward, bridges, push-pull) in voltage "
        "mode or peak current mode";
    return false;
  }
  Problem pr;
  pr.R = s.Vout.value / s.Io.value;
  double top = 0;
  for (std::size_t k = 0; k < plant.frequency.size(); ++k) {
    const double f = plant.frequency[k];
    if (f < options.fromHz || f > options.toHz) continue;
    pr.omega.push_back(kTwoPi * f);
    pr.measured.push_back(std::polar(std::pow(10.0, plant.gain[k] / 20), plant.phase[k]));
    top = std::max(top, f);
  }
  if (pr.omega.size() < kMinFitPoints) {
    error = "the range holds " + std::to_string(pr.omega.size()) + " points; a fit needs at least " +
            std::to_string(kMinFitPoints);
    return false;
  }

  Vector design{};
  if (form == PlantForm::kBuckVoltage) {
    result.model = PlantFitModel::kLcFilter;
    pr.model = LcFilter;
    // The filter's series resistance as the design's plant damps with it: the inductor's copper plus
    // the switches' and the diode's share over a period. A board's curve shows all of it together.
    const double Np = s.Np.value;
    const double Rs =
        s.Rdcr.value + s.D.value * ((s.Rswitch.value + s.Rxtp.value) / (Np * Np) + s.Rxts.value + s.Rdiode.value);
    design = {s.L0.value, s.C0.value, s.Resr.value, Rs, (s.Vin.value / Np) / s.Vramp.value};
    pr.free = {true, true, true, !options.holdSeriesResistance, options.holdSeriesResistance};
    result.parameters = {{"L0", "H", 0, 0, false},
                         {"C0", "F", 0, 0, false},
                         {"Resr", "Ohm", 0, 0, false},
                         {"Rdcr", "Ohm", 0, 0, false},
                         {"Gmod", "V/V", 0, 0, false}};
  } else {
    result.model = PlantFitModel::kCurrentMode;
    pr.model = CurrentMode;
    const PlantParams p = MakePlantParams(s);
    design = {p.Gdc, p.Wpa, p.Wesr, p.Wd, p.Qd};
    // The sampling double pole sits at half the switching frequency; a measurement that ends well
    // below it cannot tell its frequency or quality factor, which then keep the design's values.
    const bool seesDoublePole = kTwoPi * top > p.Wd / 5;
    pr.free = {true, true, true, seesDoublePole, seesDoublePole};
    result.parameters = {{"Gdc", "V/V", 0, 0, false},
                         {"Fp", "Hz", 0, 0, false},
                         {"Fesr", "Hz", 0, 0, false},
                         {"Fn", "Hz", 0, 0, false},
                         {"Qn", "", 0, 0, false}};
  }
  Vector logs{};
  for (std::size_t i = 0; i < kParameters; ++i) {
    if (!(design[i] > 0) || !std::isfinite(design[i])) {
      error = "the design's " + result.parameters[i].name + " is not a positive number to start the fit from";
      return false;
    }
    logs[i] = std::log(design[i]);
  }

  // The design may be far from the board (a capacitor's DC-bias loss, a different inductor): the
  // fit also starts from a few scaled versions of it and keeps the best.
  double best = 0;
  Vector bestLogs = logs;
  bool first = true;
  const std::array<std::pair<double, double>, 5> starts = {
      {{1.0, 1.0}, {0.33, 3.0}, {3.0, 0.33}, {0.33, 0.33}, {3.0, 3.0}}};
  for (const auto& [a, b] : starts) {
    Vector start = logs;
    if (pr.free[0]) start[pr.model == LcFilter ? 0 : 1] += std::log(a);
    if (pr.free[1]) start[pr.model == LcFilter ? 1 : 2] += std::log(b);
    double cost = 0;
    const int used = Minimise(pr, start, cost);
    result.iterations += used;
    if (std::isfinite(cost) && (first || cost < best)) {
      best = cost;
      bestLogs = start;
      first = false;
    }
    // A fit that already matches to within a fraction of a percent needs no other start.
    if (best < 1e-4 * static_cast<double>(pr.omega.size())) break;
  }
  if (first) {
    error = "the fit did not converge";
    return false;
  }
  if (pr.model == LcFilter) bestLogs = NearerTwin(pr, bestLogs, logs, best);
  const Vector fitted = Exp(bestLogs);
  for (std::size_t i = 0; i < kParameters; ++i) {
    if (!std::isfinite(fitted[i])) {
      error = "the fit did not converge";
      return false;
    }
    FitParameter& p = result.parameters[i];
    p.fitted = fitted[i];
    p.design = design[i];
    p.held = !pr.free[i];
  }
  if (result.model == PlantFitModel::kCurrentMode) {
    // Shown as frequencies in Hz like the rest of the program shows poles and zeros.
    for (std::size_t i : {1u, 2u, 3u}) {
      result.parameters[i].fitted /= kTwoPi;
      result.parameters[i].design /= kTwoPi;
    }
  }

  double sumGain = 0;
  double sumPhase = 0;
  for (std::size_t k = 0; k < pr.omega.size(); ++k) {
    const Complex h = pr.model(fitted, pr.R, pr.omega[k]);
    const Complex ratio = pr.measured[k] / h;
    const double gainDb = 20 * std::log10(std::abs(h));
    // The model's phase continued from the measurement's, so that both read in the same turn.
    const double residualPhase = std::arg(ratio) * kDegreesPerRadian;
    const double measuredPhase = std::arg(pr.measured[k]) * kDegreesPerRadian;
    result.frequency.push_back(pr.omega[k] / kTwoPi);
    result.gain.push_back(gainDb);
    result.residualGainDb.push_back(20 * std::log10(std::abs(ratio)));
    result.residualPhaseDeg.push_back(residualPhase);
    result.phase.push_back(measuredPhase - residualPhase);
    sumGain += result.residualGainDb.back() * result.residualGainDb.back();
    sumPhase += residualPhase * residualPhase;
  }
  // The overlay's phase in the turn of the measured curve as given (continuous).
  std::size_t j = 0;
  for (std::size_t k = 0; k < plant.frequency.size() && j < result.frequency.size(); ++k) {
    if (plant.frequency[k] != result.frequency[j]) continue;
    result.phase[j] = plant.phase[k] * kDegreesPerRadian - result.residualPhaseDeg[j];
    ++j;
  }
  result.rmsGainDb = std::sqrt(sumGain / static_cast<double>(pr.omega.size()));
  result.rmsPhaseDeg = std::sqrt(sumPhase / static_cast<double>(pr.omega.size()));
  return true;
}

}  // namespace vek
