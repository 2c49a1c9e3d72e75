// The words of the index page: its captions, labels and the texts of its counts, in Japanese.
#pragma once

#include "output/index_page.h"

namespace trevik::run {

/// The index page's words, in the window's language.
inline constexpr output::IndexWords kIndexWords{
    .title = "索引",
    .search = "名前で探す",
    .searchHint = "名前の一部、または *.txt のようなパターン",
    .folders = "フォルダ",
    .files = "ファイル",
    .name = "名前",
    .size = "サイズ",
    .modified = "更新日時",
    .folder = "フォルダ",
    .hits = "{n} 件見つかりました",
    .noHits = "見つかりませんでした",
    .loading = "読み込み中 {n}%",
    .noFiles = "ファイルはありません",
    .filesBelow = "{n} ファイル",
    .openFolder = "このフォルダを開く",
    .sorting = "並べ替え中…",
    .noScript = "この索引を見るには JavaScript を有効にしてください。",
};

} // namespace trevik::run
