// The list writers' test fixture: a list, scripted turns, and a real output file read back; helpers that read a page as a browser does.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "listing/string_list.h"
#include "output/list_writers.h"
#include "platform/output_file.h"
#include "support/temp_tree.h"

namespace trevik::output {

using Strings = std::vector<std::string>;
using Writer = WriteEnd (*)(const listing::StringList&, const LineTexts&, platform::OutputFile&, WriteProgress&,
                            std::stop_token);

// The turns a writer gives, counted, with an action at the N-th one, and the
// stop of the run that the writer tests.
struct ScriptedProgress : WriteProgress {
  void AfterLine() override {
    ++turns;
    if (const auto it = actions.find(turns); it != actions.end()) it->second();
    if (onEveryTurn) onEveryTurn();
  }
  void At(long n, std::function<void()> action) { actions[n] = std::move(action); }
  /// Requests the stop, or gives a fresh one that has not been requested.
  void SetCancelled(bool cancelled) {
    stop = std::stop_source();
    if (cancelled) stop.request_stop();
  }

  long turns = 0;
  std::stop_source stop;
  std::map<long, std::function<void()>> actions;
  std::function<void()> onEveryTurn;
};

inline std::string Golden(const std::string& name) {
  return test::ReadFileBytes(std::string(TREVIK_TEST_DATA_DIR) + "/golden/" + name);
}

inline Strings Lines(const std::string& bytes) {
  Strings lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start) + "<no line end>");
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What a browser does to a link target: entities first, then percent escapes.
inline std::string DecodeHtml(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out.push_back(text[i]);
      continue;
    }
    const std::size_t end = text.find(';', i);
    if (end == std::string_view::npos) {
      out += "<unended entity>";
      break;
    }
    const std::string_view entity = text.substr(i + 1, end - i - 1);
    if (entity == "amp") out.push_back('&');
    else if (entity == "lt") out.push_back('<');
    else if (entity == "gt") out.push_back('>');
    else if (entity == "quot") out.push_back('"');
    else if (entity.size() > 1 && entity[0] == '#') out.push_back(static_cast<char>(std::stoi(std::string(entity.substr(1)))));
    else out += "<unknown entity>";
    i = end;
  }
  return out;
}

inline std::string DecodePercent(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

class WritersTest : public ::testing::Test {
protected:
  void SetList(const Strings& entries) {
    list.clear();
    for (const std::string& entry : entries) list.push_back(entry);
  }
  // Runs one writer into a real output file and gives back its bytes; the
  // file is put in place even after a cancel, to show what was written.
  std::string Write(Writer writer, std::string_view addText, WriteEnd expectedEnd = WriteEnd::Complete,
                    std::optional<std::string_view> replacement = std::nullopt) {
    platform::OutputFile file;
    const std::string path = tree.Path("out");
    EXPECT_TRUE(file.Open(path)) << file.Error();
    EXPECT_EQ(writer(list, LineTexts{addText, replacement}, file, progress, progress.stop.get_token()), expectedEnd);
    EXPECT_TRUE(file.Commit()) << file.Error();
    return test::ReadFileBytes(path);
  }
  void CancelAt(long n) {
    progress.At(n, [this] { progress.stop.request_stop(); });
  }

  test::TempTree tree;
  listing::StringList list;
  ScriptedProgress progress;
};

} // namespace trevik::output
