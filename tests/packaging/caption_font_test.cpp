// The fonts the package depends on draw every character the window shows: no caption is a row of boxes.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QRawFont>
#include <QString>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "support/command.h"
#include "window/shown_words.h"

namespace trevik {
namespace {

// The alternatives of the package's font dependency, as debian/control names them.
std::vector<std::string> FontPackages() {
  std::vector<std::string> packages;
  std::istringstream in(TREVIK_CAPTION_FONTS);
  for (std::string word; in >> word;)
    if (word != "|") packages.push_back(word);
  return packages;
}

// The font files an installed package holds; nothing when it is not installed.
std::vector<std::string> FontFilesOf(const std::string& package) {
  const test::CommandResult listed = test::RunCommand({"dpkg-query", "-L", package});
  std::vector<std::string> files;
  if (listed.status != 0) return files;
  std::istringstream in(listed.out);
  for (std::string line; std::getline(in, line);)
    for (const char* suffix : {".ttf", ".otf", ".ttc"})
      if (line.size() > 4 && line.compare(line.size() - 4, 4, suffix) == 0) files.push_back(line);
  return files;
}

// The characters of `font` has no glyph for, of those the window shows.
QString Missing(const QRawFont& font) {
  QString missing;
  for (char32_t c : QString::fromStdString(window::AllShownWords()).toUcs4())
    if (c >= 0x20 && !font.supportsCharacter(c) && !missing.contains(QString::fromUcs4(&c, 1)))
      missing += QString::fromUcs4(&c, 1);
  return missing;
}

TEST(CaptionFont, EveryFontOfThePackagesDependencyDrawsEveryCharacterTheWindowShows) {
  // Qt loads a font file through the platform's font database (FreeType).
  // Made and ended here: ended by exit, after Qt's own statics, it crashes.
  int argc = 1;
  char name[] = "caption_font_test";
  char* argv[] = {name, nullptr};
  std::unique_ptr<QGuiApplication> app;
  if (QCoreApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);

  const std::vector<std::string> packages = FontPackages();
  ASSERT_FALSE(packages.empty());
  std::string notInstalled;
  for (const std::string& package : packages) {
    SCOPED_TRACE(package);
    const std::vector<std::string> files = FontFilesOf(package);
    if (files.empty()) {
      notInstalled += " " + package;
      continue;
    }
    for (const std::string& file : files) {
      SCOPED_TRACE(file);
      const QRawFont font(QString::fromStdString(file), 12);
      ASSERT_TRUE(font.isValid());
      EXPECT_EQ(Missing(font).toStdString(), "");
    }
  }
  // The first alternative is what apt installs, and the build depends on it.
  ASSERT_EQ(notInstalled.find(" " + packages.front()), std::string::npos) << "not installed:" << notInstalled;
  if (!notInstalled.empty()) GTEST_SKIP() << "checked what is installed; not installed, so not checked:" << notInstalled;
}

} // namespace
} // namespace trevik
