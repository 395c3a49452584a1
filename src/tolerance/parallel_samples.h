#pragma once

#include <atomic>
#include <cstddef>
#include <functional>

#include "model/symbols.h"

namespace vek {

// How a batch of design evaluations runs: on how many threads (0: one per core), with an optional
// progress report and Cancel.
struct BatchControl {
  unsigned threads = 0;
  // Called on the calling thread with the number of evaluations done so far, now and then and once
  // at the end. Must not block for long.
  std::function<void(std::size_t done, std::size_t total)> progress;
  // Set from any thread to stop the batch early; evaluations not begun are then skipped.
  const std::atomic<bool>* cancel = nullptr;
};

// Calls evaluate(i, work) once for every i in 0 .. count-1, spread over threads; each thread has a
// table of its own to work in. Which thread evaluates which i is left to the scheduler, so evaluate
// must write only to slots of its own i. Returns false when cancelled (some i were not evaluated).
bool RunParallel(std::size_t count, const BatchControl& control,
                 const std::function<void(std::size_t i, CSymbols& work)>& evaluate);

}  // namespace vek
