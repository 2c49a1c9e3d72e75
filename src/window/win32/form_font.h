// The font of the window's controls: one that shows the form's Japanese captions.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace trevik::window::win32 {

/// The face chosen for the window and whether it holds every character of
/// the captions.
struct FaceChoice {
  std::wstring face;
  /// False when no face of the system was found that holds them all; the
  /// system's message font is then taken, whose font linking may still
  /// show them.
  bool coversCaptions = false;
};

/// Chooses the face for the controls: the system's message font when it
/// holds every character of the form's captions and the program's words,
/// else the first that does of the faces Japanese Windows ships ("MS UI
/// Gothic", "Meiryo UI", "Yu Gothic UI", "MS PGothic") and those a Linux
/// system under Wine offers (IPA, Noto CJK, VL Gothic).
FaceChoice ChooseFace();

/// Chooses the face for what shows paths (the text boxes, Drive1, Dir1, the
/// status line and the message boxes): `windowFace` when it holds every word
/// of the program and draws the separator "\" as a backslash, else the first
/// face that does of those known to ("Yu Gothic UI", "Yu Gothic", Noto CJK,
/// Source Han, IPA, "Microsoft YaHei UI"), else `windowFace` with
/// coversCaptions false. Japanese Windows' own UI faces draw U+005C as "¥".
FaceChoice ChoosePathFace(const std::wstring& windowFace);

/// True when `font` draws U+005C as a backslash, judged by its picture: the
/// ink of its top third lies well left of that of its bottom third, where a
/// yen sign stands upright. False when the face has no glyph for it.
bool DrawsBackslash(HFONT font);

/// The measure of DrawsBackslash() for any `character` of `font`.
bool LeansLikeABackslash(HFONT font, wchar_t character);

/// True when the face of `font` has a glyph of its own for every character
/// of `text` (UTF-8).
bool FontCovers(HFONT font, std::string_view text);

/// The font of the controls at `dpi`: `face` at 9 points (12 pixels at 96
/// DPI), bold when asked. The caller owns it (DeleteObject). Null when the
/// system can make no font at all.
HFONT CreateFormFont(const std::wstring& face, int dpi, bool bold = false);

} // namespace trevik::window::win32
