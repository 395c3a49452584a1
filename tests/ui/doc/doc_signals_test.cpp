// The adapter must deliver the document's refreshes synchronously: a control's change handler relies
// on every view being refreshed before it returns.
#include <QSignalSpy>
#include <QTest>

#include "model/symbols.h"
#include "ui/doc/doc_signals.h"

using namespace vek;

class DocSignalsTest : public QObject {
  Q_OBJECT
 private slots:
  void ChangeIsSignalledBeforeTheCallReturns() {
    CVekDoc doc;
    doc.NewDocument();
    CDocSignals signals_(doc);
    QSignalSpy updated(&signals_, &CDocSignals::Updated);
    int ordinal = doc.symbols().Vout.ordinal;
    doc.RecalculateAfterChange(ordinal);
    QVERIFY(!updated.isEmpty());
    QCOMPARE(updated.last().at(0).toInt(), ordinal);
  }

  void ListenerIsRemovedWithTheAdapter() {
    CVekDoc doc;
    { CDocSignals signals_(doc); }
    doc.RecalculateAfterChange(-1);  // must not reach the destroyed adapter
    QVERIFY(true);
  }
};

QTEST_GUILESS_MAIN(DocSignalsTest)
#include "doc_signals_test.moc"
