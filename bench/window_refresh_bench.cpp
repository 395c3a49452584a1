// One keystroke in the output-voltage field of the whole main window: the control commits the
// text, the design is recalculated and every view (input pages, review pages, message pane, status
// bar) refreshes before the key handler returns. This is what the engineer feels while typing.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>

#include "model/vek_doc.h"
#include "ui/controls/edit_double.h"
#include "ui/doc/doc_signals.h"
#include "ui/frame/main_frame.h"
#include "ui/input/vek_view_user.h"

namespace {

void BM_WindowRefreshAfterKeystroke(benchmark::State& state) {
  vek::CVekDoc doc;
  vek::CDocSignals signals_(doc);
  doc.NewDocument();
  vek::CMainFrame frame(signals_);
  frame.resize(1306, 856);
  frame.show();
  QApplication::processEvents();
  auto* vout = frame.inputView()->findChild<vek::CEditDouble*>(QStringLiteral("Vout"));
  if (vout == nullptr) {
    state.SkipWithError("no output-voltage field");
    return;
  }
  vout->setFocus();
  // Alternating 3.3 and 3.4 keeps every keystroke a real change of the design.
  bool high = false;
  for (auto _ : state) {
    vout->selectAll();
    QTest::keyClicks(vout, high ? QStringLiteral("4") : QStringLiteral("3"));
    high = !high;
  }
  // The design really followed the keystrokes (3 or 4 volts at the end).
  state.counters["Vout"] = doc.symbols().Vout.value;
}
BENCHMARK(BM_WindowRefreshAfterKeystroke)->Unit(benchmark::kMillisecond);

}  // namespace
