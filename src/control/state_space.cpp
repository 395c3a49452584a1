#include "control/state_space.h"

#include <cmath>
#include <utility>

namespace vek {

std::complex<double> RationalSection::At(double omega) const {
  const std::complex<double> p(0.0, omega / W);
  return (b[0] + p * (b[1] + p * b[2])) / (a[0] + p * (a[1] + p * a[2]));
}

RationalSection GainSection(double k) {
  RationalSection r;
  r.b[0] = k;
  return r;
}

RationalSection PoleSection(double wp) {
  RationalSection r;
  r.W = wp;
  r.a[1] = 1.0;
  return r;
}

RationalSection LeadLagSection(double wz, double wp) {
  RationalSection r = PoleSection(wp);
  r.b[1] = wp / wz;  // (1 + s/wz) = 1 + p wp/wz
  return r;
}

RationalSection IntegratorSection(double w0) {
  RationalSection r;
  r.W = w0;
  r.a[0] = 0.0;
  r.a[1] = 1.0;
  return r;
}

RationalSection DoublePoleSection(double W, double q, double wz) {
  RationalSection r;
  r.W = W;
  r.a[1] = 1.0 / q;
  r.a[2] = 1.0;
  if (wz != 0.0) r.b[1] = W / wz;
  return r;
}

RationalSection DelaySection(double tau) {
  // (1 - s tau/2 + (s tau)^2/12) / (1 + s tau/2 + (s tau)^2/12), scaled by W = sqrt(12)/tau.
  RationalSection r;
  const double W = std::sqrt(12.0) / tau;
  r.W = W;
  const double k1 = W * tau / 2.0;
  r.a[1] = k1;
  r.a[2] = 1.0;
  r.b[1] = -k1;
  r.b[2] = 1.0;
  return r;
}

std::complex<double> ChainAt(const SectionChain& chain, double omega) {
  std::complex<double> h(1.0, 0.0);
  for (const RationalSection& r : chain) h *= r.At(omega);
  return h;
}

StateSpace ZeroStateSpace(std::size_t n, std::size_t m, std::size_t p) {
  StateSpace s;
  s.n = n;
  s.m = m;
  s.p = p;
  s.A.assign(n * n, 0.0);
  s.B.assign(n * m, 0.0);
  s.C.assign(p * n, 0.0);
  s.D.assign(p * m, 0.0);
  return s;
}

namespace {

StateSpace RealiseSection(const RationalSection& r) {
  const double W = r.W;
  if (r.a[2] != 0.0) {
    const double a0 = r.a[0] / r.a[2];
    const double a1 = r.a[1] / r.a[2];
    const double d = r.b[2] / r.a[2];
    StateSpace s = ZeroStateSpace(2, 1, 1);
    s.a(0, 1) = W;
    s.a(1, 0) = -W * a0;
    s.a(1, 1) = -W * a1;
    s.b(1, 0) = W;
    s.c(0, 0) = r.b[0] / r.a[2] - d * a0;
    s.c(0, 1) = r.b[1] / r.a[2] - d * a1;
    s.d(0, 0) = d;
    return s;
  }
  if (r.a[1] != 0.0) {
    const double a0 = r.a[0] / r.a[1];
    const double d = r.b[1] / r.a[1];
    StateSpace s = ZeroStateSpace(1, 1, 1);
    s.a(0, 0) = -W * a0;
    s.b(0, 0) = W;
    s.c(0, 0) = r.b[0] / r.a[1] - d * a0;
    s.d(0, 0) = d;
    return s;
  }
  StateSpace s = ZeroStateSpace(0, 1, 1);
  s.d(0, 0) = r.b[0] / r.a[0];
  return s;
}

// first followed by second: u -> first -> second -> y.
StateSpace Series(const StateSpace& f, const StateSpace& g) {
  const std::size_t n = f.n + g.n;
  StateSpace s = ZeroStateSpace(n, 1, 1);
  for (std::size_t i = 0; i < f.n; ++i) {
    for (std::size_t j = 0; j < f.n; ++j) s.a(i, j) = f.a(i, j);
    s.b(i, 0) = f.b(i, 0);
  }
  for (std::size_t i = 0; i < g.n; ++i) {
    for (std::size_t j = 0; j < f.n; ++j) s.a(f.n + i, j) = g.b(i, 0) * f.c(0, j);
    for (std::size_t j = 0; j < g.n; ++j) s.a(f.n + i, f.n + j) = g.a(i, j);
    s.b(f.n + i, 0) = g.b(i, 0) * f.d(0, 0);
  }
  for (std::size_t j = 0; j < f.n; ++j) s.c(0, j) = g.d(0, 0) * f.c(0, j);
  for (std::size_t j = 0; j < g.n; ++j) s.c(0, f.n + j) = g.c(0, j);
  s.d(0, 0) = g.d(0, 0) * f.d(0, 0);
  return s;
}

void Multiply(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& out, std::size_t k) {
  out.assign(k * k, 0.0);
  for (std::size_t i = 0; i < k; ++i) {
    for (std::size_t l = 0; l < k; ++l) {
      const double v = x[i * k + l];
      if (v == 0.0) continue;
      for (std::size_t j = 0; j < k; ++j) out[i * k + j] += v * y[l * k + j];
    }
  }
}

}  // namespace

StateSpace RealiseChain(const SectionChain& chain) {
  StateSpace s = ZeroStateSpace(0, 1, 1);
  s.d(0, 0) = 1.0;
  for (const RationalSection& r : chain) s = Series(s, RealiseSection(r));
  return s;
}

std::vector<double> MatrixExp(const std::vector<double>& M, std::size_t k) {
  double norm = 0.0;  // largest column sum
  for (std::size_t j = 0; j < k; ++j) {
    double sum = 0.0;
    for (std::size_t i = 0; i < k; ++i) sum += std::fabs(M[i * k + j]);
    norm = std::max(norm, sum);
  }
  int squarings = 0;
  if (norm > 0.5) squarings = static_cast<int>(std::ceil(std::log2(norm / 0.5)));
  if (!std::isfinite(norm) || squarings > 1000) return std::vector<double>(k * k, std::nan(""));
  const double scale = std::ldexp(1.0, -squarings);
  std::vector<double> X(M.size());
  for (std::size_t i = 0; i < M.size(); ++i) X[i] = M[i] * scale;

  // Taylor series to the 14th power: with the norm at most 1/2 the remainder is below 1e-19.
  std::vector<double> E(k * k, 0.0);
  std::vector<double> term(k * k, 0.0);
  std::vector<double> next;
  for (std::size_t i = 0; i < k; ++i) E[i * k + i] = term[i * k + i] = 1.0;
  for (int power = 1; power <= 14; ++power) {
    Multiply(term, X, next, k);
    for (double& v : next) v /= power;
    std::swap(term, next);
    for (std::size_t i = 0; i < E.size(); ++i) E[i] += term[i];
  }
  for (int i = 0; i < squarings; ++i) {
    Multiply(E, E, next, k);
    std::swap(E, next);
  }
  return E;
}

bool SolveInPlace(std::vector<double> M, std::vector<double>& rhs, std::size_t k) {
  double scale = 0.0;
  for (double v : M) scale = std::max(scale, std::fabs(v));
  if (!(scale > 0.0) || !std::isfinite(scale)) return false;
  for (std::size_t col = 0; col < k; ++col) {
    std::size_t pivot = col;
    for (std::size_t i = col + 1; i < k; ++i) {
      if (std::fabs(M[i * k + col]) > std::fabs(M[pivot * k + col])) pivot = i;
    }
    if (std::fabs(M[pivot * k + col]) <= 1e-13 * scale) return false;
    if (pivot != col) {
      for (std::size_t j = 0; j < k; ++j) std::swap(M[col * k + j], M[pivot * k + j]);
      std::swap(rhs[col], rhs[pivot]);
    }
    for (std::size_t i = col + 1; i < k; ++i) {
      const double f = M[i * k + col] / M[col * k + col];
      if (f == 0.0) continue;
      for (std::size_t j = col; j < k; ++j) M[i * k + j] -= f * M[col * k + j];
      rhs[i] -= f * rhs[col];
    }
  }
  for (std::size_t i = k; i-- > 0;) {
    double v = rhs[i];
    for (std::size_t j = i + 1; j < k; ++j) v -= M[i * k + j] * rhs[j];
    rhs[i] = v / M[i * k + i];
  }
  return true;
}

}  // namespace vek
