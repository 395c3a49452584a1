// A stand-in for LTspice in the tests: takes the command lines the runner gives LTspice and leaves the
// files LTspice would leave, so that a whole run (export, start, wait, parse, clean-up) happens for
// real without the simulator.
//
//   fake_ltspice -Run FILE.asc        writes FILE.log (the prepared log)
//   fake_ltspice -netlist FILE.asc    writes FILE.net
//   fake_ltspice -b FILE.net          writes FILE.log (the prepared log), only when FILE.net exists
//
// Started as "fake_ltspice PROGRAM.exe OPTION Z:\...\FILE" it plays Wine running LTspice: it takes
// the Windows path back to this system's path.
//
// Environment: VEK_FAKE_LTSPICE_LOG names the file copied as the log (byte for byte, so its encoding
// is the test's choice); VEK_FAKE_LTSPICE_RECORD names a file to which every start appends one line
// describing what it saw, for the test to check; VEK_FAKE_LTSPICE_HOLD names a file the stand-in
// waits for (at most a minute) before it does anything, after creating that name + ".started": a
// test can interrupt the program that started it in the middle of a run.
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteAll(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

std::string FromWinePath(const std::string& w) {
  if (w.size() < 2 || (w[0] != 'Z' && w[0] != 'z') || w[1] != ':') return {};
  std::string p = w.substr(2);
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

bool EndsWithExe(const std::string& s) {
  return s.size() >= 4 && (s.substr(s.size() - 4) == ".exe" || s.substr(s.size() - 4) == ".EXE");
}

}  // namespace

int main(int argc, char** argv) {
  bool wine = false;
  std::string exe;
  int first = 1;
  if (argc >= 2 && EndsWithExe(argv[1])) {
    wine = true;
    exe = argv[1];
    first = 2;
  }
  if (argc != first + 2) return 2;
  const std::string option = argv[first];
  std::string file = argv[first + 1];
  if (wine) file = FromWinePath(file);
  if (file.empty()) return 2;
  const fs::path path(file);

  std::error_code ec;
  const bool exists = fs::is_regular_file(path, ec);
  struct stat folder {};
  const int folderMode =
      ::stat(path.parent_path().c_str(), &folder) == 0 ? static_cast<int>(folder.st_mode & 0777) : -1;
  std::set<std::string> names;  // sorted, so the record does not depend on the listing order
  for (const auto& e : fs::directory_iterator(path.parent_path(), ec)) names.insert(e.path().filename().string());

  if (const char* record = std::getenv("VEK_FAKE_LTSPICE_RECORD")) {
    std::string line = "wine=" + std::to_string(wine ? 1 : 0) + " exe=" + exe + " option=" + option + " file=" + file +
                       " exists=" + std::to_string(exists ? 1 : 0) + " folder_mode=" + std::to_string(folderMode) +
                       " files=";
    for (const std::string& n : names) line += n + ",";
    std::FILE* f = std::fopen(record, "a");
    if (!f) return 5;
    std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
  }

  if (const char* hold = std::getenv("VEK_FAKE_LTSPICE_HOLD")) {
    WriteAll(std::string(hold) + ".started", "");
    for (int i = 0; i < 6000 && !fs::exists(hold, ec); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  // LTspice under Wine chatters on its standard output; the runner must keep that out of the
  // output of the program that started it.
  std::printf("stand-in LTspice %s %s\n", option.c_str(), file.c_str());
  std::fflush(stdout);

  if (!exists) return 3;
  fs::path log = path;
  log.replace_extension(".log");
  if (option == "-netlist") {
    fs::path net = path;
    net.replace_extension(".net");
    return WriteAll(net, "* " + file + "\n" + ReadAll(path)) ? 0 : 4;
  }
  if (option != "-Run" && option != "-b") return 2;
  const char* prepared = std::getenv("VEK_FAKE_LTSPICE_LOG");
  if (!prepared) return 4;
  return WriteAll(log, ReadAll(prepared)) ? 0 : 4;
}
