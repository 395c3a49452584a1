#pragma once

#include <atomic>
#include <functional>
#include <string>

#include <QThread>

#include "ui/simulation/simulation_texts.h"

namespace vek {

class CSymbols;
struct SpiceLoopResponse;

enum class SpiceSimulator { kLtspice, kNgspice };

// What a simulation run does, fixed when the user starts it.
struct SimulationRequest {
  bool closedLoop = false;
  bool frequencyResponse = false;
  int range = 0;  // simRange when the run starts: 0, 1, 2 one input voltage, 3 all three
  SpiceSimulator simulator = SpiceSimulator::kLtspice;
  std::string ltspiceProgram;  // the accepted LTspice program; empty when none has been accepted
  std::string ngspiceProgram;  // empty: ngspice from PATH
};

// Where a run's text goes: run on the user-interface thread, in the order the run sends them.
struct SimulationSink {
  std::function<void(const std::string& markup)> appendMarkup;  // one line of markup
  std::function<void(const std::string& text)> appendPlain;     // one line shown as it is written
  std::function<void(const std::string& text)> appendError;     // one line shown as a failure
  std::function<void()> clear;
  std::function<void()> show;
};

// One simulation on its own thread, so that the user interface stays live while the simulator runs
// (an interactive LTspice run lasts until the user closes LTspice).
//
// The design belongs to the user-interface thread. Everything the run does to it (writing the
// schematic from it, switching simRange, and the parse, which changes calc and reruns the stress
// stage before putting calc back) is handed to that thread and the run waits until it is done, so it
// never overlaps a recalculation the user starts, and a refresh never sees calc half restored.
//
// The object lives on the user-interface thread; its owner deletes it after SimComplete, or, if the
// owner goes away first, calls Abandon and leaves the deletion to the thread's end.
class CSimulationRun : public QThread {
  Q_OBJECT
 public:
  CSimulationRun(CSymbols& symbols, SpiceLoopResponse& response, SimulationRequest request, SimulationSink sink);

  // From now on the run touches neither the design nor the sink; it ends with the simulator it is
  // waiting for. User-interface thread only.
  void Abandon();

  // Whether a frequency-response run replaced the document's simulated loop response (read after
  // SimComplete).
  bool loopReplaced() const { return m_loopReplaced; }

 signals:
  // "SIM_COMPLETE": emitted from the run's thread when the job is done; connect it queued.
  void SimComplete();

 protected:
  void run() override;

 private:
  void Job();
  // One simulation at one input voltage; batch: without LTspice's window.
  void Simulate(int range, bool batch, const SimulationPoint& point);
  // Runs work on the user-interface thread and waits for it. An exception it throws comes back here.
  void WithDocument(const std::function<void()>& work);
  // Queues work for the user-interface thread.
  void OnInterfaceThread(std::function<void()> work);

  CSymbols& m_symbols;
  SpiceLoopResponse& m_response;
  const SimulationRequest m_request;
  SimulationSink m_sink;
  std::atomic<bool> m_abandoned{false};
  std::atomic<bool> m_loopReplaced{false};
};

}  // namespace vek
