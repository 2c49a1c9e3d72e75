// The command line's own messages, in English and in Japanese.
#include "cli/cli_messages.h"

#include <array>
#include <cstddef>

#include "platform/name_form.h"
#include "run/words.h"

namespace trevik::cli {

namespace {

// One message in both languages. The "{}" marks carry no numbers and are filled from left to
// right, so both texts of a row must take their arguments in the same order: ReplacedName has the
// code page first and the name second in English and in Japanese alike.
struct Row {
  // Read only by the compile-time check below; the lookups go by the row's place and never compare
  // it.
  Say what;
  // The whole sentence, since the English text has no lead.
  std::string_view english;
  // The whole sentence where the row has no lead, otherwise just what follows the lead. That is
  // why CannotOpen's begins with a space, which parts the lead from the path, and Completed's is
  // empty.
  std::string_view japanese;
  /// The window's own message that opens the Japanese text, so that both
  /// front ends say it in the same words.
  std::string_view japanese_lead = {};
};

// One row per message, in the order of Say, so that a row is found by its place.
constexpr std::array kRows = {
    Row{Say::UnknownOption, "unknown option '{}'", "不明なオプションです: '{}'"},
    Row{Say::NeedsValue, "option '{}' needs a value", "オプション '{}' には値が必要です"},
    Row{Say::TakesNoValue, "option '{}' takes no value", "オプション '{}' は値をとりません"},
    Row{Say::BadJobs, "option '--jobs' needs a whole number from 1 to {}, not '{}'",
        "オプション '--jobs' には 1 から {} までの整数が必要です: '{}'"},
    Row{Say::BadMaxDepth, "option '--max-depth' needs a whole number from 1 up, not '{}'",
        "オプション '--max-depth' には 1 以上の整数が必要です: '{}'"},
    Row{Say::MaxDepthZero,
        "option '--max-depth' counts as find does, 1 being TARGET's own entries: 0 would list nothing",
        "オプション '--max-depth' は find と同じく数えます（1 は TARGET 自身のエントリ）。0 では何もリストされません"},
    Row{Say::BadOutput, "option '-o' takes only '-', standard output, not '{}'; --base names the files",
        "オプション '-o' にとれるのは標準出力の '-' だけです: '{}'（ファイルは --base で指定します）"},
    Row{Say::NoTarget, "no folder to list was given", "リスト化するフォルダが指定されていません"},
    Row{Say::EmptyPattern, "a pattern is empty; '*' matches every name",
        "パターンが空です。すべての名前には '*' が一致します"},
    Row{Say::EmptyExclude, "an exclude is empty; it would leave out no name",
        "除外するパターンが空です。どの名前も除外しません"},
    Row{Say::ExcludeWithSeparator, "an exclude matches names, which never hold '{}', not paths: '{}'",
        "除外するパターンはパスではなく名前に一致します。名前は '{}' を含みません: '{}'"},
    Row{Say::TwoLineEnds, "'--null' and '--crlf' cannot both end the lines",
        "'--null' と '--crlf' は同時に指定できません"},
    Row{Say::LineEndWithoutStdout, "'--null' and '--crlf' are for the list on standard output: give '-o -' too",
        "'--null' と '--crlf' は標準出力のリストに使います。'-o -' も指定してください"},
    Row{Say::QuoteInPath,
        "{} '{}' holds a quotation mark, which no Windows name can (after a backslash, or doubled inside "
        "quotation marks, a mark is read as text); put the marks around the whole path only, as "
        "\"C:\\My Folder\\\" or \"C:\\My Folder\"",
        "{} '{}' に引用符が含まれていますが、Windows の名前には使えません（\\ の後の引用符と、引用符の中で"
        "二つ続く引用符は文字として読まれます）。\"C:\\My Folder\\\" や \"C:\\My Folder\" のように、"
        "パス全体だけを引用符で囲んでください"},
    Row{Say::SeeHelp, " (see trevik-list --help)", "（trevik-list --help を参照）"},
    Row{Say::FieldEmpty, "{} is empty", "{}が空です"},
    Row{Say::FieldNoFinalSeparator, "{} must end with {}: {}", "{}は {} で終わる必要があります: {}"},
    Row{Say::FieldFinalSeparator, "{} must not end with {}, it needs a file name: {}",
        "{}は {} で終わってはいけません。ファイル名が必要です: {}"},
    Row{Say::FieldNoFileName, "{} must end with a file name, not . or ..: {}",
        "{}は . や .. ではなくファイル名で終わる必要があります: {}"},
    Row{Say::FieldStream,
        "{} must not hold \":\" beyond the drive, which Windows reads as a stream of a file: {}",
        "{}にはドライブの後に「:」を含められません（Windows はファイルのストリームとして読みます）: {}"},
    Row{Say::FieldDeviceName,
        "{} names a device (CON, PRN, AUX, NUL, COM1, LPT1...), which Windows reads instead of a file: {}",
        "{}が装置の名前（CON、PRN、AUX、NUL、COM1、LPT1 など）を含み、Windows はファイルとして扱いません: {}"},
    Row{Say::FieldWrong, "{} is not right: {}", "{}が正しくありません: {}"},
    Row{Say::TheTarget, "the folder to list", "リスト化するフォルダ"},
    Row{Say::TheBasePath, "the base path", "保存先のパス"},
    Row{Say::CannotOpen, "cannot open {}: {}", " {}: {}", run::kMsgTargetUnopenable},
    Row{Say::CannotWrite, "cannot write {}: {}", " {}: {}", run::kMsgCannotSave},
    Row{Say::CannotWriteStdout, "cannot write to standard output: {}", "標準出力に書き込めません: {}"},
    Row{Say::CannotSortScratch,
        "cannot sort the list: the temporary folder {} cannot take its sorted runs or give them back: {}",
        " {}: {}", run::kMsgSortScratch},
    Row{Say::StdoutUnusable, "standard output is closed or not open for writing, so the list cannot go there: {}",
        "標準出力が閉じているか書き込み用に開かれていないため、リストを出力できません: {}"},
    Row{Say::CannotRead, "cannot read {}: {}", "フォルダを読めません: {}: {}"},
    Row{Say::NoCurrentFolder, "cannot make {} a full path, the current folder is unknown: {}",
        "カレントフォルダがわからないため {} を完全なパスにできません: {}"},
    Row{Say::OutOfMemoryListing, "out of memory while listing {}", " {} を検索中でした", run::kMsgOutOfMemory},
    Row{Say::OutOfMemorySorting, "out of memory while sorting the list", "リストをソート中でした",
        run::kMsgOutOfMemory},
    Row{Say::OutOfMemoryWritingAll, "out of memory while writing the lists", "リストを書き出し中でした",
        run::kMsgOutOfMemory},
    Row{Say::OutOfMemoryWriting, "out of memory while writing {}", " {} を作成中でした", run::kMsgOutOfMemory},
    Row{Say::OutOfMemoryStarting, "out of memory while starting", "開始できません", run::kMsgOutOfMemory},
    Row{Say::OutOfMemoryNaming, "out of memory while naming what the lists lack or split",
        "リストの欠けや改行を示せません", run::kMsgOutOfMemory},
    Row{Say::LineBreakName, "a line break in this name splits its line in the lists: {}",
        "この名前は改行を含み、リストで複数の行になります: {}"},
    Row{Say::LineBreakOne, "1 name holds a line break and reads as several lines of the lists",
        "改行を含み、リストで複数の行になる名前が 1 個あります"},
    Row{Say::LineBreakMany, "{} names hold a line break and read as several lines of the lists",
        "改行を含み、リストで複数の行になる名前が {} 個あります"},
    Row{Say::ReplacedName, "the code page {} cannot hold every character of this name, written with \"?\": {}",
        "コードページ {} にない文字を「?」にして書き出した名前: {}"},
    Row{Say::AndMore, "... and {} more", "ほか {} 個"},
    Row{Say::ReplacedOne, "1 name was written with \"?\" for characters that the code page {} cannot hold",
        "1 個の名前を、コードページ {} にない文字を「?」に置き換えて書き出しました"},
    Row{Say::ReplacedMany, "{} names were written with \"?\" for characters that the code page {} cannot hold",
        "{} 個の名前を、コードページ {} にない文字を「?」に置き換えて書き出しました"},
    Row{Say::ListWentTo, "the list went to {}, not to standard output; '-o -' writes it there",
        "リストは {} に保存しました（標準出力ではありません）。標準出力へは '-o -' で出力します"},
    Row{Say::DotFolderOne, "; 1 folder whose name begins with \".\" was not entered (-H enters it)",
        "名前が「.」で始まるフォルダ 1 個には入っていません（-H で入ります）"},
    Row{Say::DotFolderMany, "; {} folders whose names begin with \".\" were not entered (-H enters them)",
        "名前が「.」で始まるフォルダ {} 個には入っていません（-H で入ります）"},
    Row{Say::StatusSearching, ": searching...", run::kSearchingSuffix},
    Row{Say::StatusSorting, "sorting the list...", run::kSortingStatus},
    Row{Say::StatusSortingDone, "sorting the list... {}% done", "（{}％完了）", run::kSortingStatus},
    Row{Say::StatusConverting, "replacing the folder separator...", run::kStatusConverting},
    Row{Say::StatusWritingLst, " (list file): writing...", run::kStatusWritingLst},
    Row{Say::StatusWritingHtm, " (HTML file): writing...", run::kStatusWritingHtm},
    Row{Say::StatusWritingTxt, " (text file): writing...", run::kStatusWritingTxt},
    Row{Say::StatusWritingCsv, " (CSV file): writing...", run::kStatusWritingCsv},
    Row{Say::StatusWritingIndex, " (index page): writing...", run::kStatusWritingIndex},
    Row{Say::Completed, "done", "", run::kMsgCompleted},
};

// Proves at compile time that each row stands at the index its Say value gives. Without it, two
// swapped rows would still compile and each message would be shown in place of the other.
constexpr bool InOrder() {
  // Looks only at the rows that exist, so a table that lacks its last rows gets through this loop;
  // the count below catches that.
  for (std::size_t i = 0; i < kRows.size(); ++i)
    if (static_cast<std::size_t>(kRows[i].what) != i) return false;
  // Completed has to stay the last value of Say, because the number of rows is measured from it:
  // were its value 9, the table would need exactly ten rows. A new message goes before it, in Say
  // and in the table at the same place.
  return static_cast<std::size_t>(Say::Completed) + 1 == kRows.size();
}
// Text() and Words() index the table with no bounds check of their own and rely on this holding.
static_assert(InOrder(), "one row per message, in the order of Say");

} // namespace

// Builds the message by copying the pattern piece by piece and putting one argument at each "{}".
// BadJobs with "64" and "0" gives "option '--jobs' needs a whole number from 1 to 64, not '0'".
// Arguments beyond the marks are dropped, and marks beyond the arguments stay in the text as "{}".
// The arguments are copied into the result, so their views need to last only for the call.
std::string Messages::Text(Say what, std::initializer_list<std::string_view> args) const {
  const Row& row = kRows[static_cast<std::size_t>(what)];
  // Every language other than Japanese gets the English text.
  const bool japanese = language_ == platform::MessageLanguage::Japanese;
  const std::string_view pattern = japanese ? row.japanese : row.english;
  // The words are UTF-8 and go into the names' form, in which the names
  // that fill the marks already are.
  std::string out;
  // The lead goes in whole, before the search for marks, so a "{}" in it would not be filled. It
  // is empty for a row that has none.
  if (japanese) out.append(platform::ToNameForm(row.japanese_lead));
  const std::string_view* arg = args.begin();
  std::size_t from = 0;
  // Only the pattern is searched, never the text already built, so a name that itself contains
  // "{}" is left as it is and takes no argument. The test of arg comes before the body reads it,
  // which also makes an empty list safe to pass.
  for (std::size_t mark = pattern.find("{}"); mark != std::string_view::npos && arg != args.end();
       mark = pattern.find("{}", from)) {
    // The mark is ASCII, so cutting the pattern there cannot split a UTF-8 character, and each
    // piece can be converted alone. The piece is empty when the pattern opens with a mark, as in
    // "{} is empty".
    out.append(platform::ToNameForm(pattern.substr(from, mark - from)));
    // Appended without conversion: a second pass through ToNameForm() would treat bytes already in
    // the names' form as UTF-8.
    out.append(*arg++);
    // Steps over the two characters of the mark. In "... and {} more" the mark is at 8, so the
    // next search and the tail begin at 10.
    from = mark + 2;
  }
  // The rest after the last filled mark, or the whole pattern when nothing was filled. If the
  // pattern ends with a mark, from equals its size, for which substr() gives an empty view and
  // does not throw.
  out.append(platform::ToNameForm(pattern.substr(from)));
  return out;
}

// Gives the row's text as the table holds it: in UTF-8, with its marks unfilled and without the
// Japanese lead. For a row with a lead, such as CannotOpen, the Japanese result is therefore only
// the tail, and Text() is what gives the full message. The view points into constant data and
// stays valid after the Messages object is gone.
std::string_view Messages::Words(Say what) const {
  const Row& row = kRows[static_cast<std::size_t>(what)];
  return language_ == platform::MessageLanguage::Japanese ? row.japanese : row.english;
}

} // namespace trevik::cli
