// Every text of the program's own that the user sees, each by its name, and the list of them all.
#pragma once

#include <array>
#include <string_view>

namespace trevik::run {

/// The window's caption, and the title of every message box.
inline constexpr std::string_view kWindowTitle = "Trevik";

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

/// The captions of the form's controls.
inline constexpr std::string_view kCaptionPathAdd = "決定";
inline constexpr std::string_view kCaptionFoldaSelect = "入力支援";
inline constexpr std::string_view kCaptionDelText = "消去";
inline constexpr std::string_view kCaptionStart = "開始";
inline constexpr std::string_view kLabelAddText = "●ファイル名の前に付加する文字列";
inline constexpr std::string_view kLabelSavePath = "●ファイルを保存するフォルダ(ファイル名も指定してください)";
inline constexpr std::string_view kLabelTarget = "●ファイルをリスト化するフォルダ";
inline constexpr std::string_view kLabelType = "●次の形式のファイルのみリストする";
inline constexpr std::string_view kLabelCreateFile = "●作成されるファイル";
inline constexpr std::string_view kLabelStatus = "●ステータス";
inline constexpr std::string_view kLabelSpecialFolder = "●特殊フォルダ";
inline constexpr std::string_view kFrameOptions = "リストオプション";
inline constexpr std::string_view kCheckSubFolda = "サブフォルダもリストする";
inline constexpr std::string_view kCheckFile = "ファイル名のみリストする（サブフォルダ名は付加）";
inline constexpr std::string_view kCheckSoat = "リスト内容をソートする";
inline constexpr std::string_view kCheckFoldaList = "フォルダ名のみリスト";
inline constexpr std::string_view kCheckChangeMark = "フォルダの区切り文字を変換　→";
inline constexpr std::string_view kCheckLst = ".ＬＳＴ";
inline constexpr std::string_view kCheckHtm = ".ＨＴＭＬ";
inline constexpr std::string_view kCheckTxt = ".ＴＸＴ";
inline constexpr std::string_view kCheckCsv = ".ＣＳＶ";

/// The items of Combo1, in their order in the list.
inline constexpr std::string_view kComboNone = "指定しない";
inline constexpr std::string_view kComboDesktop = "デスクトップ";
inline constexpr std::string_view kComboWindows = "Windowsフォルダ";
inline constexpr std::string_view kComboSystem = "Systemフォルダ";
inline constexpr std::string_view kComboFavorites = "お気に入り";

/// What a screen reader announces for the controls that have no caption of
/// their own to be named by: the two "入力支援" buttons, told apart by the
/// field each fills (their captions come first, so that a user who says the
/// caption finds either), and the drive and folder lists of the picker.
inline constexpr std::string_view kNameFoldaSelectTarget = "入力支援（ファイルをリスト化するフォルダ）";
inline constexpr std::string_view kNameFoldaSelectSavePath = "入力支援（ファイルを保存するフォルダ）";
inline constexpr std::string_view kNameDrive1 = "ドライブ";
inline constexpr std::string_view kNameDir1 = "フォルダ";

/// One text of the catalogue and the name it is known by.
struct Word {
  std::string_view name;
  std::string_view text;
};

/// Every text above, once each: what a front end must be able to draw (the
/// Windows window picks its font by them) and what the tests check the
/// screen against.
inline constexpr std::array kWords = {
    Word{"kWindowTitle", kWindowTitle},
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
    Word{"kCaptionPathAdd", kCaptionPathAdd},
    Word{"kCaptionFoldaSelect", kCaptionFoldaSelect},
    Word{"kCaptionDelText", kCaptionDelText},
    Word{"kCaptionStart", kCaptionStart},
    Word{"kLabelAddText", kLabelAddText},
    Word{"kLabelSavePath", kLabelSavePath},
    Word{"kLabelTarget", kLabelTarget},
    Word{"kLabelType", kLabelType},
    Word{"kLabelCreateFile", kLabelCreateFile},
    Word{"kLabelStatus", kLabelStatus},
    Word{"kLabelSpecialFolder", kLabelSpecialFolder},
    Word{"kFrameOptions", kFrameOptions},
    Word{"kCheckSubFolda", kCheckSubFolda},
    Word{"kCheckFile", kCheckFile},
    Word{"kCheckSoat", kCheckSoat},
    Word{"kCheckFoldaList", kCheckFoldaList},
    Word{"kCheckChangeMark", kCheckChangeMark},
    Word{"kCheckLst", kCheckLst},
    Word{"kCheckHtm", kCheckHtm},
    Word{"kCheckTxt", kCheckTxt},
    Word{"kCheckCsv", kCheckCsv},
    Word{"kComboNone", kComboNone},
    Word{"kComboDesktop", kComboDesktop},
    Word{"kComboWindows", kComboWindows},
    Word{"kComboSystem", kComboSystem},
    Word{"kComboFavorites", kComboFavorites},
    Word{"kNameFoldaSelectTarget", kNameFoldaSelectTarget},
    Word{"kNameFoldaSelectSavePath", kNameFoldaSelectSavePath},
    Word{"kNameDrive1", kNameDrive1},
    Word{"kNameDir1", kNameDir1},
};

} // namespace trevik::run
