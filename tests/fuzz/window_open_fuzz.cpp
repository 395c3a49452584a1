// libFuzzer target for the window's File Open: every input is written to a file and opened into the
// main window on the offscreen platform, which refreshes every page and view with whatever values the
// file held. Whatever the bytes, the open must end (true, or false with a reason) without a crash, a
// sanitizer report or a hang, the refresh must not recalculate (a page that recalculates from its
// refresh can loop until the stack overflows), and a failed open leaves the new design's values.

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <QApplication>

#include "model/vek_doc.h"
#include "ui/doc/doc_signals.h"
#include "ui/frame/main_frame.h"

namespace {

namespace fs = std::filesystem;

void Check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// The application and one window for the whole run, heap-held like the scratch folder: the exit
// handlers run after the destructors of statics.
struct Window {
  Window() : signals_(doc), frame(signals_) {}
  vek::CVekDoc doc;
  vek::CDocSignals signals_;
  vek::CMainFrame frame;
};

Window& TheWindow() {
  static Window* const window = [] {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "vek-fuzz-window";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    auto* w = new Window;
    w->frame.resize(1306, 856);
    w->frame.show();
    QApplication::processEvents();
    return w;
  }();
  return *window;
}

const std::string& InputPath() {
  static const std::string* const path = [] {
    std::string pattern = (fs::temp_directory_path() / "vek-fuzz-window-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    auto* kept = new std::string(pattern + "/input.vek");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(fs::path(InputPath()).parent_path(), ec);
    });
    return kept;
  }();
  return *path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Window& w = TheWindow();
  const std::string& path = InputPath();
  {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    if (std::fclose(f) != 0) std::abort();
  }
  QString error;
  QStringList repairs;
  const bool ok = w.frame.OpenDesign(QString::fromStdString(path), &error, &repairs);
  Check(ok || !error.isEmpty(), "a failed open without a reason");
  // After the open every view has been refreshed; another refresh of everything must not recalculate.
  const auto before = w.doc.symbols().calculationCounter;
  w.doc.UpdateAllViews(vek::kHintAll);
  QApplication::processEvents();
  Check(w.doc.symbols().calculationCounter == before, "a refresh recalculated");
  // What was opened obeys the entry rule: every enumeration holds one of its members.
  const vek::CSymbols& s = w.doc.symbols();
  for (int i = vek::kFirstEnumOrdinal; i < vek::CSymbols::size(); ++i)
    Check(std::isfinite(s[i].value) && s[i].value == s[i].enumValue, "an enumeration outside its members");
  return 0;
}
