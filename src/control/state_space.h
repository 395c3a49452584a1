#pragma once

#include <complex>
#include <cstddef>
#include <vector>

namespace vek {

// One proper rational factor of order two or less in the scaled variable p = s/W:
//   H(s) = (b0 + b1 p + b2 p^2) / (a0 + a1 p + a2 p^2).
// Scaling by the factor's own corner frequency keeps every coefficient near one, so a chain of
// poles and zeros spread over five decades realises without the ill-conditioned polynomial a
// product would give.
struct RationalSection {
  double W = 1.0;  // rad/s
  double b[3] = {1.0, 0.0, 0.0};
  double a[3] = {1.0, 0.0, 0.0};

  std::complex<double> At(double omega) const;
};

// Factories for the shapes the converter and compensator models are made of.
RationalSection GainSection(double k);
// 1/(1 + s/wp), or (1 + s/wz)/(1 + s/wp) with a zero (wz < 0 puts the zero in the right half plane).
RationalSection PoleSection(double wp);
RationalSection LeadLagSection(double wz, double wp);
// w0/s.
RationalSection IntegratorSection(double w0);
// 1/((s/W)^2 + s/(W q) + 1), with an optional zero factor (1 + s/wz); wz = 0 means none.
RationalSection DoublePoleSection(double W, double q, double wz = 0.0);
// The second-order Pade approximant of a pure delay of tau seconds (an all-pass).
RationalSection DelaySection(double tau);

// A chain of sections in series, as the product of their responses.
using SectionChain = std::vector<RationalSection>;
std::complex<double> ChainAt(const SectionChain& chain, double omega);

// A continuous linear system x' = A x + B u, y = C x + D u; matrices row-major.
struct StateSpace {
  std::size_t n = 0;  // states
  std::size_t m = 0;  // inputs
  std::size_t p = 0;  // outputs
  std::vector<double> A, B, C, D;

  double& a(std::size_t i, std::size_t j) { return A[i * n + j]; }
  double& b(std::size_t i, std::size_t j) { return B[i * m + j]; }
  double& c(std::size_t i, std::size_t j) { return C[i * n + j]; }
  double& d(std::size_t i, std::size_t j) { return D[i * m + j]; }
  double a(std::size_t i, std::size_t j) const { return A[i * n + j]; }
  double b(std::size_t i, std::size_t j) const { return B[i * m + j]; }
  double c(std::size_t i, std::size_t j) const { return C[i * n + j]; }
  double d(std::size_t i, std::size_t j) const { return D[i * m + j]; }
};

StateSpace ZeroStateSpace(std::size_t n, std::size_t m, std::size_t p);

// The single-input single-output realisation of a chain (controllable form per section, in series).
StateSpace RealiseChain(const SectionChain& chain);

// exp(M) of a square row-major matrix of order k (scaling and squaring with a Taylor series).
std::vector<double> MatrixExp(const std::vector<double>& M, std::size_t k);

// Solves M x = rhs in place by Gaussian elimination with partial pivoting; false when M is singular
// to working precision.
bool SolveInPlace(std::vector<double> M, std::vector<double>& rhs, std::size_t k);

}  // namespace vek
