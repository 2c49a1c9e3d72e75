// The font of the window's controls: one that shows the form's Japanese captions.
#include "window/win32/form_font.h"

#include <array>
#include <optional>
#include <vector>

#include "window/shown_words.h"
#include "window/win32/win32_text.h"

namespace trevik::window::win32 {

namespace {

constexpr int kPoints = 9;

std::wstring MessageFace() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // swallowed: without the system's metrics the candidates below still
  // decide; an empty face is skipped.
  if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) return {};
  return metrics.lfMessageFont.lfFaceName;
}

int CALLBACK NoteFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
  *reinterpret_cast<bool*>(found) = true;
  return 0;
}

// Asked first, because a face that is missing is replaced by another one
// without a word when a font is made.
bool FaceExists(const std::wstring& face) {
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return false;
  LOGFONTW wanted{};
  wanted.lfCharSet = DEFAULT_CHARSET;
  face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
  bool found = false;
  ::EnumFontFamiliesExW(screen, &wanted, NoteFound, reinterpret_cast<LPARAM>(&found), 0);
  ::ReleaseDC(nullptr, screen);
  return found;
}

} // namespace

bool FontCovers(HFONT font, std::string_view text) {
  const std::wstring wide = ToWide(text);
  if (wide.empty()) return true;
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) return false;
  HGDIOBJ old = ::SelectObject(screen, font);
  std::vector<WORD> glyphs(wide.size());
  const DWORD got = ::GetGlyphIndicesW(screen, wide.c_str(), static_cast<int>(wide.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  if (got == GDI_ERROR) return false;
  for (WORD glyph : glyphs)
    if (glyph == 0xFFFF) return false;
  return true;
}

namespace {

// Where the ink of `character` lies in `dc`'s font: the mean column of the
// set pixels in the top and in the bottom third of its one-bit picture, as
// fractions of the picture's width. Nothing when the face cannot draw it.
struct InkSpread {
  double top = 0;
  double bottom = 0;
};
std::optional<InkSpread> Ink(HDC dc, wchar_t character) {
  const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
  GLYPHMETRICS metrics{};
  const DWORD size = ::GetGlyphOutlineW(dc, character, GGO_BITMAP, &metrics, 0, nullptr, &identity);
  if (size == GDI_ERROR || size == 0) return std::nullopt;
  std::vector<unsigned char> bits(size);
  if (::GetGlyphOutlineW(dc, character, GGO_BITMAP, &metrics, size, bits.data(), &identity) == GDI_ERROR)
    return std::nullopt;
  const int width = static_cast<int>(metrics.gmBlackBoxX);
  const int height = static_cast<int>(metrics.gmBlackBoxY);
  const int stride = ((width + 31) / 32) * 4;  // rows padded to 32 bits, top row first
  if (width < 2 || height < 3 || static_cast<std::size_t>(stride * height) > bits.size()) return std::nullopt;
  const auto meanColumn = [&](int fromRow, int toRow) {
    double sum = 0;
    int count = 0;
    for (int y = fromRow; y < toRow; ++y)
      for (int x = 0; x < width; ++x)
        if (bits[static_cast<std::size_t>(y * stride + x / 8)] & (0x80 >> (x % 8))) {
          sum += x;
          ++count;
        }
    return count ? sum / count / (width - 1) : 0.5;
  };
  return InkSpread{meanColumn(0, height / 3), meanColumn(height - height / 3, height)};
}

bool SuitsPaths(const std::wstring& face, const std::string& words) {
  if (!FaceExists(face)) return false;
  HFONT font = CreateFormFont(face, 96);
  if (font == nullptr) return false;
  const bool suits = FontCovers(font, words) && DrawsBackslash(font);
  ::DeleteObject(font);
  return suits;
}

} // namespace

bool LeansLikeABackslash(HFONT font, wchar_t character) {
  const wchar_t text[2] = {character, 0};
  if (!FontCovers(font, FromWide(text))) return false;
  LOGFONTW large{};
  if (::GetObjectW(font, sizeof(large), &large) == 0) return false;
  // Large enough that a stroke is several pixels of the picture.
  large.lfHeight = -64;
  large.lfWidth = 0;
  HFONT measured = ::CreateFontIndirectW(&large);
  if (measured == nullptr) return false;
  HDC screen = ::GetDC(nullptr);
  if (screen == nullptr) {
    ::DeleteObject(measured);
    return false;
  }
  HGDIOBJ old = ::SelectObject(screen, measured);
  const std::optional<InkSpread> ink = Ink(screen, character);
  ::SelectObject(screen, old);
  ::ReleaseDC(nullptr, screen);
  ::DeleteObject(measured);
  // A backslash runs from the top left to the bottom right; the yen sign
  // that Japanese faces draw for U+005C (a glyph of its own there, not the
  // one of U+00A5) stands upright, its top and its stem both centred.
  return ink && ink->bottom - ink->top > 0.4;
}

bool DrawsBackslash(HFONT font) { return LeansLikeABackslash(font, L'\\'); }

FaceChoice ChoosePathFace(const std::wstring& windowFace) {
  const std::string words = AllShownWords();
  if (SuitsPaths(windowFace, words)) return {windowFace, true};
  for (const wchar_t* face : {L"Yu Gothic UI", L"Yu Gothic", L"Noto Sans CJK JP", L"Source Han Sans JP",
                              L"IPAPGothic", L"IPAGothic", L"Microsoft YaHei UI", L"VL PGothic"})
    if (SuitsPaths(face, words)) return {face, true};
  return {windowFace, false};
}

FaceChoice ChooseFace() {
  const std::string words = AllShownWords();
  const std::wstring message = MessageFace();
  std::vector<std::wstring> candidates;
  if (!message.empty()) candidates.push_back(message);
  for (const wchar_t* face : {L"MS UI Gothic", L"Meiryo UI", L"Yu Gothic UI", L"MS PGothic", L"IPAPGothic",
                              L"IPAGothic", L"Noto Sans CJK JP", L"VL PGothic"})
    candidates.emplace_back(face);
  for (const std::wstring& face : candidates) {
    if (!FaceExists(face)) continue;
    HFONT font = CreateFormFont(face, 96);
    if (font == nullptr) continue;
    const bool covers = FontCovers(font, words);
    ::DeleteObject(font);
    if (covers) return {face, true};
  }
  return {message.empty() ? std::wstring(L"MS UI Gothic") : message, false};
}

HFONT CreateFormFont(const std::wstring& face, int dpi, bool bold) {
  LOGFONTW font{};
  font.lfHeight = -::MulDiv(kPoints, dpi, 72);
  font.lfWeight = bold ? FW_BOLD : FW_NORMAL;
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfQuality = DEFAULT_QUALITY;
  face.copy(font.lfFaceName, LF_FACESIZE - 1);
  return ::CreateFontIndirectW(&font);
}

} // namespace trevik::window::win32
