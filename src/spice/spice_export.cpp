#include "spice/spice_export.h"

#include "model/enumerations.h"
#include "model/file_replace.h"
#include "model/number_text.h"
#include "model/shown_text.h"
#include "model/symbols.h"
#include "spice/fragment_library.h"
#include "spice/spice_start_state.h"
#include "spice/text_pattern.h"

namespace vek {

namespace {

constexpr int kNone = kNoSpiceFragment;

// The longest line the export writes; longer lines are cut.
constexpr std::size_t kMaxLineBytes = 2047;

int PowerStageFragment(int top, int rt) {
  const auto byRectifier = [rt](int centreTapped, int fullWave) {
    return rt == 1 ? centreTapped : rt == 2 ? fullWave : kNone;
  };
  switch (top) {
    case kBuck:
      return 234;
    case kForward:
      return 235;
    case kTwoSwitchForward:
      return 236;
    case kHalfBridge:
      return byRectifier(237, 238);
    case kFullBridge:
      return byRectifier(239, 240);
    case kPushPull:
      return byRectifier(241, 242);
    case kFlybackDcm:
    case kFlybackCcm:
      return 243;
    case kBoostCcm:
    case kBoostDcm:
      return 1382;
    case kInvertingBuckBoost:
      return 1383;
    case kSepic:
      return 1385;
    default:
      return kNone;
  }
}

bool TwoDrives(int top) {
  return top == kHalfBridge || top == kFullBridge || top == kPushPull;
}

int ModulatorFragment(bool openLoop, int top, int ctrl) {
  if (top < kBuck || top > kSepic) return kNone;
  if (openLoop) return TwoDrives(top) ? 287 : 286;
  if (ctrl == kVoltageMode) return TwoDrives(top) ? 262 : 263;
  if (ctrl == kPeakCurrentMode) return TwoDrives(top) ? 257 : 269;
  return kNone;
}

int DirectiveFragment(bool frequencyResponse, int top) {
  if (frequencyResponse) return 264;
  switch (top) {
    case kBuck:
      return 285;
    case kForward:
      return 279;
    case kTwoSwitchForward:
      return 284;
    case kHalfBridge:
      return 280;
    case kFullBridge:
      return 282;
    case kPushPull:
      return 281;
    case kFlybackDcm:
    case kFlybackCcm:
      return 283;
    case kBoostCcm:
    case kBoostDcm:
      return 1381;
    case kInvertingBuckBoost:
      return 1384;
    case kSepic:
      return 1386;
    default:
      return 258;
  }
}

// A fragment by compensator type: Type III or Type II, else none.
int ByType(int type, int type3, int type2) {
  return type == kTypeIII ? type3 : type == kTypeII ? type2 : kNone;
}

void ChooseController(bool frequencyResponse, const CSymbols& s, SpiceFragmentChoice& c) {
  const bool f = frequencyResponse;
  const int type = s.type.enumValue;
  const int isolated = s.isolated.enumValue;
  const bool analog = s.ad.enumValue == kAnalog;

  if (!analog && (isolated == kNonIsolated || isolated == kIsolated)) {
    c.controller = ByType(type, f ? 292 : 289, f ? 293 : 294);
    if (c.controller == kNone) return;
    c.supportFiles = {290, 291};
    // The directive block keeps its model-library include for every isolated design.
    if (isolated == kIsolated) c.supportFiles.push_back(273);
    return;
  }
  if (isolated == kNonIsolated) {
    const int ot = s.ot.enumValue;
    if (ot == 0) c.controller = ByType(type, f ? 265 : 259, f ? 266 : 260);
    if (ot == 1) c.controller = ByType(type, f ? 1394 : 1392, f ? 1393 : 1391);
    return;
  }
  if (isolated != kIsolated) return;

  const bool noZener = s.Vz.value == 0.0 && s.Rz.value == 0.0;
  c.controller = noZener ? ByType(type, f ? 303 : 301, f ? 304 : 302) : ByType(type, f ? 267 : 256, f ? 268 : 261);
  if (c.controller == kNone) return;
  switch (s.erroramptype.enumValue) {
    case 0:
      c.errorAmplifier = "TLV431";
      c.supportFiles = {270, 271};
      break;
    case 1:
      c.errorAmplifier = "TL431";
      c.supportFiles = {252, 253};
      break;
    case 2:
      c.errorAmplifier = "LMV431";
      c.supportFiles = {272, 273};
      break;
    default:
      break;  // a user-defined reference: the name stays and no model is written
  }
}

// The LTspice scale suffix of a display scale. Percent values are written as percent numbers.
bool ScaleSuffix(double scale, const char*& suffix) {
  struct Row {
    double scale;
    const char* suffix;
  };
  static constexpr Row kRows[] = {{1e-12, "p"}, {1e-9, "n"},   {1e-6, "u"},  {0.001, "m"},
                                  {1.0, ""},    {1000.0, "k"}, {1e6, "Meg"}, {0.01, ""}};
  for (const Row& r : kRows) {
    if (r.scale == scale) {
      suffix = r.suffix;
      return true;
    }
  }
  return false;
}

// The value, display scale and suffix of a parameter name; false when the name is neither a computed
// name nor a symbol.
bool ParameterValue(const std::string& name, const CSymbols& s, double supplyVoltage, double dutyCycle, bool openLoop,
                    double& value, double& scale, const char*& suffix) {
  const double fs = s.Fs.value;
  // An open-loop run starts at the steady state (spice_start_state.h): it needs only as many
  // periods as the output filter takes to settle what is left, then the ten it measures. A loop
  // still winds its compensator up from zero and keeps the full length.
  const int settling = openLoop ? SpiceSettlingPeriods(s, dutyCycle) : SpiceFullRunPeriods(s) - 10;
  const double tstart = settling / fs;
  const double tsim = tstart + 10.0 / fs;
  suffix = "";
  if (name == "R0") {
    value = s.Vout.value / s.Io.value;
    scale = 1.0;
  } else if (name == "Tsim") {
    value = tsim;
    scale = 0.001;
    suffix = "m";
  } else if (name == "Tstart") {
    value = tstart;
    scale = 0.001;
    suffix = "m";
  } else if (name == "Tstep") {
    value = 1.0 / (fs * 5000.0);
    scale = 1e-9;
    suffix = "n";
  } else if (name == "Dswitch") {
    value = dutyCycle;
    scale = 0.01;
  } else if (name == "Vs") {
    value = supplyVoltage;
    scale = 1.0;
  } else if (name == "IL0start" || name == "ILPstart" || name == "ILSstart") {
    // A loop starts with its compensator at zero, far from the steady state whatever the power
    // stage starts with: its runs keep the start they settle from over the full length (the
    // output inductor at the output current, the others at zero).
    SpiceStartState start;
    if (openLoop)
      start = SpiceStartStateOf(s, supplyVoltage, dutyCycle);
    else
      start.outputInductor = s.Io.value;
    value = name == "IL0start"   ? start.outputInductor
            : name == "ILPstart" ? start.primaryInductor
                                 : start.secondaryInductor;
    scale = 1.0;
  } else {
    // "vin" and "dswitch" stand for the quantity of the simulated input-voltage range.
    std::string lookup = name;
    const int range = s.simRange.enumValue;
    if (range >= 0 && range <= 2) {
      static const char* const kVin[] = {"Vin_min", "Vin", "Vin_max"};
      static const char* const kDswitch[] = {"Dswitch_max", "Dswitch", "Dswitch_min"};
      if (name == "vin") lookup = kVin[range];
      if (name == "dswitch") lookup = kDswitch[range];
    }
    const int ordinal = s.FindByName(lookup);
    if (ordinal < 0) return false;
    const CSymbol& symbol = s[ordinal];
    value = symbol.value;
    scale = symbol.scale;
    // Every display scale has its suffix; should one not, the value goes out in base units rather
    // than scaled without the suffix that would say so.
    if (!ScaleSuffix(scale, suffix)) {
      scale = 1.0;
      suffix = "";
    }
  }
  return true;
}

const CTextPattern& ParameterLinePattern() {
  static const CTextPattern pattern("TEXT {-?\\d+} {-?\\d+}.+Param.+Vekarg{[^=]*}=");
  return pattern;
}

// Calls emit for each line of a fragment as it is written: cut at each line feed, each piece keeping
// its carriage return; the text after the last line feed is the last piece (empty when the fragment
// ends with a line feed), and an absent fragment is one empty piece.
template <typename Emit>
void ForEachPiece(std::string_view text, Emit&& emit) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t lf = text.find('\n', start);
    emit(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
}

void AppendLine(std::string& out, std::string_view piece) {
  out.append(piece.substr(0, kMaxLineBytes));
  out += '\n';
}

void AppendFragment(std::string& out, int number) {
  ForEachPiece(SpiceFragment(number), [&](std::string_view p) { AppendLine(out, p); });
}

// The first occurrence of what in line replaced by with.
std::string ReplaceFirst(std::string line, std::string_view what, std::string_view with) {
  const std::size_t at = line.find(what);
  if (at != std::string::npos) line.replace(at, what.size(), with);
  return line;
}

std::string SchematicText(bool closedLoop, bool frequencyResponse, const CSymbols& s, const SpiceFragmentChoice& c,
                          double supplyVoltage, double dutyCycle) {
  std::string out;
  AppendFragment(out, c.powerStage);
  ForEachPiece(SpiceFragment(c.controller), [&](std::string_view piece) {
    std::string line(piece);
    line = ReplaceFirst(std::move(line), "TL431", c.errorAmplifier);
    line = ReplaceFirst(std::move(line), "CNY17-3", c.optocoupler);
    AppendLine(out, line);
  });
  AppendFragment(out, c.modulator);
  const bool openLoop = !closedLoop && !frequencyResponse;
  const bool dropInclude = s.isolated.enumValue == kNonIsolated || openLoop;
  ForEachPiece(SpiceFragment(c.directives), [&](std::string_view piece) {
    if (dropInclude && piece.find("INCLUDE isolated.lib") != std::string_view::npos) return;
    AppendLine(out, RewriteSpiceParameterLine(piece, s, supplyVoltage, dutyCycle, openLoop));
  });
  return out;
}

std::string SupportFilePath(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder + (folder.back() == '/' ? "" : "/") + std::string(name);
}

}  // namespace

SpiceFragmentChoice ChooseSpiceFragments(bool closedLoop, bool frequencyResponse, const CSymbols& s) {
  SpiceFragmentChoice c;
  const int top = s.top.enumValue;
  const bool openLoop = !closedLoop && !frequencyResponse;
  c.powerStage = PowerStageFragment(top, s.rt.enumValue);
  if (openLoop) {
    c.controller = 288;
  } else {
    ChooseController(frequencyResponse, s, c);
  }
  const int isotype = s.isotype.enumValue;
  if (isotype == 6) c.optocoupler = "USER-DEFINED-OPTO";
  c.modulator = ModulatorFragment(openLoop, top, s.ctrl.enumValue);
  c.directives = DirectiveFragment(frequencyResponse, top);
  return c;
}

std::string_view SpiceSupportFileName(int fragment) {
  switch (fragment) {
    case 252:
      return "TL431.asy";
    case 270:
      return "TLV431.asy";
    case 272:
      return "LMV431.asy";
    case 253:
    case 271:
    case 273:
      return "isolated.lib";
    case 290:
      return "ZOH.asy";
    case 291:
      return "ZOH.asc";
    default:
      return {};
  }
}

std::string RewriteSpiceParameterLine(std::string_view line, const CSymbols& symbols, double supplyVoltage,
                                      double dutyCycle, bool openLoop) {
  const bool hasCr = !line.empty() && line.back() == '\r';
  const CTextPattern::Match m = ParameterLinePattern().Search(line);
  if (!m || !m.Has(0) || !m.Has(1) || !m.Has(2)) return std::string(line);
  const std::string name(m.Group(2));
  double value = 0.0;
  double scale = 1.0;
  const char* suffix = "";
  if (!ParameterValue(name, symbols, supplyVoltage, dutyCycle, openLoop, value, scale, suffix))
    return std::string(line);
  const std::string x(m.Group(0));
  const std::string y(m.Group(1));
  std::string rewritten =
      CFormat("TEXT %s %s Left 2 !.Param Vekarg%s=%1.16f%s", x.c_str(), y.c_str(), name.c_str(), value / scale, suffix);
  // The block's lines end in CR LF and the rewritten line keeps that end.
  if (hasCr) rewritten += '\r';
  return rewritten;
}

bool WriteSpiceSchematic(bool closedLoop, bool frequencyResponse, const CSymbols& symbols,
                         const std::string& schematicPath, const std::string& supportFolder, double supplyVoltage,
                         double dutyCycle, std::string* error) {
  const SpiceFragmentChoice choice = ChooseSpiceFragments(closedLoop, frequencyResponse, symbols);
  std::string firstFailure;
  const auto failed = [&](const std::string& path, const std::error_code& ec) {
    if (firstFailure.empty()) firstFailure = "Cannot write " + ShownPath(path) + ": " + ec.message();
  };
  for (int number : choice.supportFiles) {
    std::string text;
    AppendFragment(text, number);
    // The other files are still written, but the export has failed: LTspice would miss this one.
    const std::string path = SupportFilePath(supportFolder, SpiceSupportFileName(number));
    if (const std::error_code ec = ReplaceFileContents(path, text)) failed(path, ec);
  }
  const std::string text = SchematicText(closedLoop, frequencyResponse, symbols, choice, supplyVoltage, dutyCycle);
  if (const std::error_code ec = ReplaceFileContents(schematicPath, text)) failed(schematicPath, ec);
  if (firstFailure.empty()) return true;
  if (error) *error = firstFailure;
  return false;
}

}  // namespace vek
