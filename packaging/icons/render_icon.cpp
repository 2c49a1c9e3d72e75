// Renders the window's XPM drawing as the PNG icons of the hicolor theme, one per size.
//
// Usage: render_icon DRAWING.xpm OUT_DIR NAME SIZE...
// Writes OUT_DIR/<S>x<S>/apps/NAME.png for each size S; exits 1 with a message
// naming the file when the drawing cannot be read or a PNG cannot be written.
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// The drawing is pixel art on a small grid: whole multiples keep every pixel
// a sharp square, and other sizes are reduced from the next multiple up so
// that edges soften by at most one pixel of the result.
QImage Render(const QImage& drawing, int size) {
  const int side = drawing.width();
  if (size % side == 0) return drawing.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  const int factor = (size + side - 1) / side;
  const QImage sharp = drawing.scaled(side * factor, side * factor, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return sharp.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "render_icon: %s\n", message.c_str());
  return EXIT_FAILURE;
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Fail("usage: render_icon DRAWING.xpm OUT_DIR NAME SIZE...");
  const QString drawingPath = QString::fromLocal8Bit(argv[1]);
  const QString outDir = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  QImage drawing;
  if (!drawing.load(drawingPath, "XPM")) return Fail(std::string("cannot read the drawing ") + argv[1]);
  if (drawing.width() != drawing.height()) return Fail(std::string("the drawing is not square: ") + argv[1]);
  drawing = drawing.convertToFormat(QImage::Format_ARGB32);
  for (int i = 4; i < argc; ++i) {
    char* end = nullptr;
    const long size = std::strtol(argv[i], &end, 10);
    if (end == argv[i] || *end != '\0' || size < 1 || size > 1024) return Fail(std::string("not a size: ") + argv[i]);
    const QString dimension = QString::number(size) + "x" + QString::number(size);
    const QString path = outDir + "/" + dimension + "/apps/" + name + ".png";
    if (!QDir().mkpath(outDir + "/" + dimension + "/apps")) return Fail("cannot make the folder for " + path.toStdString());
    if (!Render(drawing, static_cast<int>(size)).save(path, "PNG", 9)) return Fail("cannot write " + path.toStdString());
  }
  return EXIT_SUCCESS;
}
