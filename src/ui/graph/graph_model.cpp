#include "ui/graph/graph_model.h"

#include <algorithm>
#include <cmath>

#include "model/number_text.h"

namespace vek {

namespace {

// A chart with absurd limits (a user axis of 1e300 with a step of 1) must not stall the drawing.
constexpr int kMaxTicksPerAxis = 5000;

// Pixels beyond any screen; keeps the truncation to int defined for inf and huge values.
constexpr double kPixelLimit = 1.0e7;

void WidenRange(GraphAxis& axis, double v) {
  if (!axis.autoRange) return;
  if (axis.firstPoint) {
    axis.min = v;
    axis.max = v;
    axis.firstPoint = false;
  } else {
    if (v <= axis.min) axis.min = v;
    if (v >= axis.max) axis.max = v;
  }
  axis.majorStep = (axis.max - axis.min) / 5;
  axis.minorStep = axis.majorStep / 5;
}

void ResetRange(GraphAxis& axis) {
  if (!axis.autoRange) return;
  axis.firstPoint = true;
  axis.min = 0.0;
  axis.max = 0.0;
  axis.majorStep = 0.0;
  axis.minorStep = 0.0;
}

}  // namespace

ColourRef MajorGridColour(ColourRef gridColour) {
  const auto darker = [](int c) { return static_cast<int>(c * 0.85); };
  return Rgb(darker(RedOf(gridColour)), darker(GreenOf(gridColour)), darker(BlueOf(gridColour)));
}

CGraphModel::CGraphModel() {
  xTitle.fontHeight = 20;
  yTitle.fontHeight = 20;
  yTitle.escapement = -900;
  title.fontHeight = 40;
  xLabels.fontHeight = 12;
  xLabels.escapement = -900;
  yLabels.fontHeight = 12;
}

void CGraphModel::AddSeries(int id, ColourRef colour, int style) {
  GraphSeries s;
  s.id = id;
  s.colour = colour;
  s.style = style;
  series.push_back(std::move(s));
}

void CGraphModel::RemoveSeries(int id) {
  for (auto it = series.rbegin(); it != series.rend(); ++it) {
    if (it->id == id) {
      series.erase(std::next(it).base());
      break;
    }
  }
  RecomputeRanges();
}

void CGraphModel::SetSeriesVisible(int visible, int id) {
  if (GraphSeries* s = FindSeries(id)) s->visible = visible != 0;
}

bool CGraphModel::AddPoint(double x, double y, int id) {
  GraphSeries* s = FindSeries(id);
  if (s == nullptr || std::isnan(x) || std::isnan(y)) return false;
  s->points.push_back({x, y});
  WidenRange(xAxis, x);
  WidenRange(yAxis, y);
  return true;
}

void CGraphModel::RecomputeRanges() {
  ResetRange(xAxis);
  ResetRange(yAxis);
  if (!xAxis.autoRange && !yAxis.autoRange) return;
  for (const GraphSeries& s : series) {
    for (const GraphPoint& p : s.points) {
      WidenRange(xAxis, p.x);
      WidenRange(yAxis, p.y);
    }
  }
}

GraphSeries* CGraphModel::FindSeries(int id) {
  for (auto it = series.rbegin(); it != series.rend(); ++it) {
    if (it->id == id) return &*it;
  }
  return nullptr;
}

const GraphSeries* CGraphModel::FindSeries(int id) const {
  return const_cast<CGraphModel*>(this)->FindSeries(id);
}

std::string CGraphModel::FormatAxisNumber(double v) {
  // inf and NaN would never leave the normalisation loops below.
  if (!std::isfinite(v)) return CFormat("%g", v);
  double m = v;
  int e = 0;
  if (v != 0) {
    while (std::fabs(m) >= 1) {
      m /= 10;
      ++e;
    }
    while (std::fabs(m) < 0.1) {
      m *= 10;
      --e;
    }
  }
  // Shift the mantissa until the exponent is a multiple of three (an SI prefix), spending one of the
  // three decimals per digit moved in front of the point.
  int p = 3;
  if (m != 0) {
    do {
      if (p > 0) --p;
      --e;
      m *= 10;
    } while (e % 3 != 0);
  }
  std::string text = CFormat("%.*f", p, m);
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  static const char* const kPrefixes[] = {"y", "z", "a", "f", "p", "n", "\u00b5", "m", "",
                                          "K", "M", "G", "T", "P", "E", "Z",      "Y"};
  const int index = e / 3 + 8;
  if (index >= 0 && index < static_cast<int>(std::size(kPrefixes))) {
    text += kPrefixes[index];
  } else {
    // Beyond yotta and yocto: still a readable number rather than a wrong prefix.
    text += CFormat("e%d", e);
  }
  return text;
}

int AxisPixel(const GraphAxis& axis, double value) {
  const double position = ((axis.logScale ? std::log10(value) : value) - axis.origin) * axis.scale;
  if (std::isnan(position)) return 0;
  return static_cast<int>(std::clamp(position, -kPixelLimit, kPixelLimit));
}

void VisitTicks(const GraphAxis& axis, const TickVisitor& visit) {
  if (!std::isfinite(axis.min) || !std::isfinite(axis.max)) return;
  int count = 0;
  if (axis.logScale) {
    // No decade exists for a limit at or below zero.
    if (!(axis.min > 0) || !(axis.max > 0)) return;
    const double top = std::log10(axis.max);
    for (int c = static_cast<int>(std::trunc(std::log10(axis.min))); c <= top; ++c) {
      const double d = std::pow(10.0, c);
      if (axis.min <= d && d <= axis.max) visit(d, AxisPixel(axis, d), true);
      for (int i = 2; i <= 9; ++i) {
        const double f = i * d;
        if (axis.min <= f && f <= axis.max) visit(f, AxisPixel(axis, f), false);
      }
    }
    return;
  }
  if (axis.majorStep == 0) return;
  // A negative or non-finite step would never reach max.
  if (!(axis.majorStep > 0) || !std::isfinite(axis.majorStep)) return;
  for (double a = axis.min; a <= axis.max && count < kMaxTicksPerAxis; a += axis.majorStep) {
    visit(a, AxisPixel(axis, a), true);
    ++count;
    if (axis.minorStep > 0) {
      for (int k = 1; count < kMaxTicksPerAxis; ++k) {
        const double f = a + k * axis.minorStep;
        if (!(f <= axis.max && f < a + axis.majorStep)) break;
        visit(f, AxisPixel(axis, f), false);
        ++count;
      }
    }
    if (a + axis.majorStep == a) break;  // the step is below the resolution of a
  }
}

}  // namespace vek
