// What the window program's own options ask for: its help or its version instead of a window.
#include "window/program_options.h"

#include "platform/separator.h"

namespace trevik::window {

// The count is checked before front(), which needs a non-empty vector: no argument, or two and
// more, open the window whatever they say. The words are compared exactly, so "--Help" counts as a
// folder.
ProgramAction ActionOf(const std::vector<std::string>& arguments) {
  if (arguments.size() != 1) return ProgramAction::Open;
  const std::string& only = arguments.front();
  if (only == "--help") return ProgramAction::Help;
  if (only == "--version") return ProgramAction::Version;
  // Where the separator is "/", "/?" is an absolute path that a folder can have, so there it falls
  // through to Open.
  if (platform::kFolderSeparator == '\\' && only == "/?") return ProgramAction::Help;
  return ProgramAction::Open;
}

std::optional<std::string> TextToPrint(const std::vector<std::string>& arguments,
                                       platform::MessageLanguage language) {
  switch (ActionOf(arguments)) {
  case ProgramAction::Help:
    return ProgramHelpText(language);
  case ProgramAction::Version:
    return ProgramVersionText();
  // Open leaves the switch for the nullopt below, which tells the caller that there is nothing to
  // print.
  case ProgramAction::Open:
    break;
  }
  return std::nullopt;
}

std::string ProgramHelpText(platform::MessageLanguage language) {
  const bool windows = platform::kFolderSeparator == '\\';
  // A std::string, not a literal, so that the + chains below compile; the escaped "\\" prints as
  // one backslash.
  const std::string folder = windows ? "FOLDER\\" : "FOLDER/";
  if (language == platform::MessageLanguage::Japanese) {
    return "使い方: trevik [" + folder + "]\n"
           "フォルダの下のファイルをリスト化して .lst、.txt、.htm（リンクのページ）に保存する\n"
           "ウィンドウを開きます。引数（前後の空白を除く）は、リスト化するフォルダの初期値です。\n"
           "\n"
           "  --help      このヘルプを表示する" + std::string(windows ? "（/? も）" : "") + "\n"
           "  --version   バージョンを表示する\n"
           "\n"
           "ウィンドウにはディスプレイが必要です。コマンドラインからは trevik-list を使います。\n";
  }
  // Every language but Japanese gets the English text.
  return "Usage: trevik [" + folder + "]\n"
         "Opens the window that lists the files under a folder and saves the list as .lst\n"
         "and .txt files and an .htm page of links. The arguments, without their outer\n"
         "blanks, are the folder the window starts with.\n"
         "\n"
         "  --help      show this help" + std::string(windows ? " (/? too)" : "") + "\n"
         "  --version   show the version\n"
         "\n"
         "The window needs a display; trevik-list makes the same lists from a shell.\n";
}

// TREVIK_VERSION has to be a string literal macro: the compiler joins the three adjacent literals,
// so a bare number would not compile.
std::string ProgramVersionText() { return "trevik " TREVIK_VERSION "\n"; }

std::string NoDisplayText(platform::MessageLanguage language) {
  // Each text is two literals joined into one line, with its only line feed at the end.
  if (language == platform::MessageLanguage::Japanese)
    return "trevik: ウィンドウを開くディスプレイがありません（DISPLAY、WAYLAND_DISPLAY）。"
           "trevik-list はディスプレイなしでリスト化します\n";
  return "trevik: no display to open the window on (DISPLAY, WAYLAND_DISPLAY); "
         "trevik-list lists without one\n";
}

} // namespace trevik::window
