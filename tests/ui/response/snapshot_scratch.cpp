/*
 * Renders the response page at the size given by the first two arguments (1000 by 800 when absent)
 * and saves screenshots of it. With a third argument it first changes the topology, fills memory 2
 * with a made-up sweep, ticks the compensator box and refreshes. It then captures the page again
 * with the cursor halfway across the phase plot, and renders the gain plot alone at 600 by 300,
 * saving two enlarged crops from its corners.
 */
#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QCheckBox>
#include <cmath>
#include "ui/doc/doc_signals.h"
#include "ui/graph/mfc_ctrl_graph.h"
#include "ui/response/tab_tab_review_graph.h"
using namespace vek;
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  CVekDoc doc;
  CDocSignals sig(doc);
  CTabTabReviewGraph page(sig);
  int w = argc > 1 ? atoi(argv[1]) : 1000, h = argc > 2 ? atoi(argv[2]) : 800;
  page.resize(w, h);
  page.Refresh(kHintFirstRefresh);
  if (argc > 3) {
    CSymbols& s = doc.symbols();
    s.top.SetByUser(7);
    doc.RecalculateAfterChange(s.top.ordinal);
    CBodeData& b = doc.bodeData();
    for (int i = 0; i < 200; ++i) {
      // Sixty points per decade from 100 Hz: point 60 is 1 kHz, where the gain is 30 dB, falling
      // 20 dB per decade; point 199 lies near 207 kHz.
      double f = 100 * std::pow(10, i / 60.0);
      b.gainFreq[2].push_back(f); b.phaseFreq[2].push_back(f);
      b.gain[2].push_back(30 - 20 * std::log10(f / 1000));
      b.phase[2].push_back(-0.5 - i * 0.02);
    }
    b.memoryName[2] = "2 Loop measurement";
    b.dataLoaded = true; doc.measurementLoaded = true; s.DisplayBode = 1;
    s.measurement_disp.SetCalculatedEnum(2);
    page.findChild<QCheckBox*>("compBox")->click();
    page.Refresh(-1);
  }
  page.grab().save("/tmp/graph_page.png");
  CMfcCtrlGraph* p = page.phasePlot();
  p->notifyX = p->plotRect.left + p->plotRect.width / 2;
  page.OnGraphMouseMove(p);
  page.grab().save("/tmp/graph_page_cursor.png");
  QImage img = page.gainPlot()->RenderToBitmap(QSize(600, 300));
  img.save("/tmp/graph_gain_600.png");
  img.copy(0, 0, 200, 130).scaled(600, 390, Qt::IgnoreAspectRatio, Qt::FastTransformation).save("/tmp/crop1.png");
  img.copy(380, 170, 220, 130).scaled(660, 390, Qt::IgnoreAspectRatio, Qt::FastTransformation).save("/tmp/crop2.png");
  return 0;
}
