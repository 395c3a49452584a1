/*
 * Cross-checks small-signal transfer functions against ngspice, which is run as an external
 * program. A deck with a .control block is written to a private folder; it runs an AC sweep, turns
 * the probe into dB and degrees, and writes them to a text file. That file is then parsed into
 * AcPoints.
 */
#include "ngspice_ac.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "bode/work_folder.h"
#include "spice/program_start.h"

namespace vek {

namespace {

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Number(double v) {
  char buffer[40];
  // %.17g prints enough digits for each double to round-trip exactly into the deck.
  std::snprintf(buffer, sizeof buffer, "%.17g", v);
  return buffer;
}

}  // namespace

bool NgspiceAvailable() {
  // The static local runs the probe once per process; later calls reuse the cached result.
  static const bool available = [] {
    CWorkFolder folder("vek-ngspice-probe-", nullptr);
    const ProgramOutcome o = RunProgramWithOutputFile({"ngspice", "-v"}, true, folder.path() + "out");
    return o.started && o.exitCode == 0;
  }();
  return available;
}

std::vector<AcPoint> RunAcSweep(const std::string& circuit, const std::string& probe, double fStart, double fStop,
                                int pointsPerDecade) {
  CWorkFolder folder("vek-ac-", nullptr);
  const std::string deck = folder.path() + "network.cir";
  const std::string data = folder.path() + "response.txt";
  const std::string log = folder.path() + "ngspice.log";
  {
    std::ofstream out(deck, std::ios::binary);
    out << "* small-signal cross-check\n"
        << circuit << ".control\n"
        << "set wr_singlescale\nset wr_vecnames\n"
        << "ac dec " << pointsPerDecade << " " << Number(fStart) << " " << Number(fStop) << "\n"
        << "let h = " << probe << "\n"
        << "let gdb = db(h)\n"
        << "let pdeg = 180/pi*cph(h)\n"
        << "wrdata " << data << " gdb pdeg\n"
        << "quit\n.endc\n.end\n";
  }
  const ProgramOutcome o = RunProgramWithOutputFile({"ngspice", "-b", deck}, true, log);
  std::vector<AcPoint> points;
  std::istringstream rows(ReadAll(data));
  std::string header;
  // Skips the vector-name header; wr_singlescale keeps a single frequency column, so each row is
  // freq, gain, phase.
  std::getline(rows, header);
  AcPoint p;
  while (rows >> p.freq >> p.gainDb >> p.phaseDeg) points.push_back(p);
  if (!o.started || o.exitCode != 0 || points.empty()) {
    ADD_FAILURE() << "ngspice gave no AC data (exit " << o.exitCode << ")\n" << ReadAll(log) << "\n" << ReadAll(deck);
    points.clear();
  }
  return points;
}

double PhaseDifference(double a, double b) {
  // Example: a=170, b=-170 gives fmod(340)=340, above 180, so -20.
  double d = std::fmod(a - b, 360.0);
  if (d <= -180.0) d += 360.0;
  if (d > 180.0) d -= 360.0;
  return d;
}

}  // namespace vek
