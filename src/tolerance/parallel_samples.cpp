/*
 * Runs count independent evaluations across worker threads that claim indices from a shared atomic
 * counter. The calling thread works as one of them and is the only one that reports progress. Each
 * thread keeps one symbol table for every index it claims. Cancel is polled before each claim, so
 * evaluations already begun still finish.
 */
#include "tolerance/parallel_samples.h"

#include <algorithm>
#include <thread>
#include <vector>

namespace vek {

bool RunParallel(std::size_t count, const BatchControl& control,
                 const std::function<void(std::size_t i, CSymbols& work)>& evaluate) {
  unsigned threads = control.threads != 0 ? control.threads : std::max(1u, std::thread::hardware_concurrency());
  // No more threads than evaluations, and at least one: 3 evaluations on eight cores give 3
  // threads, and 0 evaluations give 1 thread, which returns at once.
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::atomic<bool> stopped{false};
  const auto cancelled = [&control, &stopped] {
    if (control.cancel && control.cancel->load(std::memory_order_relaxed)) stopped.store(true);
    return stopped.load(std::memory_order_relaxed);
  };
  const auto work = [&](bool reporter) {
    CSymbols table;
    for (;;) {
      if (cancelled()) return;
      const std::size_t i = next.fetch_add(1, std::memory_order_relaxed);
      if (i >= count) return;
      evaluate(i, table);
      const std::size_t d = done.fetch_add(1, std::memory_order_relaxed) + 1;
      if (reporter && control.progress) control.progress(d, count);
    }
  };
  std::vector<std::jthread> helpers;
  helpers.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) helpers.emplace_back([&work] { work(false); });
  work(true);
  for (std::jthread& h : helpers) h.join();
  if (control.progress) control.progress(done.load(), count);
  return !stopped.load();
}

}  // namespace vek
