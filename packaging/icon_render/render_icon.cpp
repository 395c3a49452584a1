// Renders the application icon's SVG into the PNG sizes of the hicolor theme, so the PNGs are made
// from the one drawing at build time instead of being kept as copies that could fall behind it.
//   vek-render-icon ICON.svg OUTDIR SIZE...   writes OUTDIR/SIZExSIZE.png
#include <cstdio>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: vek-render-icon ICON.svg OUTDIR SIZE...\n");
    return 1;
  }
  // Drawing needs no screen; the offscreen platform keeps the build free of a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
  if (!renderer.isValid()) {
    std::fprintf(stderr, "vek-render-icon: cannot read %s\n", argv[1]);
    return 2;
  }
  const QDir out(QString::fromLocal8Bit(argv[2]));
  for (int i = 3; i < argc; ++i) {
    bool ok = false;
    const int size = QString::fromLocal8Bit(argv[i]).toInt(&ok);
    if (!ok || size < 8 || size > 1024) {
      std::fprintf(stderr, "vek-render-icon: bad size %s\n", argv[i]);
      return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    painter.end();
    const QString path = out.filePath(QStringLiteral("%1x%1.png").arg(size));
    if (!image.save(path, "PNG")) {
      std::fprintf(stderr, "vek-render-icon: cannot write %s\n", qPrintable(path));
      return 2;
    }
  }
  return 0;
}
