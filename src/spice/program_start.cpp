#include "spice/program_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace vek {

namespace {

// outputPath null: the program's standard output goes where this program's diagnostics go.
ProgramOutcome Run(const std::vector<std::string>& argv, bool searchPath, const std::string* outputPath) {
  ProgramOutcome outcome;
  if (argv.empty() || argv[0].empty()) {
    outcome.error = "no program given";
    return outcome;
  }
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);

  // Nothing to read, and whatever it prints goes either to its own file or where this program's
  // diagnostics go, so that this program's own output (a JSON document, say) stays clean.
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (outputPath != nullptr) {
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath->c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                       0600);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  } else {
    ::posix_spawn_file_actions_adddup2(&actions, STDERR_FILENO, STDOUT_FILENO);
  }
  // The started program gets no blocked signals and the default handling of the interrupting ones,
  // whatever this program does with them (vek-cli takes them in a thread of its own to clean up).
  posix_spawnattr_t attributes;
  ::posix_spawnattr_init(&attributes);
  sigset_t none;
  sigset_t interrupting;
  sigemptyset(&none);
  sigemptyset(&interrupting);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupting, sig);
  ::posix_spawnattr_setsigmask(&attributes, &none);
  ::posix_spawnattr_setsigdefault(&attributes, &interrupting);
  ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = 0;
  const int rc = searchPath ? ::posix_spawnp(&pid, args[0], &actions, &attributes, args.data(), environ)
                            : ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  ::posix_spawnattr_destroy(&attributes);
  if (rc != 0) {
    outcome.error = std::strerror(rc);
    return outcome;
  }
  outcome.started = true;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) {
      // Someone else reaped the child (a SIGCHLD handler set to ignore): it has ended all the same.
      outcome.exitCode = -1;
      return outcome;
    }
  }
  if (WIFEXITED(status)) {
    outcome.exitCode = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    outcome.exitCode = 128 + WTERMSIG(status);
  }
  return outcome;
}

}  // namespace

ProgramOutcome RunProgramAndWait(const std::vector<std::string>& argv, bool searchPath) {
  return Run(argv, searchPath, nullptr);
}

ProgramOutcome RunProgramWithOutputFile(const std::vector<std::string>& argv, bool searchPath,
                                        const std::string& outputPath) {
  return Run(argv, searchPath, &outputPath);
}

}  // namespace vek
