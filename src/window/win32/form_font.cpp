// The font of the window's controls: one that shows the form's Japanese captions.
#include "window/win32/form_font.h"

#include <array>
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
