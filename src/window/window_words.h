// Every text that only the window shows, each by its name, and the list of them all.
#pragma once

#include <array>
#include <string_view>

#include "run/words.h"

namespace trevik::window {

/// The window's caption, and the title of every message box.
inline constexpr std::string_view kWindowTitle = "Trevik";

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
inline constexpr std::string_view kCheckIndex = "索引";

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

/// Every text above, once each. The words of a run that the window shows
/// too (its messages, its status line, comEnd's captions) are the run's
/// catalogue, run::kWords; window/shown_words.h takes both.
inline constexpr std::array kWindowWords = {
    run::Word{"kWindowTitle", kWindowTitle},
    run::Word{"kCaptionPathAdd", kCaptionPathAdd},
    run::Word{"kCaptionFoldaSelect", kCaptionFoldaSelect},
    run::Word{"kCaptionDelText", kCaptionDelText},
    run::Word{"kCaptionStart", kCaptionStart},
    run::Word{"kLabelAddText", kLabelAddText},
    run::Word{"kLabelSavePath", kLabelSavePath},
    run::Word{"kLabelTarget", kLabelTarget},
    run::Word{"kLabelType", kLabelType},
    run::Word{"kLabelCreateFile", kLabelCreateFile},
    run::Word{"kLabelStatus", kLabelStatus},
    run::Word{"kLabelSpecialFolder", kLabelSpecialFolder},
    run::Word{"kFrameOptions", kFrameOptions},
    run::Word{"kCheckSubFolda", kCheckSubFolda},
    run::Word{"kCheckFile", kCheckFile},
    run::Word{"kCheckSoat", kCheckSoat},
    run::Word{"kCheckFoldaList", kCheckFoldaList},
    run::Word{"kCheckChangeMark", kCheckChangeMark},
    run::Word{"kCheckLst", kCheckLst},
    run::Word{"kCheckHtm", kCheckHtm},
    run::Word{"kCheckTxt", kCheckTxt},
    run::Word{"kCheckCsv", kCheckCsv},
    run::Word{"kCheckIndex", kCheckIndex},
    run::Word{"kComboNone", kComboNone},
    run::Word{"kComboDesktop", kComboDesktop},
    run::Word{"kComboWindows", kComboWindows},
    run::Word{"kComboSystem", kComboSystem},
    run::Word{"kComboFavorites", kComboFavorites},
    run::Word{"kNameFoldaSelectTarget", kNameFoldaSelectTarget},
    run::Word{"kNameFoldaSelectSavePath", kNameFoldaSelectSavePath},
    run::Word{"kNameDrive1", kNameDrive1},
    run::Word{"kNameDir1", kNameDir1},
};

} // namespace trevik::window
