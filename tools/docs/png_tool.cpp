// Cuts and scales the program's screenshots for the user guide (this machine has no image tools):
//
//   png_tool IN.png OUT.png [--crop X,Y,W,H] [--width N]
//
// --crop keeps the rectangle (in pixels of IN); --width scales the result down (never up) to N
// pixels wide, smoothly, keeping the aspect ratio. The output is a 256-colour PNG with the strongest
// compression: window pictures are mostly flat colours, so this keeps them at a third of their size
// without visible loss. Built and run by tools/docs/screenshots.sh.
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QStringList>

#include <cstdio>

static int Fail(const char* message) {
  std::fprintf(stderr, "png_tool: %s\n", message);
  return 1;
}

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 3) return Fail("usage: png_tool IN.png OUT.png [--crop X,Y,W,H] [--width N]");
  QImage image(args[1]);
  if (image.isNull()) return Fail("cannot read the input picture");
  for (qsizetype i = 3; i < args.size(); i += 2) {
    if (i + 1 >= args.size()) return Fail("an option needs a value");
    const QString& option = args[i];
    const QString& value = args[i + 1];
    if (option == QLatin1String("--crop")) {
      const QStringList p = value.split(u',');
      bool ok[4] = {};
      if (p.size() != 4) return Fail("--crop needs X,Y,W,H");
      const QRect r(p[0].toInt(&ok[0]), p[1].toInt(&ok[1]), p[2].toInt(&ok[2]), p[3].toInt(&ok[3]));
      if (!(ok[0] && ok[1] && ok[2] && ok[3]) || r.isEmpty() || !image.rect().contains(r))
        return Fail("--crop rectangle is not inside the picture");
      image = image.copy(r);
    } else if (option == QLatin1String("--width")) {
      bool ok = false;
      const int width = value.toInt(&ok);
      if (!ok || width <= 0) return Fail("--width needs a positive number");
      if (image.width() > width) image = image.scaledToWidth(width, Qt::SmoothTransformation);
    } else {
      return Fail("unknown option");
    }
  }
  image = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither | Qt::PreferDither);
  QImageWriter writer(args[2], "png");
  writer.setQuality(0);  // for PNG: the strongest compression
  if (!writer.write(image)) return Fail("cannot write the output picture");
  return 0;
}
