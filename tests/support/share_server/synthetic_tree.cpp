// The seeded tree's names, counts and identities, each computed from a folder's number and an entry's number.
#include "synthetic_tree.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace trevik::share {

namespace {

// One well-mixed number from a few: the same inputs always give the same
// name, in any order of requests and on any thread.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9e3779b97f4a7c15ULL;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}
std::uint64_t Hash(std::uint64_t seed, std::uint64_t a, std::uint64_t b, std::uint64_t c) {
  return Mix(Mix(Mix(seed ^ 0x5eed) ^ a) ^ (b * 0x100000001b3ULL) ^ (c << 56));
}

// No ASCII digit in any piece: a name's first run of digits is its number.
constexpr std::string_view kAscii[] = {"report", "Report", "invoice", "photo", "IMG",    "draft",   "notes",
                                       "backup", "Data",   "README",  "summary", "budget", "design", "log",
                                       "Final",  "copy",   "scan",    "My Documents", "archive", "ReadMe"};
constexpr std::string_view kJapanese[] = {"資料", "写真", "議事録", "報告書", "見積書", "請求書", "会議", "設計",
                                          "画像", "メモ", "予定表", "データ", "バックアップ", "日本語",
                                          "新しいフォルダー", "ｶﾀｶﾅ", "ＡＢＣ", "１２３", "表", "ソ"};
// What users do put in names: the characters of a page's links and of a
// spreadsheet's formulas, quotes, a backslash, letters beyond the first
// plane, composed and decomposed accents, doubled blanks.
constexpr std::string_view kOdd[] = {"Q&A",    "percent%", "#tag",  "it's",    "\"quoted\"", "(copy)", "[draft]",
                                     "a\\b",   "=SUM",     "+plus", "😀",      "𠮷野家",     "café",   "cafe\xcc\x81",
                                     "  two",  "a;b,c",    "<tag>", "~tilde",  "straße",     "Ωmega",  "{x}"};
constexpr std::string_view kJoins[] = {"_", "-", " ", ""};
constexpr std::string_view kExtensions[] = {".txt", ".jpg", ".pdf", ".docx", ".xlsx", ".png", ".c",       ".h",
                                            ".mp3", ".csv", ".html", "",     ".TXT",  ".JPG", ".tar.gz", ".log"};

template <std::size_t N>
std::string_view Pick(const std::string_view (&from)[N], std::uint64_t h) {
  return from[h % N];
}

// Cuts `text` to at most `bytes`, never inside a character.
void CutTo(std::string& text, std::size_t bytes) {
  if (text.size() <= bytes) return;
  while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xc0) == 0x80) --bytes;
  text.resize(bytes);
}

// The first run of ASCII digits of `name`, as a number; false when there is
// none or it does not fit.
bool FirstNumber(std::string_view name, std::uint64_t& number) {
  std::size_t i = 0;
  while (i < name.size() && (name[i] < '0' || name[i] > '9')) ++i;
  if (i == name.size()) return false;
  number = 0;
  for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
    const std::uint64_t digit = static_cast<std::uint64_t>(name[i] - '0');
    if (number > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return false;
    number = number * 10 + digit;
  }
  return true;
}

} // namespace

SyntheticTree::SyntheticTree(SyntheticShape shape) : shape_(shape) {
  shape_.width = std::max<std::uint64_t>(shape_.width, 1);
  shape_.perFolder = std::max<std::uint64_t>(shape_.perFolder, 1);
  shape_.nameMax = std::min(std::max(shape_.nameMax, 1u), 255u);
  shape_.nameMin = std::min(std::max(shape_.nameMin, 1u), shape_.nameMax);
  // The folders a full tree of this width and depth holds, stopped where it
  // passes what the files ask for.
  const std::uint64_t wanted = std::max<std::uint64_t>(1, (shape_.files + shape_.perFolder - 1) / shape_.perFolder);
  std::uint64_t full = 0, level = 1;
  for (std::uint64_t d = 0; d <= shape_.depth && full < wanted; ++d) {
    full += level;
    if (level > wanted / shape_.width + 1) level = wanted + 1;  // only "more than wanted" matters from here
    else level *= shape_.width;
  }
  folders_ = std::min(full, wanted);
  base_ = shape_.files / folders_;
  remainder_ = shape_.files % folders_;
}

std::uint64_t SyntheticTree::SubFolders(std::uint64_t folder) const {
  const std::uint64_t first = SubFolder(folder, 0);
  if (first >= folders_) return 0;
  return std::min(shape_.width, folders_ - first);
}

// Two folders of a pair trade files: the first gains what the second loses,
// by up to half the average, and in one pair of sixteen up to all of it (one
// busy folder beside an empty one).
std::int64_t SyntheticTree::PairShift(std::uint64_t folder) const {
  const std::uint64_t first = folder & ~std::uint64_t{1};
  if (first + 1 >= folders_) return 0;
  const std::uint64_t h = Hash(shape_.seed, first, 0, 1);
  const std::uint64_t most = (h >> 60) == 0 ? base_ : base_ / 2;
  const auto shift = static_cast<std::int64_t>(h % (most + 1));
  return folder == first ? shift : -shift;
}

std::uint64_t SyntheticTree::Files(std::uint64_t folder) const {
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(base_ + (folder < remainder_ ? 1 : 0)) + PairShift(folder));
}

std::uint64_t SyntheticTree::FilesBefore(std::uint64_t folder) const {
  // The pairs before `folder` cancel out; an odd one follows its first's gain.
  std::uint64_t before = folder * base_ + std::min(folder, remainder_);
  if (folder % 2 == 1) before += static_cast<std::uint64_t>(PairShift(folder - 1));
  return before;
}

std::uint64_t SyntheticTree::FileInode(std::uint64_t folder, std::uint64_t k) const {
  return folders_ + 1 + FilesBefore(folder) + k;
}

std::string SyntheticTree::Name(std::uint64_t folder, std::uint64_t k, bool isFile) const {
  std::uint64_t h = Hash(shape_.seed, folder, k, isFile ? 3 : 2);
  const unsigned length = shape_.nameMin + static_cast<unsigned>(h % (shape_.nameMax - shape_.nameMin + 1));
  char number[32];
  // Files carry five digits at least and "_" before them, folders three and
  // a blank: no folder can take a file's name.
  std::snprintf(number, sizeof number, isFile ? "_%05llu" : " %03llu", static_cast<unsigned long long>(k));
  std::string tail = number;
  if (isFile) tail += Pick(kExtensions, Mix(h ^ 7));
  const std::size_t room = length > tail.size() ? length - tail.size() : 1;
  std::string stem;
  while (stem.size() < room) {
    h = Mix(h);
    const std::uint64_t kind = h % 10;  // three in ten Japanese, one in ten odd
    if (!stem.empty()) stem += Pick(kJoins, h >> 8);
    stem += kind < 3 ? Pick(kJapanese, h >> 16) : kind < 9 ? Pick(kAscii, h >> 16) : Pick(kOdd, h >> 16);
  }
  CutTo(stem, room);
  if (stem.empty()) stem.push_back('x');  // a cut inside the first character
  stem.append(tail);
  return stem;
}

std::string SyntheticTree::FolderName(std::uint64_t folder, std::uint64_t k) const { return Name(folder, k, false); }
std::string SyntheticTree::FileName(std::uint64_t folder, std::uint64_t k) const { return Name(folder, k, true); }

bool SyntheticTree::FindSubFolder(std::uint64_t folder, std::string_view name, std::uint64_t& found) const {
  std::uint64_t k = 0;
  if (!FirstNumber(name, k) || k >= SubFolders(folder) || FolderName(folder, k) != name) return false;
  found = SubFolder(folder, k);
  return true;
}

bool SyntheticTree::FindFile(std::uint64_t folder, std::string_view name, std::uint64_t& found) const {
  std::uint64_t k = 0;
  if (!FirstNumber(name, k) || k >= Files(folder) || FileName(folder, k) != name) return false;
  found = k;
  return true;
}

SyntheticTree::Place SyntheticTree::Resolve(std::string_view path) const {
  Place place{Kind::kFolder, 0, 0};
  std::size_t at = 0;
  while (at < path.size()) {
    if (path[at] == '/') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(path.find('/', at), path.size());
    const std::string_view part = path.substr(at, end - at);
    at = end;
    if (place.kind != Kind::kFolder) return {};  // below a file
    std::uint64_t next = 0;
    if (FindSubFolder(place.folder, part, next)) place.folder = next;
    else if (FindFile(place.folder, part, next)) place = {Kind::kFile, place.folder, next};
    else return {};
  }
  return place;
}

} // namespace trevik::share
