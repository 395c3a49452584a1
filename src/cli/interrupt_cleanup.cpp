#include "cli/interrupt_cleanup.h"

#include <signal.h>
#include <unistd.h>

#include <thread>

#include "model/temporaries.h"

namespace vek::cli {

void RemoveTemporariesOnInterrupt() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, sig);
  if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
  std::thread([set] {
    int sig = 0;
    while (sigwait(&set, &sig) != 0) {
    }
    RemoveRegisteredTemporaries();
    // The exit status a shell expects of a program ended by this signal.
    _exit(128 + sig);
  }).detach();
}

}  // namespace vek::cli
