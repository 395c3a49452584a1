#include "spice/spice_expression.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "model/ascii_text.h"
#include "model/errors.h"
#include "model/number_text.h"

namespace vek {

namespace {

bool IsNameStart(char c) {
  return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool IsNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// The length of the number at the start of text (digits, point, exponent) without its suffix; 0
// when there is none.
std::size_t NumberLength(std::string_view text) {
  std::size_t i = 0;
  std::size_t digits = 0;
  while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j < text.size() && IsDigit(text[j])) {
      while (j < text.size() && IsDigit(text[j])) ++j;
      i = j;
    }
  }
  return i;
}

// The scale of the letters after a number: the suffix is read from their start, the rest is a unit.
double SuffixScale(std::string_view letters) {
  const std::string l = SpiceLower(letters);
  if (l.rfind("meg", 0) == 0) return 1e6;
  if (l.rfind("mil", 0) == 0) return 25.4e-6;
  if (l.empty()) return 1.0;
  switch (l[0]) {
    case 'f':
      return 1e-15;
    case 'p':
      return 1e-12;
    case 'n':
      return 1e-9;
    case 'u':
      return 1e-6;
    case 'm':
      return 1e-3;
    case 'k':
      return 1e3;
    case 'g':
      return 1e9;
    case 't':
      return 1e12;
    default:
      return 1.0;
  }
}

}  // namespace

std::optional<double> ParseSpiceNumber(std::string_view text) {
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
  std::size_t sign = 0;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) sign = 1;
  const std::size_t n = NumberLength(text.substr(sign));
  if (n == 0) return std::nullopt;
  const std::optional<double> mantissa = ParseDouble(text.substr(0, sign + n));
  if (!mantissa) return std::nullopt;
  const std::string_view rest = text.substr(sign + n);
  // "µ" in UTF-8 or Windows-1252 stands for micro too.
  if (rest.rfind("\xC2\xB5", 0) == 0 || rest.rfind("\xB5", 0) == 0) return *mantissa * 1e-6;
  for (char c : rest)
    if (!std::isalpha(static_cast<unsigned char>(c))) return std::nullopt;
  const double scale = SuffixScale(rest);
  const std::string_view number = text.substr(0, sign + n);
  if (scale == 1.0) return mantissa;
  // A power of ten is applied through the decimal exponent, so "10u" is the double nearest to
  // 1e-5, as the text means, not 10 times the double nearest to 1e-6.
  const int exponent = static_cast<int>(std::lround(std::log10(scale)));
  if (number.find_first_of("eE") == std::string_view::npos && std::pow(10.0, exponent) == scale) {
    if (const std::optional<double> exact = ParseDouble(std::string(number) + "e" + std::to_string(exponent)))
      return exact;
  }
  return *mantissa * scale;
}

// ---------------------------------------------------------------------------------------------
// The syntax tree.

struct CSpiceExpression::Node {
  enum class Kind { kNumber, kName, kVoltage, kCurrent, kUnary, kBinary, kCall };
  Kind kind = Kind::kNumber;
  double number = 0.0;
  std::string text;   // name, node, element, operator or function (lower case)
  std::string text2;  // the second node of V(a,b)
  std::vector<std::unique_ptr<Node>> args;
};

namespace {

using Node = CSpiceExpression::Node;
using NodePtr = std::unique_ptr<Node>;

class CParser {
 public:
  explicit CParser(std::string_view text) : m_text(text) {}

  NodePtr Parse() {
    NodePtr n = Ternary();
    Blank();
    if (m_pos != m_text.size()) Fail("unexpected text");
    return n;
  }

 private:
  [[noreturn]] void Fail(const char* why) const {
    throw FileError("", std::string("Invalid expression \"") + std::string(m_text) + "\": " + why + " at column " +
                            std::to_string(m_pos + 1));
  }
  void Blank() {
    while (m_pos < m_text.size() && std::isspace(static_cast<unsigned char>(m_text[m_pos]))) ++m_pos;
  }
  bool Take(std::string_view op) {
    Blank();
    if (m_text.substr(m_pos, op.size()) == op) {
      m_pos += op.size();
      return true;
    }
    return false;
  }
  NodePtr Binary(std::string op, NodePtr a, NodePtr b) {
    // A long chain of operators makes a deep tree, and evaluating it costs stack as nesting does.
    if (++m_operators > kMaxOperators) Fail("too many operators");
    auto n = std::make_unique<Node>();
    n->kind = Node::Kind::kBinary;
    n->text = std::move(op);
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  // Nesting costs stack; no real expression comes near the limit.
  struct DepthGuard {
    explicit DepthGuard(CParser& p) : parser(p) {
      if (++parser.m_depth > kMaxDepth) parser.Fail("nested too deeply");
    }
    ~DepthGuard() { --parser.m_depth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    CParser& parser;
  };

  // a ? b : c, written as the simulators' if(a, b, c).
  NodePtr Ternary() {
    const DepthGuard guard(*this);
    NodePtr c = Or();
    if (!Take("?")) return c;
    NodePtr a = Ternary();
    if (!Take(":")) Fail("expected ':'");
    NodePtr b = Ternary();
    auto n = std::make_unique<Node>();
    n->kind = Node::Kind::kCall;
    n->text = "if";
    n->args.push_back(std::move(c));
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }
  NodePtr Or() {
    NodePtr a = And();
    while (Take("||")) a = Binary("||", std::move(a), And());
    return a;
  }
  NodePtr And() {
    NodePtr a = Comparison();
    while (Take("&&")) a = Binary("&&", std::move(a), Comparison());
    return a;
  }
  NodePtr Comparison() {
    NodePtr a = Sum();
    for (;;) {
      std::string op;
      for (const char* o : {"<=", ">=", "==", "!=", "<", ">"}) {
        if (Take(o)) {
          op = o;
          break;
        }
      }
      if (op.empty()) return a;
      a = Binary(op, std::move(a), Sum());
    }
  }
  NodePtr Sum() {
    NodePtr a = Product();
    for (;;) {
      if (Take("+")) {
        a = Binary("+", std::move(a), Product());
      } else if (Take("-")) {
        a = Binary("-", std::move(a), Product());
      } else {
        return a;
      }
    }
  }
  NodePtr Product() {
    NodePtr a = Unary();
    for (;;) {
      Blank();
      if (m_text.substr(m_pos, 2) == "**") return a;  // handled by Power below Unary
      if (Take("*")) {
        a = Binary("*", std::move(a), Unary());
      } else if (Take("/")) {
        a = Binary("/", std::move(a), Unary());
      } else {
        return a;
      }
    }
  }
  NodePtr Unary() {
    const DepthGuard guard(*this);
    if (Take("-")) {
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::kUnary;
      n->text = "-";
      n->args.push_back(Unary());
      return n;
    }
    if (Take("+")) return Unary();
    Blank();
    if (m_pos < m_text.size() && m_text[m_pos] == '!' && m_text.substr(m_pos, 2) != "!=") {
      ++m_pos;
      auto n = std::make_unique<Node>();
      n->kind = Node::Kind::kUnary;
      n->text = "!";
      n->args.push_back(Unary());
      return n;
    }
    return Power();
  }
  NodePtr Power() {
    NodePtr base = Primary();
    if (Take("**")) return Binary("**", std::move(base), Unary());
    return base;
  }
  NodePtr Primary() {
    Blank();
    if (m_pos >= m_text.size()) Fail("expression ends too early");
    const char c = m_text[m_pos];
    if (c == '(' || c == '{') {
      ++m_pos;
      NodePtr n = Ternary();
      if (!Take(c == '(' ? ")" : "}")) Fail(c == '(' ? "expected ')'" : "expected '}'");
      return n;
    }
    if (IsDigit(c) || (c == '.' && m_pos + 1 < m_text.size() && IsDigit(m_text[m_pos + 1]))) {
      const std::size_t n = NumberLength(m_text.substr(m_pos));
      std::size_t end = m_pos + n;
      if (m_text.substr(end, 2) == "\xC2\xB5") end += 2;
      while (end < m_text.size() && std::isalpha(static_cast<unsigned char>(m_text[end]))) ++end;
      const std::optional<double> v = ParseSpiceNumber(m_text.substr(m_pos, end - m_pos));
      if (!v) Fail("bad number");
      m_pos = end;
      auto node = std::make_unique<Node>();
      node->number = *v;
      return node;
    }
    if (!IsNameStart(c)) Fail("unexpected character");
    const std::size_t start = m_pos;
    while (m_pos < m_text.size() && IsNameChar(m_text[m_pos])) ++m_pos;
    std::string name = SpiceLower(m_text.substr(start, m_pos - start));
    Blank();
    if (m_pos < m_text.size() && m_text[m_pos] == '(') {
      ++m_pos;
      if (name == "v" || name == "i") return Probe(name);
      auto call = std::make_unique<Node>();
      call->kind = Node::Kind::kCall;
      call->text = name;
      if (!Take(")")) {
        do {
          call->args.push_back(Ternary());
        } while (Take(","));
        if (!Take(")")) Fail("expected ')'");
      }
      CheckCall(*call);
      return call;
    }
    auto node = std::make_unique<Node>();
    node->kind = Node::Kind::kName;
    node->text = std::move(name);
    return node;
  }
  // V(a), V(a,b), I(x): node and element names are read as words, not as expressions.
  NodePtr Probe(const std::string& which) {
    const auto word = [&] {
      Blank();
      const std::size_t start = m_pos;
      while (m_pos < m_text.size() && m_text[m_pos] != ',' && m_text[m_pos] != ')' &&
             !std::isspace(static_cast<unsigned char>(m_text[m_pos])))
        ++m_pos;
      if (m_pos == start) Fail("expected a name");
      return SpiceLower(m_text.substr(start, m_pos - start));
    };
    auto n = std::make_unique<Node>();
    n->kind = which == "v" ? Node::Kind::kVoltage : Node::Kind::kCurrent;
    n->text = word();
    if (which == "v" && Take(",")) n->text2 = word();
    if (!Take(")")) Fail("expected ')'");
    return n;
  }
  void CheckCall(const Node& call) const {
    static const std::map<std::string, std::pair<int, int>> arity = {
        {"abs", {1, 1}},  {"sqrt", {1, 1}},  {"exp", {1, 1}},  {"ln", {1, 1}},   {"log", {1, 1}},   {"log10", {1, 1}},
        {"pow", {2, 2}},  {"pwr", {2, 2}},   {"min", {2, 2}},  {"max", {2, 2}},  {"limit", {3, 3}}, {"if", {3, 3}},
        {"sgn", {1, 1}},  {"floor", {1, 1}}, {"ceil", {1, 1}}, {"int", {1, 1}},  {"round", {1, 1}}, {"u", {1, 1}},
        {"sin", {1, 1}},  {"cos", {1, 1}},   {"tan", {1, 1}},  {"atan", {1, 1}}, {"atan2", {2, 2}}, {"sinh", {1, 1}},
        {"cosh", {1, 1}}, {"tanh", {1, 1}}};
    const auto it = arity.find(call.text);
    if (it == arity.end()) Fail("unknown function");
    const int n = static_cast<int>(call.args.size());
    if (n < it->second.first || n > it->second.second) Fail("wrong number of arguments");
  }

  static constexpr int kMaxDepth = 200;
  static constexpr int kMaxOperators = 2000;
  int m_operators = 0;
  std::string_view m_text;
  std::size_t m_pos = 0;
  int m_depth = 0;
};

std::optional<double> Eval(const Node& n, const SpiceExpressionContext& ctx) {
  switch (n.kind) {
    case Node::Kind::kNumber:
      return n.number;
    case Node::Kind::kName:
      return ctx.name ? ctx.name(n.text) : std::nullopt;
    case Node::Kind::kVoltage:
      return ctx.voltage ? ctx.voltage(n.text, n.text2) : std::nullopt;
    case Node::Kind::kCurrent:
      return ctx.current ? ctx.current(n.text) : std::nullopt;
    case Node::Kind::kUnary: {
      const std::optional<double> a = Eval(*n.args[0], ctx);
      if (!a) return std::nullopt;
      return n.text == "-" ? -*a : (*a == 0.0 ? 1.0 : 0.0);
    }
    case Node::Kind::kBinary: {
      const std::optional<double> a = Eval(*n.args[0], ctx);
      const std::optional<double> b = Eval(*n.args[1], ctx);
      if (!a || !b) return std::nullopt;
      const std::string& op = n.text;
      if (op == "+") return *a + *b;
      if (op == "-") return *a - *b;
      if (op == "*") return *a * *b;
      if (op == "/") return *a / *b;
      if (op == "**") return std::pow(*a, *b);
      if (op == "<") return *a < *b ? 1.0 : 0.0;
      if (op == ">") return *a > *b ? 1.0 : 0.0;
      if (op == "<=") return *a <= *b ? 1.0 : 0.0;
      if (op == ">=") return *a >= *b ? 1.0 : 0.0;
      if (op == "==") return *a == *b ? 1.0 : 0.0;
      if (op == "!=") return *a != *b ? 1.0 : 0.0;
      if (op == "&&") return (*a != 0.0 && *b != 0.0) ? 1.0 : 0.0;
      return (*a != 0.0 || *b != 0.0) ? 1.0 : 0.0;  // "||"
    }
    case Node::Kind::kCall:
      break;
  }
  const std::string& f = n.text;
  if (f == "if") {
    const std::optional<double> c = Eval(*n.args[0], ctx);
    if (!c) return std::nullopt;
    return Eval(*n.args[*c != 0.0 ? 1 : 2], ctx);
  }
  std::vector<double> a;
  for (const auto& arg : n.args) {
    const std::optional<double> v = Eval(*arg, ctx);
    if (!v) return std::nullopt;
    a.push_back(*v);
  }
  if (f == "abs") return std::fabs(a[0]);
  if (f == "sqrt") return std::sqrt(a[0]);
  if (f == "exp") return std::exp(a[0]);
  if (f == "ln" || f == "log") return std::log(a[0]);
  if (f == "log10") return std::log10(a[0]);
  if (f == "pow" || f == "pwr") return std::pow(a[0], a[1]);
  if (f == "min") return std::min(a[0], a[1]);
  if (f == "max") return std::max(a[0], a[1]);
  if (f == "limit") return std::max(std::min(a[0], a[1]), std::min(std::max(a[0], a[1]), a[2]));
  if (f == "sgn") return a[0] > 0.0 ? 1.0 : a[0] < 0.0 ? -1.0 : 0.0;
  if (f == "floor") return std::floor(a[0]);
  if (f == "ceil") return std::ceil(a[0]);
  if (f == "int") return std::trunc(a[0]);
  if (f == "round") return std::round(a[0]);
  if (f == "u") return a[0] > 0.0 ? 1.0 : 0.0;
  if (f == "sin") return std::sin(a[0]);
  if (f == "cos") return std::cos(a[0]);
  if (f == "tan") return std::tan(a[0]);
  if (f == "atan") return std::atan(a[0]);
  if (f == "atan2") return std::atan2(a[0], a[1]);
  if (f == "sinh") return std::sinh(a[0]);
  if (f == "cosh") return std::cosh(a[0]);
  return std::tanh(a[0]);  // the parser admits no other name
}

void Collect(const Node& n, Node::Kind kind, std::vector<std::string>& out) {
  const auto add = [&out](const std::string& s) {
    if (!s.empty() && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  };
  if (n.kind == kind) {
    add(n.text);
    if (kind == Node::Kind::kVoltage) add(n.text2);
  }
  for (const auto& a : n.args) Collect(*a, kind, out);
}

}  // namespace

CSpiceExpression::CSpiceExpression(std::string_view text) : m_root(CParser(text).Parse()) {}
CSpiceExpression::~CSpiceExpression() = default;
CSpiceExpression::CSpiceExpression(CSpiceExpression&&) noexcept = default;
CSpiceExpression& CSpiceExpression::operator=(CSpiceExpression&&) noexcept = default;

std::optional<double> CSpiceExpression::Evaluate(const SpiceExpressionContext& context) const {
  return Eval(*m_root, context);
}

std::vector<std::string> CSpiceExpression::Nodes() const {
  std::vector<std::string> out;
  Collect(*m_root, Node::Kind::kVoltage, out);
  return out;
}
std::vector<std::string> CSpiceExpression::Elements() const {
  std::vector<std::string> out;
  Collect(*m_root, Node::Kind::kCurrent, out);
  return out;
}
std::vector<std::string> CSpiceExpression::Names() const {
  std::vector<std::string> out;
  Collect(*m_root, Node::Kind::kName, out);
  return out;
}

// ---------------------------------------------------------------------------------------------

bool SplitAssignments(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
  std::size_t i = 0;
  const auto blank = [&] {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  };
  for (;;) {
    blank();
    if (i >= text.size()) return true;
    if (!IsNameStart(text[i])) return false;
    const std::size_t start = i;
    while (i < text.size() && (std::isalnum(static_cast<unsigned char>(text[i])) || text[i] == '_')) ++i;
    std::string name(text.substr(start, i - start));
    blank();
    if (i >= text.size() || text[i] != '=') return false;
    ++i;
    blank();
    const std::size_t vstart = i;
    int depth = 0;
    while (i < text.size() && (depth > 0 || !std::isspace(static_cast<unsigned char>(text[i])))) {
      if (text[i] == '{' || text[i] == '(') ++depth;
      if (text[i] == '}' || text[i] == ')') --depth;
      ++i;
    }
    if (i == vstart || depth != 0) return false;
    out.emplace_back(std::move(name), std::string(text.substr(vstart, i - vstart)));
  }
}

bool CSpiceParameters::AddLine(std::string_view assignments) {
  std::vector<std::pair<std::string, std::string>> pairs;
  if (!SplitAssignments(assignments, pairs)) return false;
  for (const auto& [name, value] : pairs) Set(name, value);
  return true;
}

void CSpiceParameters::Set(std::string_view name, std::string_view expression) {
  const std::string lower = SpiceLower(name);
  const auto it = m_index.find(lower);
  if (it != m_index.end()) {
    m_entries[it->second].second = std::string(expression);
  } else {
    m_index[lower] = m_entries.size();
    m_entries.emplace_back(lower, std::string(expression));
  }
}

bool CSpiceParameters::Has(std::string_view name) const {
  return m_index.count(SpiceLower(name)) > 0;
}

std::optional<double> CSpiceParameters::Value(std::string_view name) const {
  std::vector<std::string> active;
  return ValueGuarded(SpiceLower(name), active);
}

std::optional<double> CSpiceParameters::ValueGuarded(const std::string& lower, std::vector<std::string>& active) const {
  const auto it = m_index.find(lower);
  if (it == m_index.end()) return std::nullopt;
  if (std::find(active.begin(), active.end(), lower) != active.end()) return std::nullopt;  // circular
  if (active.size() >= 100) return std::nullopt;  // a chain this long is no design's
  active.push_back(lower);
  std::optional<double> v;
  try {
    const CSpiceExpression e(m_entries[it->second].second);
    SpiceExpressionContext ctx;
    ctx.name = [&](std::string_view n) { return ValueGuarded(std::string(n), active); };
    v = e.Evaluate(ctx);
  } catch (const FileError&) {
    v = std::nullopt;
  }
  active.pop_back();
  return v;
}

std::optional<double> CSpiceParameters::Evaluate(std::string_view expression) const {
  try {
    const CSpiceExpression e(expression);
    SpiceExpressionContext ctx;
    ctx.name = [this](std::string_view n) { return Value(n); };
    return e.Evaluate(ctx);
  } catch (const FileError&) {
    return std::nullopt;
  }
}

std::string SpiceLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiLower(c);
  return out;
}

std::vector<std::string> SpiceTokens(std::string_view text) {
  std::vector<std::string> out;
  std::string current;
  int depth = 0;
  for (char c : text) {
    if (c == '(' || c == '{') ++depth;
    if (c == ')' || c == '}') depth = std::max(0, depth - 1);
    if (depth == 0 && std::isspace(static_cast<unsigned char>(c))) {
      if (!current.empty()) out.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) out.push_back(std::move(current));
  return out;
}

}  // namespace vek
