// The words of the table of the files: its header names and kinds, in Japanese and in fixed English.
#pragma once

#include "output/file_table.h"

namespace trevik::run {

/// The table's words in the window's language.
inline constexpr output::TableWords kTableWordsJapanese{
    {"パス", "名前", "フォルダ", "種類", "サイズ", "更新日時", "作成日時", "属性", "ファイル数", "合計サイズ"},
    {"ファイル", "フォルダ", "リンク", "その他"},
};

/// Fixed English words, for scripts that read the table by its header.
inline constexpr output::TableWords kTableWordsEnglish{
    {"path", "name", "folder", "kind", "size", "modified", "created", "attributes", "files", "bytes"},
    {"file", "folder", "link", "other"},
};

} // namespace trevik::run
