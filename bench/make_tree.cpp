// trevik-bench-tree: lays out the same folder tree for the same parameters, for timings that can be repeated.
//
// Usage: trevik-bench-tree [--files N] [--folders N] [--fanout N] [--depth N] [--seed N] [--facts] DIR
//
// DIR is created and must not exist yet. The folders are laid out breadth
// first, `fanout` below each, until `folders` of them exist or the deepest
// level `depth` is full; the files are spread over them unevenly (a few busy
// folders hold many). Names mix ASCII, Japanese, blanks, "&" and several
// extensions; none begins with ".", so every tool sees the same files. The
// files are empty: only the folders' entries matter to a listing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "base/seeded_random.h"

namespace {

struct Parameters {
  std::uint64_t files = 500'000;
  std::uint64_t folders = 25'000;
  std::uint64_t fanout = 6;
  std::uint64_t depth = 6;
  std::uint64_t seed = 13;
  // Files get seeded apparent sizes (sparse: no block is written) and
  // modified times over ten years, as a share's files have.
  bool facts = false;
  std::string dir;
};

using Random = trevik::base::SeededRandom;

constexpr const char* kAsciiWords[] = {"report", "Report", "invoice", "photo", "IMG", "draft",  "notes", "backup",
                                       "Data",   "README", "summary", "budget", "Q&A", "design", "test",  "log",
                                       "Final",  "v2",     "copy",    "scan",   "My Documents", "archive"};
constexpr const char* kJapaneseWords[] = {"資料", "写真",   "議事録", "報告書", "見積書", "請求書",   "会議",
                                          "設計", "画像",   "メモ",   "予定表", "データ", "バックアップ",
                                          "日本語", "新しいフォルダー", "ｶﾀｶﾅ", "ＡＢＣ"};
constexpr const char* kExtensions[] = {".txt", ".jpg", ".pdf", ".docx", ".xlsx", ".png", ".c",       ".h",
                                       ".mp3", ".csv", ".html", "",     ".TXT",  ".JPG", ".tar.gz", ".log"};
constexpr const char* kJoins[] = {"_", "-", " ", ""};

std::string Word(Random& random) {
  // About one name in three is Japanese, as in a Japanese user's folders.
  return random.Below(3) == 0 ? random.Pick(kJapaneseWords) : random.Pick(kAsciiWords);
}

// A name unique in its folder: the running number sees to that, written with
// more digits for files than for folders so that a file without an extension
// never takes a folder's name.
std::string Name(Random& random, std::uint64_t number, bool isFile) {
  std::string name = Word(random);
  name += random.Pick(kJoins);
  if (random.Below(2) == 0) {
    name += Word(random);
    name += random.Pick(kJoins);
  }
  char digits[24];
  std::snprintf(digits, sizeof digits, isFile ? "%05llu" : "%03llu", static_cast<unsigned long long>(number));
  name += digits;
  if (isFile) name += random.Pick(kExtensions);
  return name;
}

bool ParseNumber(const char* text, std::uint64_t& out) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0') return false;
  out = value;
  return true;
}

int Usage(const char* why) {
  std::fprintf(stderr,
               "trevik-bench-tree: %s\n"
               "Usage: trevik-bench-tree [--files N] [--folders N] [--fanout N] [--depth N] [--seed N] [--facts] DIR\n",
               why);
  return 2;
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  std::fprintf(stderr, "trevik-bench-tree: %s %s: %s\n", what.c_str(), path.c_str(), std::strerror(errno));
  std::exit(1);
}

} // namespace

int main(int argc, char** argv) {
  Parameters p;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    std::uint64_t* number = nullptr;
    if (arg == "--files") number = &p.files;
    else if (arg == "--folders") number = &p.folders;
    else if (arg == "--fanout") number = &p.fanout;
    else if (arg == "--depth") number = &p.depth;
    else if (arg == "--seed") number = &p.seed;
    else if (arg == "--facts") p.facts = true;
    else if (!arg.empty() && arg[0] == '-') return Usage(("unknown option " + std::string(arg)).c_str());
    else if (p.dir.empty()) p.dir = arg;
    else return Usage("only one DIR can be given");
    if (number != nullptr) {
      if (i + 1 >= argc || !ParseNumber(argv[i + 1], *number)) return Usage(("bad number for " + std::string(arg)).c_str());
      ++i;
    }
  }
  if (p.dir.empty()) return Usage("no DIR given");
  if (p.fanout == 0 || p.folders == 0) return Usage("--fanout and --folders must be at least 1");
  while (p.dir.size() > 1 && p.dir.back() == '/') p.dir.pop_back();

  Random random(p.seed);
  // Folder 0 is DIR itself; the others are laid out breadth first.
  std::vector<std::string> paths{p.dir};
  std::deque<std::pair<std::size_t, std::uint64_t>> open{{0, 0}};  // folder, its depth
  while (!open.empty() && paths.size() < p.folders) {
    const auto [parent, depth] = open.front();
    open.pop_front();
    if (depth >= p.depth) continue;
    for (std::uint64_t k = 0; k < p.fanout && paths.size() < p.folders; ++k) {
      paths.push_back(paths[parent] + "/" + Name(random, k, false));
      open.emplace_back(paths.size() - 1, depth + 1);
    }
  }

  // One file in eight goes to the busiest hundredth of the folders.
  std::vector<std::uint64_t> counts(paths.size(), 0);
  const std::uint64_t busy = paths.size() / 100 + 1;
  for (std::uint64_t f = 0; f < p.files; ++f) {
    const std::uint64_t folder = random.Below(8) == 0 ? random.Below(busy) * 97 % paths.size() : random.Below(paths.size());
    ++counts[folder];
  }

  for (const std::string& path : paths)
    if (::mkdir(path.c_str(), 0755) != 0) Fail("cannot create folder", path);
  std::string file;
  // A generator of its own, so that the names are the same with and without facts.
  Random factsRandom(p.seed + 1);
  constexpr std::int64_t kNow = 1'798'761'600;  // 2027-01-01
  for (std::size_t folder = 0; folder < paths.size(); ++folder) {
    for (std::uint64_t k = 0; k < counts[folder]; ++k) {
      file = paths[folder] + "/" + Name(random, k, true);
      const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
      if (fd < 0) Fail("cannot create file", file);
      if (p.facts) {
        // Sizes spread over orders of magnitude, most of them small.
        const std::uint64_t magnitude = factsRandom.Below(27);
        const auto size = static_cast<off_t>(factsRandom.Below((std::uint64_t{1} << magnitude) + 1));
        if (::ftruncate(fd, size) != 0) Fail("cannot size file", file);
        const struct timespec times[2] = {
            {kNow, 0}, {kNow - static_cast<std::int64_t>(factsRandom.Below(10ull * 365 * 86400)), 0}};
        if (::futimens(fd, times) != 0) Fail("cannot date file", file);
      }
      ::close(fd);
    }
  }
  std::printf("%s: %llu files in %zu folders\n", p.dir.c_str(), static_cast<unsigned long long>(p.files), paths.size());
  return 0;
}
