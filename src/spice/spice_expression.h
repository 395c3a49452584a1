#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vek {

// Netlist and directive text as every reader of it takes it apart: ASCII lower case (names and
// keywords are case-blind), and words separated by blanks where blanks inside parentheses and
// braces stay in their word.
std::string SpiceLower(std::string_view text);
std::vector<std::string> SpiceTokens(std::string_view text);

// A number as the simulators write it: decimal with an optional exponent, then an optional scale
// suffix (f, p, n, u, m = milli, k, meg, g, t, mil; any case) and any letters after it, which are a
// unit and ignored ("10uF", "1.5Meg", "100K"). The whole text must be the number. None otherwise.
std::optional<double> ParseSpiceNumber(std::string_view text);

// The value of a waveform expression at one point of the simulation. Names are as written in the
// expression (any case); the callbacks decide what they mean.
struct SpiceExpressionContext {
  // V(a) (b empty) or V(a,b); none when the node is unknown.
  std::function<std::optional<double>(std::string_view a, std::string_view b)> voltage;
  // I(name); none when the element is unknown.
  std::function<std::optional<double>(std::string_view name)> current;
  // A parameter or a measurement result; none when unknown.
  std::function<std::optional<double>(std::string_view name)> name;
};

// An expression in the simulators' common syntax: numbers with scale suffixes, names, braces or
// parentheses, + - * / and ** (power), comparisons (< > <= >= == !=, true is 1), && and ||, unary
// - + !, V(node), V(node,node), I(element) and the functions abs, sqrt, exp, ln, log (natural),
// log10, pow, min, max, limit (the middle of three values), if(c,a,b), sgn, floor, ceil, int,
// round, u (unit step), sin, cos, tan, atan, atan2, sinh, cosh, tanh.
class CSpiceExpression {
 public:
  // Throws FileError (without path) naming the text when it is not a valid expression.
  explicit CSpiceExpression(std::string_view text);
  ~CSpiceExpression();
  CSpiceExpression(CSpiceExpression&&) noexcept;
  CSpiceExpression& operator=(CSpiceExpression&&) noexcept;

  // The value; none when a name, node or element is unknown. Arithmetic faults give inf or NaN.
  std::optional<double> Evaluate(const SpiceExpressionContext& context) const;

  // What the expression reads, names in lower case, each once, in order of first use.
  std::vector<std::string> Nodes() const;     // every node of V(...)
  std::vector<std::string> Elements() const;  // every element of I(...)
  std::vector<std::string> Names() const;     // every parameter name

  struct Node;

 private:
  std::unique_ptr<Node> m_root;
};

// The parameters of a netlist: name=value pairs from .param lines, each value an expression that
// may use the others. Names compare without regard to case.
class CSpiceParameters {
 public:
  // Adds the assignments of one ".param" line (the text after the keyword): "a=1 b={2*a}". A
  // later definition of a name replaces the earlier one. False when the text is no list of
  // assignments.
  bool AddLine(std::string_view assignments);
  void Set(std::string_view name, std::string_view expression);
  bool Has(std::string_view name) const;

  // The value of a name; none when unknown, circular or invalid.
  std::optional<double> Value(std::string_view name) const;
  // The value of an expression (braces allowed) over the parameters; none when it cannot be
  // evaluated without simulation data.
  std::optional<double> Evaluate(std::string_view expression) const;

  // Every name, lower case, with its expression text, in order of definition.
  const std::vector<std::pair<std::string, std::string>>& Entries() const { return m_entries; }

 private:
  std::optional<double> ValueGuarded(const std::string& lower, std::vector<std::string>& active) const;
  std::vector<std::pair<std::string, std::string>> m_entries;
  std::map<std::string, std::size_t> m_index;
};

// Splits "a=1 b = {x y} c=2" into (name, value) pairs; blanks inside braces and parentheses stay
// in the value. False when the text is no such list.
bool SplitAssignments(std::string_view text, std::vector<std::pair<std::string, std::string>>& out);

}  // namespace vek
