// Every text of a run's own that the user sees, in the window and from trevik-list, each by its name, and the list of them all.
#pragma once

#include <array>
#include <string_view>

namespace trevik::run {

/// The messages of a run.
inline constexpr std::string_view kMsgBadTarget = "ファイルをリスト化するフォルダ名が不正です。";
inline constexpr std::string_view kMsgBadSavePath = "ファイルを保存するフォルダ名が不正です。";
inline constexpr std::string_view kMsgTargetUnopenable = "ファイルをリスト化するフォルダを開けません。";
inline constexpr std::string_view kMsgCannotSave = "ファイルを保存できませんでした。";
inline constexpr std::string_view kMsgOutOfMemory = "メモリが不足しています。";
inline constexpr std::string_view kMsgCompleted = "完了しました。";
/// The line under kMsgCannotSave where the sort's temporary files failed.
inline constexpr std::string_view kMsgSortScratch = "リストのソートに使う一時ファイルを読み書きできませんでした。";
/// The line under kMsgBadSavePath for a Windows base path that the system
/// would read as a stream of a file, or as a device.
inline constexpr std::string_view kMsgSavePathStream =
    "ファイル名やフォルダ名に「:」は使えません（「:」の後はファイルのストリームになります）。";
inline constexpr std::string_view kMsgSavePathDevice = "CON、AUX、NUL、COM1 などは装置の名前で、ファイル名に使えません。";

/// The two captions of comEnd: no run going on, a run going on.
inline constexpr std::string_view kCaptionExit = "終了";
inline constexpr std::string_view kCaptionCancel = "中止";

/// The status line. The searching words follow the folder and the pattern;
/// the writing words follow the name of the file being written.
inline constexpr std::string_view kSearchingSuffix = " を検索しています...";
inline constexpr std::string_view kSortingStatus = "リストをソートしています・・・・。";
/// Follows kSortingStatus with how much of the sort is done, as
/// "（45％完了）" (run::SortingProgressText()).
inline constexpr std::string_view kSortingPercentDone = "％完了";
inline constexpr std::string_view kStatusConverting = "フォルダの区切り文字を変換中です・・・・。";
inline constexpr std::string_view kStatusWritingLst = "（リストファイル）　を作成中です・・・・。";
inline constexpr std::string_view kStatusWritingHtm = "（ＨＴＭＬファイル）　を作成中です・・・・。";
inline constexpr std::string_view kStatusWritingTxt = "（テキストファイル）　を作成中です・・・・。";
inline constexpr std::string_view kStatusWritingCsv = "（ＣＳＶファイル）　を作成中です・・・・。";
inline constexpr std::string_view kStatusWritingIndex = "（索引ファイル）　を作成中です・・・・。";

/// One text of a catalogue and the name it is known by.
struct Word {
  std::string_view name;
  std::string_view text;
};

/// Every text above, once each: what a front end must be able to draw (the
/// Windows window picks its font by them, with the window's own words of
/// window/window_words.h) and what the tests check the screen against.
inline constexpr std::array kWords = {
    Word{"kMsgBadTarget", kMsgBadTarget},
    Word{"kMsgBadSavePath", kMsgBadSavePath},
    Word{"kMsgTargetUnopenable", kMsgTargetUnopenable},
    Word{"kMsgCannotSave", kMsgCannotSave},
    Word{"kMsgSortScratch", kMsgSortScratch},
    Word{"kMsgOutOfMemory", kMsgOutOfMemory},
    Word{"kMsgCompleted", kMsgCompleted},
    Word{"kMsgSavePathStream", kMsgSavePathStream},
    Word{"kMsgSavePathDevice", kMsgSavePathDevice},
    Word{"kCaptionExit", kCaptionExit},
    Word{"kCaptionCancel", kCaptionCancel},
    Word{"kSearchingSuffix", kSearchingSuffix},
    Word{"kSortingStatus", kSortingStatus},
    Word{"kSortingPercentDone", kSortingPercentDone},
    Word{"kStatusConverting", kStatusConverting},
    Word{"kStatusWritingLst", kStatusWritingLst},
    Word{"kStatusWritingHtm", kStatusWritingHtm},
    Word{"kStatusWritingTxt", kStatusWritingTxt},
    Word{"kStatusWritingCsv", kStatusWritingCsv},
    Word{"kStatusWritingIndex", kStatusWritingIndex},
};

} // namespace trevik::run
