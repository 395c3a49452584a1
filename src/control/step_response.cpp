#include "control/step_response.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "model/symbols.h"

namespace vek {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kPreStepFraction = 0.05;
constexpr int kWindowDoublings = 4;
constexpr double kCrossoverPeriods = 10.0;

std::string Number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// The closed loop as one state model z' = F z + e rho with the step's input held as the last state
// (rho, its slope, is non-zero only while the step rises). Rows for the output-voltage deviation
// and the current into the output capacitor and load.
struct ClosedLoopSystem {
  std::size_t n = 0;  // states including the input
  std::vector<double> F;
  std::vector<double> voltRow;
  std::vector<double> nodeRow;  // valid when nodeFromSlope is false
  bool nodeFromSlope = false;   // no ESR: the capacitor current is C0 dv/dt
  double loadShare = 0.0;       // the input's share of the node current (1 for a load step)
  std::string problem;
};

void Place(const StateSpace& blk, std::size_t at, std::vector<double>& F, std::size_t n) {
  for (std::size_t i = 0; i < blk.n; ++i)
    for (std::size_t j = 0; j < blk.n; ++j) F[(at + i) * n + at + j] = blk.a(i, j);
}

ClosedLoopSystem BuildSystem(const ClosedLoopModel& m, StepKind kind) {
  ClosedLoopSystem sys;
  const StateSpace P = RealiseChain(m.plantChain);
  const StateSpace Dst = RealiseChain(kind == StepKind::kLoad ? m.impedanceChain : m.lineChain);
  const StateSpace Cc = RealiseChain(m.compensatorChain);
  const bool esr = m.Resr > 0 && std::isfinite(m.plant.Wesr);
  // Current into capacitor and load per volt of output: 1/R + s C0/(1 + s/Wesr), in p = s/Wesr.
  RationalSection y;
  y.W = m.plant.Wesr;
  y.a[1] = 1.0;
  y.b[0] = 1 / m.R;
  y.b[1] = 1 / m.R + 1 / m.Resr;
  const StateSpace Y = esr ? RealiseChain({y}) : ZeroStateSpace(0, 1, 1);
  const double sign = kind == StepKind::kLoad ? -1.0 : 1.0;  // a load current pulls the output down

  const std::size_t op = 0;
  const std::size_t od = op + P.n;
  const std::size_t oc = od + Dst.n;
  const std::size_t oy = oc + Cc.n;
  const std::size_t ow = oy + Y.n;
  const std::size_t n = ow + 1;
  sys.n = n;
  sys.F.assign(n * n, 0.0);
  sys.voltRow.assign(n, 0.0);
  sys.nodeRow.assign(n, 0.0);
  sys.loadShare = kind == StepKind::kLoad ? 1.0 : 0.0;
  sys.nodeFromSlope = !esr;
  if (Cc.d(0, 0) != 0.0) {
    sys.problem = "The compensator passes its input straight through; the loop cannot be stepped.";
    return sys;
  }

  // v = Cp xp + Dp u + sign (Cd xd + Dd w), u = Cc xc.
  for (std::size_t j = 0; j < P.n; ++j) sys.voltRow[op + j] = P.c(0, j);
  for (std::size_t j = 0; j < Cc.n; ++j) sys.voltRow[oc + j] = P.d(0, 0) * Cc.c(0, j);
  for (std::size_t j = 0; j < Dst.n; ++j) sys.voltRow[od + j] = sign * Dst.c(0, j);
  sys.voltRow[ow] = sign * Dst.d(0, 0);

  Place(P, op, sys.F, n);
  Place(Dst, od, sys.F, n);
  Place(Cc, oc, sys.F, n);
  Place(Y, oy, sys.F, n);
  for (std::size_t i = 0; i < P.n; ++i)
    for (std::size_t j = 0; j < Cc.n; ++j) sys.F[(op + i) * n + oc + j] += P.b(i, 0) * Cc.c(0, j);
  for (std::size_t i = 0; i < Dst.n; ++i) sys.F[(od + i) * n + ow] += Dst.b(i, 0);
  for (std::size_t i = 0; i < Cc.n; ++i)
    for (std::size_t j = 0; j < n; ++j) sys.F[(oc + i) * n + j] -= Cc.b(i, 0) * sys.voltRow[j];
  for (std::size_t i = 0; i < Y.n; ++i)
    for (std::size_t j = 0; j < n; ++j) sys.F[(oy + i) * n + j] += Y.b(i, 0) * sys.voltRow[j];
  if (esr) {
    for (std::size_t j = 0; j < Y.n; ++j) sys.nodeRow[oy + j] = Y.c(0, j);
    for (std::size_t j = 0; j < n; ++j) sys.nodeRow[j] += Y.d(0, 0) * sys.voltRow[j];
  }
  sys.nodeRow[ow] += sys.loadShare;
  return sys;
}

// exp of [[F h, e h], [0, 0]]: the state transition over h and the response to a unit slope of
// the input held over it.
void Discretise(const ClosedLoopSystem& sys, double h, std::vector<double>& phi, std::vector<double>& gamma) {
  const std::size_t n = sys.n;
  const std::size_t k = n + 1;
  std::vector<double> M(k * k, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < n; ++j) M[i * k + j] = sys.F[i * n + j] * h;
  M[(n - 1) * k + n] = h;  // the input state integrates the slope
  const std::vector<double> E = MatrixExp(M, k);
  phi.assign(n * n, 0.0);
  gamma.assign(n, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t j = 0; j < n; ++j) phi[i * n + j] = E[i * k + j];
    gamma[i] = E[i * k + n];
  }
}

void Step(const std::vector<double>& phi, const std::vector<double>& gamma, double rho, std::vector<double>& z,
          std::vector<double>& tmp) {
  const std::size_t n = z.size();
  for (std::size_t i = 0; i < n; ++i) {
    double v = gamma[i] * rho;
    const double* row = &phi[i * n];
    for (std::size_t j = 0; j < n; ++j) v += row[j] * z[j];
    tmp[i] = v;
  }
  z.swap(tmp);
}

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
  double v = 0.0;
  for (std::size_t i = 0; i < a.size(); ++i) v += a[i] * b[i];
  return v;
}

// Whether every mode of the loop dies away: Phi^(2^k) by repeated squaring either vanishes (all
// eigenvalues inside the unit circle, however close to it) or grows without bound.
bool Decays(std::vector<double> phi, std::size_t n) {
  std::vector<double> next(n * n);
  for (int r = 0; r < 200; ++r) {
    std::fill(next.begin(), next.end(), 0.0);
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t l = 0; l < n; ++l) {
        const double v = phi[i * n + l];
        if (v == 0.0) continue;
        for (std::size_t j = 0; j < n; ++j) next[i * n + j] += v * phi[l * n + j];
      }
    phi.swap(next);
    double largest = 0.0;
    for (double v : phi) largest = std::max(largest, std::fabs(v));
    if (!std::isfinite(largest) || largest > 1e100) return false;
    if (largest < 1e-30) return true;
  }
  return false;
}

// The duty cycle the converter needs to make the shown current move as it does, from the inductor's
// volt-second balance at the present input and output voltage. In DCM the output power follows the
// square of the duty cycle.
double DutyNeeded(const ClosedLoopModel& m, double slope, double vout, double vin, double nodeCurrent) {
  using Inductor = ClosedLoopModel::Inductor;
  const double Ldi = m.slopeL * slope;
  switch (m.inductor) {
    case Inductor::kBuckFamily:  // L di/dt = d vin/Np - vout
      return (Ldi + vout) * m.Np / vin;
    case Inductor::kBoost:  // L di/dt = vin - (1 - d) vout
      return 1 - (vin - Ldi) / vout;
    case Inductor::kFlybackFamily:  // L di/dt = d vin - (1 - d) Np vout
      return (Ldi + m.Np * vout) / (vin + m.Np * vout);
    case Inductor::kDiscontinuous: {
      const double share = std::max(0.0, nodeCurrent / m.Io);
      return m.D * std::sqrt(share * vout / m.Vout) * (m.Vin / vin);
    }
  }
  return m.D;
}

}  // namespace

bool StepWaveform::dutyLimited() const {
  return !std::isnan(dutyLimitTime);
}

bool ResolveStep(const CSymbols& s, const StepRequest& request, StepSpec& spec, std::string& error) {
  spec = StepSpec{};
  spec.kind = request.kind;
  spec.rise = request.rise;
  spec.points = request.points;
  const double Io = s.Io.value;
  if (request.kind == StepKind::kLoad) {
    spec.from = request.from.value_or(Io);
    spec.to = request.to.value_or(Io * s.Io_step_per.value);
    const double top = 2 * Io;
    for (double v : {spec.from, spec.to}) {
      if (!std::isfinite(v) || v < 0) {
        error = "a load step needs loads of zero or more amperes, got " + Number(v) + " A";
        return false;
      }
      if (v > top) {
        error = "a load of " + Number(v) + " A is outside the design's range (at most twice Io, " + Number(top) + " A)";
        return false;
      }
    }
    if (spec.from == 0) {
      error = "the step must start from a load above zero: the models are linearised at the start load";
      return false;
    }
  } else {
    spec.from = request.from.value_or(s.Vin_min.value);
    spec.to = request.to.value_or(s.Vin_max.value);
    const double lo = s.Vin_min.value;
    const double hi = s.Vin_max.value;
    const double slack = 1e-9 * std::max(std::fabs(lo), std::fabs(hi));
    for (double v : {spec.from, spec.to}) {
      if (!std::isfinite(v) || v < lo - slack || v > hi + slack) {
        error = "an input voltage of " + Number(v) + " V is outside the design's input range (" + Number(lo) +
                " V to " + Number(hi) + " V)";
        return false;
      }
    }
  }
  if (spec.from == spec.to) {
    error = "the step starts and ends at the same value (" + Number(spec.from) + "); there is nothing to step";
    return false;
  }
  if (!std::isfinite(spec.rise) || spec.rise < 0) {
    error = "the rise time must be zero (an ideal step) or more, got " + Number(spec.rise) + " s";
    return false;
  }
  spec.band = request.band.value_or(0.01 * s.Vout.value);
  if (!std::isfinite(spec.band) || spec.band <= 0) {
    error = "the settling band must be above zero volts, got " + Number(spec.band) + " V";
    return false;
  }
  if (spec.points < 16 || spec.points > 100000) {
    error = "the waveform needs 16 to 100000 points, got " + std::to_string(spec.points);
    return false;
  }
  return true;
}

StepWaveform SimulateStep(const ClosedLoopModel& m, const StepSpec& spec, const std::vector<double>& time) {
  StepWaveform w;
  w.dutyLimit = m.Dlim;
  w.startVout = m.Vout;
  w.settlingTime = w.dutyLimitTime = kNaN;
  if (!m.valid) {
    w.problem = m.problem;
    return w;
  }
  const ClosedLoopSystem sys = BuildSystem(m, spec.kind);
  if (!sys.problem.empty()) {
    w.problem = sys.problem;
    return w;
  }
  const std::size_t N = time.size();
  const std::size_t n = sys.n;
  if (N < 2) return w;
  const double h = time[1] - time[0];
  std::size_t k0 = 0;
  while (k0 < N && time[k0] < -0.5 * h) ++k0;

  std::vector<double> phi, gamma;
  Discretise(sys, h, phi, gamma);
  // The input state never decays (it holds the step); the loop's own states must.
  std::vector<double> loopPhi((n - 1) * (n - 1));
  for (std::size_t i = 0; i + 1 < n; ++i)
    for (std::size_t j = 0; j + 1 < n; ++j) loopPhi[i * (n - 1) + j] = phi[i * n + j];
  if (!Decays(std::move(loopPhi), n - 1)) {
    w.problem = "The closed loop is unstable at this operating point; it has no step response.";
    return w;
  }

  // The settled state after the step, for the DC regulation: F x = -F_w * amplitude.
  const double amplitude = spec.to - spec.from;
  {
    std::vector<double> Fx((n - 1) * (n - 1));
    std::vector<double> rhs(n - 1);
    for (std::size_t i = 0; i + 1 < n; ++i) {
      for (std::size_t j = 0; j + 1 < n; ++j) Fx[i * (n - 1) + j] = sys.F[i * n + j];
      rhs[i] = -sys.F[i * n + n - 1] * amplitude;
    }
    if (!SolveInPlace(Fx, rhs, n - 1)) {
      w.problem = "The closed loop has no settled state at this operating point.";
      return w;
    }
    rhs.push_back(amplitude);
    w.finalDeviation = Dot(sys.voltRow, rhs);
    const double node = sys.nodeFromSlope ? sys.loadShare * amplitude + w.finalDeviation / m.R : Dot(sys.nodeRow, rhs);
    w.startCurrent = m.Io * m.currentRatio;
    w.finalCurrent = w.startCurrent + node * m.currentRatio;
  }

  // The rise may end inside a step; that step is taken in two parts.
  const double rho = spec.rise > 0 ? amplitude / spec.rise : 0.0;
  std::vector<double> phi1, gamma1, phi2, gamma2;
  const double tr = spec.rise;
  std::size_t kr = N;  // index of the step whose interval holds the end of the rise
  if (tr > 0) {
    for (std::size_t k = k0; k + 1 < N; ++k) {
      const double t0 = time[k] - time[k0];
      if (t0 < tr && t0 + h > tr) {
        kr = k;
        Discretise(sys, tr - t0, phi1, gamma1);
        Discretise(sys, t0 + h - tr, phi2, gamma2);
        break;
      }
    }
  }

  std::vector<double> z(n, 0.0), tmp(n);
  if (tr == 0) z[n - 1] = amplitude;
  std::vector<double> node(N, 0.0);
  w.vout.assign(N, m.Vout);
  w.current.assign(N, w.startCurrent);
  std::vector<double> dv(N, 0.0);
  for (std::size_t k = k0; k < N; ++k) {
    const double t = time[k] - time[k0];
    dv[k] = Dot(sys.voltRow, z);
    if (!sys.nodeFromSlope) node[k] = Dot(sys.nodeRow, z);
    if (k + 1 == N) break;
    if (k == kr) {
      Step(phi1, gamma1, rho, z, tmp);
      Step(phi2, gamma2, 0.0, z, tmp);
    } else {
      Step(phi, gamma, t + 0.5 * h < tr ? rho : 0.0, z, tmp);
    }
  }
  if (sys.nodeFromSlope) {
    // No ESR: the capacitor current is C0 dv/dt (central differences inside, one-sided at the ends).
    for (std::size_t k = k0; k < N; ++k) {
      const std::size_t a = k > k0 ? k - 1 : k;
      const std::size_t b = k + 1 < N ? k + 1 : k;
      const double slope = b > a ? (dv[b] - dv[a]) / (time[b] - time[a]) : 0.0;
      const double inLoad = tr > 0 ? amplitude * std::min(1.0, (time[k] - time[k0]) / tr) : amplitude;
      node[k] = sys.loadShare * inLoad + dv[k] / m.R + m.C0 * slope;
    }
  }

  // Peak, settling, current and duty cycle.
  w.dutyMin = w.dutyMax = m.D;
  double peak = 0.0;
  std::size_t lastOutside = k0;
  bool everOutside = false;
  for (std::size_t k = 0; k < N; ++k) {
    w.vout[k] = m.Vout + dv[k];
    w.current[k] = w.startCurrent + node[k] * m.currentRatio;
    if (k < k0) continue;
    if (std::fabs(dv[k]) > std::fabs(peak)) {
      peak = dv[k];
      w.peakTime = time[k];
    }
    if (std::fabs(dv[k] - w.finalDeviation) > spec.band) {
      lastOutside = k;
      everOutside = true;
    }
  }
  w.peakDeviation = peak;
  if (!everOutside) {
    w.settlingTime = 0.0;
  } else if (lastOutside + 1 < N) {
    w.settlingTime = time[lastOutside + 1];
  }

  // The ideal relation misses the conduction losses in D; it is used for the change only.
  const double dutyOffset = m.D - DutyNeeded(m, 0.0, m.Vout, m.Vin, m.Io);
  w.duty.assign(N, m.D);
  for (std::size_t k = k0; k < N; ++k) {
    const std::size_t a = k > k0 ? k - 1 : k;
    const std::size_t b = k + 1 < N ? k + 1 : k;
    const double slope = b > a ? (w.current[b] - w.current[a]) / (time[b] - time[a]) : 0.0;
    const double t = time[k];
    const double rise = tr > 0 ? std::min(1.0, t / tr) : 1.0;
    const double vin = spec.kind == StepKind::kLine ? m.Vin + amplitude * rise : m.Vin;
    const double d = dutyOffset + DutyNeeded(m, slope, w.vout[k], vin, m.Io + node[k]);
    w.duty[k] = d;
    w.dutyMin = std::min(w.dutyMin, d);
    w.dutyMax = std::max(w.dutyMax, d);
    if (std::isnan(w.dutyLimitTime) && (d < 0 || d > m.Dlim)) w.dutyLimitTime = t;
  }
  return w;
}

std::vector<CornerModel> StepCorners(const CSymbols& s, const StepSpec& spec) {
  if (spec.kind == StepKind::kLoad) return ClosedLoopCorners(s, std::nullopt, spec.from);
  return ClosedLoopCorners(s, spec.from, std::nullopt);
}

TransientResult AnalyseTransient(const std::vector<CornerModel>& corners, const StepSpec& spec, double crossover) {
  TransientResult r;
  r.spec = spec;
  if (corners.empty()) {
    r.problem = "There is no closed-loop model for this design.";
    return r;
  }
  if (!corners[0].model.valid) {
    r.problem = corners[0].model.problem;
    return r;
  }
  r.currentName = corners[0].model.currentName;
  if (!(crossover > 0) || !std::isfinite(crossover)) {
    r.problem = "The loop has no crossover frequency, so there is no time scale for its step response.";
    return r;
  }
  const std::size_t N = static_cast<std::size_t>(spec.points);
  const std::size_t k0 = static_cast<std::size_t>(std::lround(kPreStepFraction * N));
  double window = kCrossoverPeriods / crossover;
  // A rise longer than the window would hide the settling; the window covers it.
  while (window < 2 * spec.rise) window *= 2;
  const auto run = [&](double span) {
    const double h = span / static_cast<double>(N - 1 - k0);
    r.time.resize(N);
    for (std::size_t k = 0; k < N; ++k) r.time[k] = (static_cast<double>(k) - static_cast<double>(k0)) * h;
    r.waveforms.clear();
    bool allSettled = true;
    double needed = 0.0;  // the span that shows every peak and settling with room after them
    for (const CornerModel& c : corners) {
      StepWaveform w = SimulateStep(c.model, spec, r.time);
      w.label = c.label;
      if (w.ok()) {
        if (std::isnan(w.settlingTime) || w.settlingTime > 0.9 * span) allSettled = false;
        needed = std::max({needed, 2.5 * w.settlingTime, 5 * w.peakTime});
      }
      r.waveforms.push_back(std::move(w));
    }
    return allSettled ? needed : -1.0;
  };
  double needed = -1.0;
  for (int attempt = 0; attempt <= kWindowDoublings; ++attempt) {
    needed = run(window);
    if (needed >= 0 || attempt == kWindowDoublings) break;
    window *= 2;
  }
  // A response that is over in a small part of the window is shown again on a shorter one, so the
  // peak is not squeezed against the step; never shorter than three crossover periods.
  if (needed >= 0) {
    needed = std::max({needed, 3 / crossover, 2 * spec.rise});
    if (needed < 0.5 * window) run(needed);
  }
  if (!r.waveforms[0].ok()) {
    r.problem = r.waveforms[0].problem;
  }
  for (std::size_t i = 0; i < r.waveforms.size(); ++i) {
    const StepWaveform& w = r.waveforms[i];
    if (!w.ok()) continue;
    const StepWaveform& wp = r.waveforms[r.worstPeak];
    if (!wp.ok() || std::fabs(w.peakDeviation) > std::fabs(wp.peakDeviation)) r.worstPeak = i;
    const StepWaveform& ws = r.waveforms[r.worstSettling];
    const double a = std::isnan(w.settlingTime) ? std::numeric_limits<double>::infinity() : w.settlingTime;
    const double b = std::isnan(ws.settlingTime) ? std::numeric_limits<double>::infinity() : ws.settlingTime;
    if (!ws.ok() || a > b) r.worstSettling = i;
  }
  return r;
}

TransientResult AnalyseTransient(const CSymbols& s, const StepSpec& spec) {
  const std::vector<CornerModel> corners = StepCorners(s, spec);
  const std::string problem = ClosedLoopProblem(s);
  if (!problem.empty()) {
    TransientResult r;
    r.spec = spec;
    r.problem = problem;
    return r;
  }
  double fx = s.Fx_calc.value;
  if (!(fx > 0) || !std::isfinite(fx)) fx = s.Fx.value;
  return AnalyseTransient(corners, spec, fx);
}

}  // namespace vek
