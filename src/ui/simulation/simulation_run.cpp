#include "ui/simulation/simulation_run.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "model/symbols.h"
#include "spice/ngspice_runner.h"
#include "spice/spice_runner.h"

namespace vek {

namespace {

constexpr int kFullRange = 3;

}  // namespace

CSimulationRun::CSimulationRun(CSymbols& symbols, SpiceLoopResponse& response, SimulationRequest request,
                               SimulationSink sink)
    : m_symbols(symbols), m_response(response), m_request(std::move(request)), m_sink(std::move(sink)) {}

void CSimulationRun::Abandon() {
  m_abandoned = true;
}

void CSimulationRun::WithDocument(const std::function<void()>& work) {
  std::exception_ptr failure;
  // This object lives on the user-interface thread, so the call runs there. If the object is
  // deleted before the call runs, the call is dropped and the wait ends.
  QMetaObject::invokeMethod(
      this,
      [this, &work, &failure] {
        if (m_abandoned) return;
        try {
          work();
        } catch (...) {
          failure = std::current_exception();
        }
      },
      Qt::BlockingQueuedConnection);
  if (failure) std::rethrow_exception(failure);
}

void CSimulationRun::OnInterfaceThread(std::function<void()> work) {
  QMetaObject::invokeMethod(
      this,
      [this, work = std::move(work)] {
        if (!m_abandoned) work();
      },
      Qt::QueuedConnection);
}

void CSimulationRun::run() {
  try {
    Job();
  } catch (const std::exception& e) {
    const std::string what = e.what();
    OnInterfaceThread([this, what] {
      m_sink.appendError("The simulation stopped: " + what);
      m_sink.show();
    });
  } catch (...) {
    OnInterfaceThread([this] {
      m_sink.appendError("The simulation stopped.");
      m_sink.show();
    });
  }
  emit SimComplete();
}

void CSimulationRun::Job() {
  const int range = m_request.range;
  if (range >= 0 && range <= 2) {
    SimulationPoint point;
    WithDocument([&] { point = SimulationPointOf(m_symbols, range); });
    const std::string heading = SimulationHeading(range);
    OnInterfaceThread([this, heading] { m_sink.appendMarkup(heading); });
    Simulate(range, false, point);
    OnInterfaceThread([this] { m_sink.show(); });
    return;
  }
  if (range != kFullRange) return;

  // The full range: maximum, nominal and minimum input voltage, each without LTspice's window, so
  // the three run one after the other without the user.
  OnInterfaceThread([this] { m_sink.clear(); });
  for (const int r : {2, 1, 0}) {
    if (m_abandoned) return;
    SimulationPoint point;
    WithDocument([&] {
      m_symbols.simRange.SetCalculatedEnum(r);
      point = SimulationPointOf(m_symbols, r);
    });
    const std::string heading = FullRangeHeading(r, point);
    OnInterfaceThread([this, heading] { m_sink.appendMarkup(heading); });
    Simulate(r, true, point);
    // A full-range run can take hours: each part is shown as soon as it is there.
    OnInterfaceThread([this] {
      m_sink.appendMarkup(" ");
      m_sink.show();
    });
  }
  WithDocument([&] { m_symbols.simRange.SetCalculatedEnum(kFullRange); });
  OnInterfaceThread([this] { m_sink.show(); });
}

void CSimulationRun::Simulate(int range, bool batch, const SimulationPoint& point) {
  if (m_abandoned) return;
  // The schematic and the comparison are for the range being simulated, even if the user picks
  // another range (or the design pins simRange) while the simulator runs.
  const auto access = [this, range](const std::function<void()>& work) {
    WithDocument([&] {
      CSymbol& simRange = m_symbols.simRange;
      const int shown = simRange.enumValue;
      simRange.enumValue = range;
      try {
        work();
      } catch (...) {
        simRange.enumValue = shown;
        throw;
      }
      simRange.enumValue = shown;
    });
  };

  std::vector<std::string> lines;
  std::vector<std::string> warnings;
  SpiceRunResult result;
  if (m_request.simulator == SpiceSimulator::kNgspice) {
    // ngspice has no window of its own: every run is a batch run.
    NgspiceRunner runner(m_response);
    if (!m_request.ngspiceProgram.empty()) runner.executable = m_request.ngspiceProgram;
    runner.documentAccess = access;
    // Each ngspice run's start and end are shown as they happen: a loop-gain run takes a minute.
    runner.progress = [this](const NgspiceProgress& p) {
      const std::string line = DescribeNgspiceProgress(p);
      OnInterfaceThread([this, line] {
        m_sink.appendPlain(line);
        m_sink.show();
      });
    };
    result = runner.RunSpiceBatch(m_request.closedLoop, m_request.frequencyResponse, m_symbols, lines,
                                  point.supplyVoltage, point.dutyCycle);
    for (const std::string& w : runner.warnings)
      if (std::find(warnings.begin(), warnings.end(), w) == warnings.end()) warnings.push_back(w);
  } else {
    SpiceRunner runner(m_response);
    runner.executable = m_request.ltspiceProgram;
    runner.documentAccess = access;
    result = batch ? runner.RunSpiceBatch(m_request.closedLoop, m_request.frequencyResponse, m_symbols, lines,
                                          point.supplyVoltage, point.dutyCycle)
                   : runner.RunSpiceInteractive(m_request.closedLoop, m_request.frequencyResponse, m_symbols, lines,
                                                point.supplyVoltage, point.dutyCycle);
  }
  if (result.loopReplaced) m_loopReplaced = true;

  OnInterfaceThread([this, lines = std::move(lines), warnings = std::move(warnings), error = result.error] {
    for (const std::string& line : lines) m_sink.appendMarkup(line);
    for (const std::string& w : warnings) m_sink.appendPlain(w);
    // Nothing else would tell the user why a run produced no comparison: there is no shell here
    // that reports a program it could not start.
    if (!error.empty()) m_sink.appendError(error);
  });
}

}  // namespace vek
