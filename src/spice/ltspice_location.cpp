#include "spice/ltspice_location.h"

#include <pwd.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "model/ascii_text.h"

namespace vek {

namespace {

std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

std::string WinePrefix() {
  std::string prefix = Environment("WINEPREFIX");
  if (!prefix.empty()) return prefix;
  std::string home = Environment("HOME");
  if (home.empty()) {
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home + "/.wine";
}

// Wine names the Windows user after the login name.
std::string UserName() {
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_name) return pw->pw_name;
  return Environment("USER");
}

}  // namespace

std::vector<std::string> LtspicePathCandidates(const std::string& winePrefix, const std::string& userName) {
  const std::string driveC = winePrefix + "/drive_c/";
  // Two older releases, each looked for in both program-files folders; then the current release,
  // installed either for all users or for the user alone.
  const std::string programFolders[] = {driveC + "Program Files (x86)", driveC + "Program Files"};
  std::vector<std::string> candidates;
  for (const std::string& folder : programFolders) {
    candidates.push_back(folder + "/LTC/LTspiceXVII/XVIIx64.exe");
    candidates.push_back(folder + "/LTC/LTspiceIV/scad3.exe");
  }
  candidates.push_back(driveC + "Program Files/ADI/LTspice/LTspice.exe");
  candidates.push_back(driveC + "users/" + userName + "/AppData/Local/Programs/ADI/LTspice/LTspice.exe");
  return candidates;
}

std::vector<std::string> LtspicePathCandidates() {
  return LtspicePathCandidates(WinePrefix(), UserName());
}

std::string DefaultLtspicePath() {
  const std::vector<std::string> candidates = LtspicePathCandidates();
  for (const std::string& c : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(c, ec)) return c;
  }
  return candidates.back();
}

bool IsWindowsProgram(std::string_view path) {
  if (path.size() < 4) return false;
  std::string ext(path.substr(path.size() - 4));
  for (char& c : ext) c = AsciiLower(c);
  return ext == ".exe";
}

std::string WineFilePath(std::string_view absolutePath) {
  std::string out = "Z:";
  for (char c : absolutePath) out += c == '/' ? '\\' : c;
  return out;
}

}  // namespace vek
