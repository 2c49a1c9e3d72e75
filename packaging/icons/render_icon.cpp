// Renders the window's XPM drawing as the PNG icons of the hicolor theme, one per size, or as one Windows icon file.
//
// Usage: render_icon DRAWING.xpm OUT_DIR NAME SIZE...
//        render_icon --ico DRAWING.xpm OUT.ico SIZE...
// The first form writes OUT_DIR/<S>x<S>/apps/NAME.png for each size S; the
// second writes OUT.ico holding every size as a 32-bit image (256 and more as
// PNG, as Explorer expects them). Exits 1 with a message naming the file when
// the drawing cannot be read or a file cannot be written.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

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

std::optional<int> SizeOf(const char* text) {
  char* end = nullptr;
  const long size = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || size < 1 || size > 1024) return std::nullopt;
  return static_cast<int>(size);
}

void Put(QByteArray& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// One image of an icon file: a bottom-up 32-bit DIB with its AND mask (set
// where the drawing is transparent, for systems that ignore the alpha).
QByteArray IconBitmap(const QImage& image) {
  const int size = image.width();
  const int maskStride = ((size + 31) / 32) * 4;
  QByteArray out;
  Put(out, 40, 4);
  Put(out, static_cast<std::uint32_t>(size), 4);
  Put(out, static_cast<std::uint32_t>(2 * size), 4);  // colour and mask together
  Put(out, 1, 2);
  Put(out, 32, 2);
  Put(out, 0, 4);
  Put(out, static_cast<std::uint32_t>(size * size * 4 + maskStride * size), 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (int y = size - 1; y >= 0; --y) {
    for (int x = 0; x < size; ++x) Put(out, image.pixel(x, y), 4);  // ARGB, little-endian: B G R A
  }
  for (int y = size - 1; y >= 0; --y) {
    std::vector<unsigned char> row(static_cast<std::size_t>(maskStride), 0);
    for (int x = 0; x < size; ++x)
      if (qAlpha(image.pixel(x, y)) == 0) row[static_cast<std::size_t>(x / 8)] |= static_cast<unsigned char>(0x80 >> (x % 8));
    out.append(reinterpret_cast<const char*>(row.data()), maskStride);
  }
  return out;
}

int WriteIco(const QImage& drawing, const QString& path, const std::vector<int>& sizes) {
  std::vector<QByteArray> images;
  for (int size : sizes) {
    const QImage image = Render(drawing, size).convertToFormat(QImage::Format_ARGB32);
    if (size < 256) {
      images.push_back(IconBitmap(image));
      continue;
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG", 9)) return Fail("cannot make the PNG image of size " + std::to_string(size));
    images.push_back(png);
  }
  QByteArray out;
  Put(out, 0, 2);
  Put(out, 1, 2);  // an icon, not a cursor
  Put(out, static_cast<std::uint32_t>(sizes.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * sizes.size());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    const std::uint32_t side = sizes[i] >= 256 ? 0 : static_cast<std::uint32_t>(sizes[i]);  // 0 stands for 256
    Put(out, side, 1);
    Put(out, side, 1);
    Put(out, 0, 1);  // no palette
    Put(out, 0, 1);
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, static_cast<std::uint32_t>(images[i].size()), 4);
    Put(out, offset, 4);
    offset += static_cast<std::uint32_t>(images[i].size());
  }
  for (const QByteArray& image : images) out.append(image);
  // Written under another name first, so that a build cut short leaves no
  // half icon that looks finished.
  const QString partial = path + ".partial";
  QFile file(partial);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(out) != out.size() || !file.flush())
    return Fail("cannot write " + partial.toStdString());
  file.close();
  QFile::remove(path);
  if (!QFile::rename(partial, path)) return Fail("cannot rename " + partial.toStdString() + " to " + path.toStdString());
  return EXIT_SUCCESS;
}

std::optional<QImage> ReadDrawing(const char* path, std::string& error) {
  QImage drawing;
  if (!drawing.load(QString::fromLocal8Bit(path), "XPM")) {
    error = std::string("cannot read the drawing ") + path;
    return std::nullopt;
  }
  if (drawing.width() != drawing.height()) {
    error = std::string("the drawing is not square: ") + path;
    return std::nullopt;
  }
  return drawing.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

int main(int argc, char** argv) {
  const bool ico = argc > 1 && std::strcmp(argv[1], "--ico") == 0;
  const char* drawingArgument = ico ? argv[2] : argv[1];
  if (argc < 5)
    return Fail("usage: render_icon DRAWING.xpm OUT_DIR NAME SIZE... | render_icon --ico DRAWING.xpm OUT.ico SIZE...");
  std::string error;
  const std::optional<QImage> drawing = ReadDrawing(drawingArgument, error);
  if (!drawing) return Fail(error);
  std::vector<int> sizes;
  for (int i = 4; i < argc; ++i) {
    const std::optional<int> size = SizeOf(argv[i]);
    if (!size || (ico && *size > 256)) return Fail(std::string("not a size: ") + argv[i]);
    sizes.push_back(*size);
  }
  if (ico) return WriteIco(*drawing, QString::fromLocal8Bit(argv[3]), sizes);

  const QString outDir = QString::fromLocal8Bit(argv[2]);
  const QString name = QString::fromLocal8Bit(argv[3]);
  for (int size : sizes) {
    const QString dimension = QString::number(size) + "x" + QString::number(size);
    const QString path = outDir + "/" + dimension + "/apps/" + name + ".png";
    if (!QDir().mkpath(outDir + "/" + dimension + "/apps")) return Fail("cannot make the folder for " + path.toStdString());
    if (!Render(*drawing, size).save(path, "PNG", 9)) return Fail("cannot write " + path.toStdString());
  }
  return EXIT_SUCCESS;
}
